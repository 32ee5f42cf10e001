// Puts every process-wide state of the layers below and the foundation back to its start values.
#include "foundation/FoundationState.h"

#include "foundation/FoundationGlobals.h"
#include "foundation/LocalisationFN.h"
#include "foundation/Tools45_Common.h"
#include "foundation/twGeneral.h"

#include "audio/AudioState.h"

namespace FoundationState {

void ResetForTests() {
    AudioState::ResetForTests();
    twGeneral::ResetForTests();
    Tools45_Common::ResetForTests();
    Tools45_Common::ResetStartupForTests();
    LocalisationFN::ResetForTests();
    FoundationGlobals::ResetForTests();
}

} // namespace FoundationState

// Puts every process-wide state of the platform layer and the foundation back to its start values.
#include "foundation/FoundationState.h"

#include "foundation/FoundationGlobals.h"
#include "foundation/LocalisationFN.h"
#include "foundation/Tools45_Common.h"
#include "foundation/twGeneral.h"

#include "platform/PlatformState.h"

namespace FoundationState {

void ResetForTests() {
    PlatformState::ResetForTests();
    twGeneral::ResetForTests();
    Tools45_Common::ResetForTests();
    Tools45_Common::ResetStartupForTests();
    LocalisationFN::ResetForTests();
    FoundationGlobals::ResetForTests();
}

} // namespace FoundationState

// Puts every process-wide state of the platform layer back to its start values.
#include "platform/PlatformState.h"

#include "platform/AppInfo.h"
#include "platform/BackgroundJobs.h"
#include "platform/BackgroundWriter.h"
#include "platform/BufferedLogWriter.h"
#include "platform/Clock.h"
#include "platform/DateTimeHelper.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/IniRegistryHelper.h"
#include "platform/MessageService.h"
#include "platform/NestedEventLoops.h"
#include "platform/ProgressService.h"
#include "platform/SystemInfoHelper.h"
#include "platform/uComm3.h"

namespace PlatformState {

void ResetForTests() {
    // First: work of the test before must not reach into this one's state.
    BackgroundJobs::ResetForTests();
    BufferedLogWriter::ResetAllForTests();
    // After the logs: what they held for the test before is dropped with the rest.
    BackgroundWriter::ResetAllForTests();
    Clock::ResetForTests();
    AppInfo::ResetForTests();
    DateTimeHelper::ResetForTests();
    FileHelper::ResetForTests();
    GeneralHelper::ResetForTests();
    IniRegistryHelper::ResetForTests();
    MessageService::ResetForTests();
    NestedEventLoops::ResetForTests();
    ProgressService::ResetForTests();
    SystemInfoHelper::ResetForTests();
    uComm3::SetTraceHandler(nullptr);
}

} // namespace PlatformState

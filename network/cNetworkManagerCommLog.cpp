// cNetworkManager: the communication log: every protocol line in and out, escaped into the
// application log under "COMMLog" and shown with its time in the network manager window.
#include "network/cNetworkManager.h"

#include "coordinator/cSplits.h"
#include "foundation/Tools45_Common.h"
#include "foundation/twGeneral.h"
#include "platform/DateTimeHelper.h"
#include "platform/GeneralHelper.h"

void cNetworkManager::AddToCommLog(const std::string& RawMessage) {
    const std::string escaped = cCommLogText::Escaped(RawMessage);
    if (Splits == nullptr) {
        twGeneral::DebugLog("No Splits, so writing direct: " + escaped, -1, 0);
    } else {
        Tools45_Common::WriteAppLog("COMMLog", escaped);
    }

    // Under tracing the window's times carry hundredths, to be read beside the trace log.
    const double secondsSinceMidnight = DateTimeHelper::NowSD().Seconds;
    const std::string timeText =
        DateTimeHelper::SecondsToText(secondsSinceMidnight, GeneralHelper::DebugLevel() != 0 ? 1 : 2);
    const bool shortened = m_commLog.Add(timeText, RawMessage);
    if (CommLogLineAdded) {
        CommLogLineAdded(m_commLog.LastLine(), shortened);
    }
}

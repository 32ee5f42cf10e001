// cNetworkManager: the communication log: every protocol line in and out, escaped into the
// application log under "COMMLog" and shown with its time in the network manager window.
#include "network/cNetworkManager.h"

#include "coordinator/cSplits.h"
#include "foundation/Tools45_Common.h"
#include "foundation/twGeneral.h"
#include "platform/DateTimeHelper.h"
#include "platform/GeneralHelper.h"

namespace {

// A longer line goes to the file as its start and its length.
constexpr std::size_t kLoggedCharacters = 200;

// The peer a line concerns: its "[...]" tag ("[T:10.0.0.5]"), or "" for the program's own lines.
std::string PeerOf(const std::string& message) {
    const std::size_t open = message.find('[');
    const std::size_t close = open == std::string::npos ? std::string::npos : message.find(']', open);
    return close == std::string::npos || open > 16 ? "" : message.substr(open, close - open + 1);
}

} // namespace

void cNetworkManager::AddToCommLog(const std::string& RawMessage) {
    std::string escaped = cCommLogText::Escaped(
        RawMessage.size() > kLoggedCharacters ? RawMessage.substr(0, kLoggedCharacters) : RawMessage);
    if (RawMessage.size() > kLoggedCharacters) {
        escaped +=
            "... (" + GeneralHelper::LongToText(static_cast<int64_t>(RawMessage.size())) + " characters)";
    }
    if (Splits == nullptr) {
        twGeneral::DebugLog("No Splits, so writing direct: " + escaped, -1, 0);
    } else if (!Tools45_Common::WriteAppLog("COMMLog", escaped, PeerOf(RawMessage))) {
        // Past its peer's rate bound: a flood must not fill the disk, nor the window either.
        return;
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

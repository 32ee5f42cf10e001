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
// And to the window.
constexpr std::size_t kShownCharacters = 4000;

// The peer a line concerns: its "[...]" tag ("[T:10.0.0.5]"), or "" for the program's own lines.
std::string PeerOf(const std::string& message) {
    const std::size_t open = message.find('[');
    const std::size_t close = open == std::string::npos ? std::string::npos : message.find(']', open);
    return close == std::string::npos || open > 16 ? "" : message.substr(open, close - open + 1);
}

} // namespace

void cNetworkManager::AddToCommLog(const std::string& RawMessage) {
    AddToCommLog(RawMessage, std::string());
}

void cNetworkManager::AddToCommLog(const std::string& head, const std::string& text) {
    AddToCommLog(head, text, text.size());
}

void cNetworkManager::AddToCommLog(const std::string& head, const std::string& text, std::size_t textLength) {
    // A long line goes to the file as its start and its length, and to the window whole up to
    // a bound (a window line of megabytes would only push out everything before it); the
    // whole line is never put together.
    const std::size_t length = head.size() + textLength;
    const auto start = [&head, &text](std::size_t characters) {
        return head.size() >= characters ? head.substr(0, characters)
                                         : head + text.substr(0, characters - head.size());
    };
    const std::string count =
        "... (" + GeneralHelper::LongToText(static_cast<int64_t>(length)) + " characters)";
    std::string escaped = cCommLogText::Escaped(start(kLoggedCharacters));
    if (length > kLoggedCharacters) {
        escaped += count;
    }
    const std::string shown = length > kShownCharacters ? start(kShownCharacters) + count : head + text;
    const std::string peer = PeerOf(start(kLoggedCharacters));
    if (Splits == nullptr) {
        twGeneral::DebugLog("No Splits, so writing direct: " + escaped, -1, 0);
    } else if (!Tools45_Common::WriteAppLog("COMMLog", escaped, peer)) {
        // Past its peer's rate bound: a flood must not fill the disk, nor the window either.
        return;
    }

    // Under tracing the window's times carry hundredths, to be read beside the trace log.
    const double secondsSinceMidnight = DateTimeHelper::NowSD().Seconds;
    const std::string timeText =
        DateTimeHelper::SecondsToText(secondsSinceMidnight, GeneralHelper::DebugLevel() != 0 ? 1 : 2);
    const bool shortened = m_commLog.Add(timeText, shown);
    if (CommLogLineAdded) {
        CommLogLineAdded(m_commLog.LastLine(), shortened);
    }
}

// cSplits: the system's now-playing list: received from the master, read from the source
// file, written as the now-playing list text, and passed to the split windows' content servers.
#include "coordinator/cKVTFileSource.h"
#include "coordinator/cSplits.h"

#include "foundation/FoundationGlobals.h"
#include "foundation/INetworkControl.h"
#include "foundation/ISplitDisplayServices.h"
#include "foundation/cSettings.h"
#include "foundation/twGeneral.h"
#include "platform/GeneralHelper.h"
#include "split/cSplit.h"

#include <charconv>

namespace {

// The controlling content-server client's state.
constexpr int32_t kClientControlling = 4;

// The network settings of the coordinator's own settings store (the one it was loaded with).
INetworkControl* NetworkControl(cSettings* settings) {
    return settings != nullptr ? settings->NetworkControl.get() : nullptr;
}

cKVTFileSource* FileSource(cSettings* settings) {
    INetworkControl* network = NetworkControl(settings);
    return network != nullptr ? network->KVTFileSource() : nullptr;
}

ISplitDisplayServices* Display(int16_t split) {
    return split >= 1 && split <= 12 ? SplitDisplays[split] : nullptr;
}

} // namespace

bool cSplits::SetCurrentKVTItems(const std::string& LogItemInformation) {
    // The next check of the source file reads it again, whether it changed or not.
    if (cKVTFileSource* source = FileSource(m_settings)) {
        source->SourceLastModified = 0;
    }
    m_currentKVTItems->Clear();
    if (!LogItemInformation.empty()) {
        // Element 0 is the command word; each further element is one item text.
        std::size_t from = LogItemInformation.find(',');
        while (from != std::string::npos) {
            const std::size_t start = from + 1;
            from = LogItemInformation.find(',', start);
            auto item = std::make_shared<LogItem>();
            if (!item->FromText(LogItemInformation.substr(start, from == std::string::npos ? std::string::npos
                                                                                           : from - start),
                                true)) {
                continue;
            }
            // Positions are 16-bit numbers to every reader of the list.
            if (m_currentKVTItems->Add(item) == 0) {
                twGeneral::DebugLog("SetCurrentKVTItems: the list was cut at " +
                                        GeneralHelper::LongToText(ItemList::MaxItems) + " items",
                                    5, 0);
                break;
            }
        }
    }
    for (int16_t split = 1; split <= m_numberSplits; ++split) {
        ISplitDisplayServices* display = Display(split);
        if (display != nullptr && display->KVTClientState() == kClientControlling) {
            display->SendCurrentInfoToKVT();
        }
    }
    return true;
}

std::string cSplits::GetCurrentKVTItemsSerialisation() const {
    if (!m_currentKVTItems) {
        return {};
    }
    return m_currentKVTItems->KVTItemsText();
}

void cSplits::SendToKVT(const std::string& message) {
    for (int16_t split = 1; split <= m_numberSplits; ++split) {
        ISplitDisplayServices* display = Display(split);
        if (display == nullptr || display->KVTClientState() != kClientControlling) {
            continue;
        }
        // The master's text is a peer's: its control bytes must not break the trace line.
        twGeneral::DebugLog("Split " + GeneralHelper::LongToText(split) +
                                "-KVTSEND:" + twGeneral::ShowControlBytes(message),
                            -1, 0);
        display->KVTClientSendMessage(message);
    }
}

void cSplits::SendCurrentInfoToKVT() {
    twGeneral::DebugLog("Splits.SendCurrentInfoToKVT", 5, 0);
    for (int16_t split = 1; split <= m_numberSplits; ++split) {
        if (ISplitDisplayServices* display = Display(split)) {
            display->SendCurrentInfoToKVT();
        }
    }
}

void cSplits::CheckKVTSource() {
    if (m_settings == nullptr) {
        return;
    }
    // The file is left alone while anything plays; the first check after playout stops
    // picks up what changed meanwhile.
    for (int16_t split = 1; split <= m_numberSplits; ++split) {
        const cSplit* splitObject = Split(split);
        if (splitObject != nullptr && splitObject->IsAudioRunning()) {
            return;
        }
    }
    INetworkControl* network = NetworkControl(m_settings);
    cKVTFileSource* source = network != nullptr ? network->KVTFileSource() : nullptr;
    if (source == nullptr) {
        return;
    }
    if (network->MasterMode() != 3 || source->SourceLocation.empty()) {
        return;
    }
    if (source->CheckSource(false)) {
        m_currentKVTItems = source->LogItems();
        SendCurrentInfoToKVT();
    }
}

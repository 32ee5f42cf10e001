// The state of the item in one player and what is shown and sent of it.
#include "split/cItemStatus.h"

#include "foundation/twGeneral.h"
#include "platform/DateTimeHelper.h"
#include "platform/GeneralHelper.h"

#include <charconv>

namespace {

// Derives what is shown and sent from a player's status code, its item and three progress flags.
// The display status and the XML are worked out afresh at each call, so nothing needs updating
// when a public field is changed directly.
std::string Element(const std::string& name, const std::string& text) {
    return "<" + name + ">" + GeneralHelper::XmlEscape(text) + "</" + name + ">";
}

} // namespace

cItemStatus::cItemStatus() {
    Reset(true);
}

void cItemStatus::ClearNotifications() {
    NearEnd = false;
    ReachedExtro = false;
    AudioCompleted = false;
}

void cItemStatus::Reset(bool ResetReferences) {
    // Without ResetReferences the item's date and number survive, so a closed player can still
    // tell which item it had.
    if (ResetReferences) {
        ResetItemDate();
        ItemNumber = 0;
    }
    PlayerStatus = 18;
    ClearNotifications();
}

void cItemStatus::ResetItemDate() {
    m_itemDate = SDate{0, 0.0f};
}

bool cItemStatus::IsItemDate(const SDate& sdCompare) const {
    return DateTimeHelper::IsEqualSD(sdCompare, m_itemDate);
}

int32_t cItemStatus::DisplayStatus() const {
    // The flags count only while playing and are tested from the furthest stage back: with NearEnd
    // and ReachedExtro both set the result is 4. A paused player (9) gives 0 whatever its flags.
    if (PlayerStatus == 5) {
        if (AudioCompleted) {
            return 5;
        }
        if (ReachedExtro) {
            return 4;
        }
        if (NearEnd) {
            return 3;
        }
        return 2;
    }
    return PlayerStatus == 11 ? 1 : 0;
}

// DisplayStatus gives 0 to 5, so 6 can only come from a caller's own value; 5 has no case and gets
// white.
uint32_t cItemStatus::GetDisplayStatusColour(int32_t NewStatus) {
    switch (NewStatus) {
    case 1:
        return 0x00FFFF;
    case 2:
        return 0xFF0000;
    case 3:
        return 0x00FF00;
    case 4:
        return 0xFF00FF;
    case 6:
        return 0x0000FF;
    default:
        return 0xFFFFFF;
    }
}

std::string cItemStatus::GetStatusXML() const {
    std::string xml = "<status>" + Element("mode", LumoraNet4_CommonFN::GetPlayerStatusName(PlayerStatus));
    // A set date takes precedence, and the number is then left out of the fragment.
    if (m_itemDate.Day > 0) {
        xml += Element("itemDate", twGeneral::FormatISODateTime(m_itemDate, true, true));
    } else {
        xml += Element("number", GeneralHelper::LongToText(ItemNumber));
    }
    // Unlike DisplayStatus, the flags are written whatever the player's status, and a flag that is
    // not set has no element at all.
    if (NearEnd) {
        xml += "<nearEnd>true</nearEnd>";
    }
    if (ReachedExtro) {
        xml += "<reachedExtro>true</reachedExtro>";
    }
    if (AudioCompleted) {
        xml += "<audioCompleted>true</audioCompleted>";
    }
    return xml + "</status>";
}

std::string LumoraNet4_CommonFN::GetPlayerStatusName(int32_t status) {
    switch (status) {
    case 1:
        return "locked";
    case 5:
        return "playing";
    case 9:
        return "paused";
    case 11:
        return "cued";
    case 14:
        return "open";
    case 18:
        return "closed";
    default:
        return "unknown";
    }
}

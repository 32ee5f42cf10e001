// cSplits: the status XML documents the master and the slave connections read (log players,
// split-group players, groups in use, named ranges, splits and the whole status).
#include "coordinator/cSplits.h"

#include "coordinator/cSplitsShared.h"
#include "foundation/cCartGroups.h"
#include "foundation/cSettings.h"
#include "foundation/twGeneral.h"
#include "platform/GeneralHelper.h"
#include "split/cItemStatus.h"
#include "split/cSplit.h"

using namespace cSplitsShared;

namespace {

// Peers read group and range names percent-encoded; the encoding leaves nothing for XML to
// replace, and the XML escape keeps the document well-formed whatever the encoding passes.
std::string EscapedName(const std::string& name) {
    return GeneralHelper::XmlEscape(GeneralHelper::EscapeText(name));
}

std::string Flags(bool nearEnd, bool reachedExtro, bool audioCompleted) {
    std::string xml;
    if (nearEnd) {
        xml += "<nearEnd>true</nearEnd>";
    }
    if (reachedExtro) {
        xml += "<reachedExtro>true</reachedExtro>";
    }
    if (audioCompleted) {
        xml += "<audioCompleted>true</audioCompleted>";
    }
    return xml;
}

} // namespace

std::string cSplits::GetLogPlayerStatusXML() const {
    return "<logPlayer><status><itemDate>" + CurrentBreakDateText() + "</itemDate><mode>" +
           LumoraNet4_CommonFN::GetPlayerStatusName(LogStatus()) + "</mode>" +
           Flags(BreakNearEnd(), BreakReachedExtro(), BreakAudioCompleted()) + "</status></logPlayer>";
}

std::string cSplits::GetCGPlayerStatusXML(int16_t Player) const {
    if (Player < 0 || Player > kCartGroupPlayers) {
        return {};
    }
    const int16_t first = Player == 0 ? 1 : Player;
    const int16_t last = Player == 0 ? kCartGroupPlayers : Player;
    std::string xml;
    for (int16_t player = first; player <= last; ++player) {
        cItemStatus status;
        status.PlayerStatus = CGStatus(player);
        status.ItemNumber = CGActive(player);
        status.NearEnd = CGNearEnd(player);
        status.ReachedExtro = CGReachedExtro(player);
        status.AudioCompleted = CGAudioCompleted(player);
        xml += "<cartGroupPlayer index=\"" + GeneralHelper::LongToText(player) + "\">" +
               status.GetStatusXML() + "</cartGroupPlayer>";
    }
    return xml;
}

std::string cSplits::GetCGInfoXML() const {
    // Asking the splits for a group's length makes a random group pick its next item, so the
    // length query changes the splits even though the document only reads.
    auto* self = const_cast<cSplits*>(this);
    std::string xml = "<cartGroups>";
    for (int16_t group = 1; group <= cCartGroups::NumberGroups; ++group) {
        if (!IsCartGroupInUse(group, false)) {
            continue;
        }
        float shortest = 0;
        float longest = 0;
        float priority = -1;
        if (!self->GetCartGroupLength(group, shortest, longest, priority, false)) {
            continue;
        }
        const auto definition = m_cartGroups->CartGroup(group);
        const std::string name = definition != nullptr ? definition->GroupName : std::string();
        xml += "<cartGroup index=\"" + GeneralHelper::LongToText(group) + "\"><name>" + EscapedName(name) +
               "</name><itemLength>";
        if (shortest >= 0) {
            xml += "<shortest>" + GeneralHelper::SingleToText(shortest) + "</shortest>";
        }
        if (longest >= 0) {
            xml += "<longest>" + GeneralHelper::SingleToText(longest) + "</longest>";
        }
        xml += "</itemLength></cartGroup>";
    }
    return xml + "</cartGroups>";
}

std::string cSplits::GetCGRangesInfoXML() const {
    std::string xml = "<cartGroupRanges>";
    for (int16_t range = 1; range <= cCartGroups::NumberRanges; ++range) {
        const std::string name = m_cartGroups->CartGroupRangeName(range);
        if (name.empty()) {
            continue;
        }
        xml += "<cartGroupRange index=\"" + GeneralHelper::LongToText(range) + "\"><name>" +
               EscapedName(name) + "</name></cartGroupRange>";
    }
    return xml + "</cartGroupRanges>";
}

std::string cSplits::GetSplitsInfoXML() const {
    std::string xml;
    for (int16_t index = 1; index <= m_numberSplits; ++index) {
        const cSplit* split = Split(index);
        // Split names are typed freely in the split settings; escaped so a "<" or "&" in one
        // cannot break the document the master parses.
        const std::string name = split != nullptr ? split->SplitName : std::string();
        xml += "<split index=\"" + GeneralHelper::LongToText(index) + "\"><name>" +
               GeneralHelper::XmlEscape(name) + "</name></split>";
    }
    return xml;
}

std::string cSplits::GetStatusXML() const {
    const std::string guid = m_settings != nullptr ? m_settings->GUID : std::string();
    return "<splits numberSplits=\"" + GeneralHelper::LongToText(m_numberSplits) + "\" guid=\"" +
           GeneralHelper::XmlEscape(guid) + "\">" + GetSplitsInfoXML() + GetLogPlayerStatusXML() +
           GetCGPlayerStatusXML(0) + GetCGInfoXML() + GetCGRangesInfoXML() + "</splits>";
}

// cSplit: the split's own now-playing list, its advert, break placeholder or split group in
// place of the network's current item, followed by the network's next items.
#include "split/cSplit.h"

#include "foundation/FoundationGlobals.h"
#include "foundation/INetworkControl.h"
#include "foundation/cCartGroup.h"
#include "foundation/cCartGroups.h"
#include "foundation/cSettings.h"
#include "foundation/twGeneral.h"
#include "split/AdvertLog_FN.h"
#include "split/ISplitsServices.h"

#include <algorithm>
#include <cmath>

namespace {

// The group number a split-group player's tag ("GRP:" + number) names, read as every number
// of a tag is read; 0 when it names none.
int16_t TaggedGroupNumber(const std::string& tag) {
    // The prefix is not checked, as the caller passes only the tag of a player already found with
    // a group tag. The clamp comes before the cast, so "GRP:40000" gives 32767 and does not
    // overflow.
    const double value = tag.size() > 4 ? std::nearbyint(AdvertLog_FN::LeadingNumber(tag.substr(4))) : 0.0;
    return static_cast<int16_t>(std::clamp(value, -32768.0, 32767.0));
}

} // namespace

// Builds a new list on each call: the split's own entries first, then the network's items, with or
// without their first one. An advert or break comes before a group, which is considered only when
// neither has taken the current place.
ItemListPtr cSplit::GetCurrentKVTItems() {
    auto result = std::make_shared<ItemList>();
    const INetworkControl* network = Settings != nullptr ? Settings->NetworkControl.get() : nullptr;
    const bool showAdverts = network != nullptr && network->KVTOnAirShowAdvertsNow();
    const bool showBreaks = network != nullptr && network->KVTOnAirShowSplitBreaksNow();
    const bool showSelectedBreaks = network != nullptr && network->KVTOnAirShowSelectedSplitBreaksNow();
    const bool showGroups = network != nullptr && network->KVTOnAirShowGroupsNow();

    // Decides at the end whether the network's first item is left out. It follows what Add
    // returns, so an own item that was not added does not by itself displace the network's.
    bool ownItemShown = false;
    const bool breakPlaying = LogStatus() == PlayerStatus::Playing && CurrentAdvert > 0 && m_currentBreak;

    if (breakPlaying && showAdverts) {
        if (const LogItemPtr advert = CurrentAdvertItem()) {
            ownItemShown = result->Add(advert) != 0;
        }
    }
    // Not an alternative to the advert above: with both switches on, the advert is followed by the
    // placeholder for its break.
    if (breakPlaying && showBreaks) {
        auto placeholder = std::make_shared<LogItem>();
        placeholder->SetItemType(4);
        placeholder->SetItemSubType(2);
        placeholder->SetTitle("Advert Break");
        placeholder->SetPresetA(50);
        placeholder->SetLogDate(m_currentBreakDate.Day);
        placeholder->SetBreakTime(m_currentBreakDate.Seconds);
        // A break without a first item leaves the placeholder's start time unset.
        if (const LogItemPtr firstItem = m_currentBreak->Item(1)) {
            placeholder->SetStartSD(firstItem->StartSD());
        }
        placeholder->SetAudioLength(m_currentBreak->TotalLength(true));

        if (!showSelectedBreaks) {
            ownItemShown = result->Add(placeholder) != 0;
        } else if (m_currentBreak->Count() > 0) {
            // A break that does not allow the opt-out still takes the current place.
            ownItemShown = true;
            const LogItemPtr firstItem = m_currentBreak->Item(1);
            // The marker has to be the title of the break's first item, in exactly this case,
            // though blanks around it are ignored.
            if (firstItem && twGeneral::TrimBlanks(firstItem->Title()) == "**ALLOWOPTOUT**") {
                ownItemShown = result->Add(placeholder) != 0;
            }
        }
    }

    // A break held back for lack of the marker has also set the flag, so no group is shown in its
    // place.
    if (!ownItemShown && showGroups && mclsEvPlayers) {
        // Group 0 asks for whichever group is playing. The answer counts from 1, so player 2 is
        // engine item 3 on the next line.
        const int16_t groupPlayer = IsCartGroupActiveInPlayer(0);
        const PlayerPtr player = groupPlayer > 0 ? mclsEvPlayers->Item(groupPlayer + 1) : PlayerPtr();
        const HDItemPtr media = player ? player->CurrentHDItem() : HDItemPtr();
        if (media) {
            const int16_t group = TaggedGroupNumber(player->Tag());
            auto groupItem = std::make_shared<LogItem>();
            groupItem->SetItemType(3);
            groupItem->SetItemSubType(2);
            groupItem->SetHDItem(media);
            groupItem->SetHDReference(player->ItemReference());
            // A numbered group is shown under its group name without artists, and with an empty
            // title if it has no definition. Only a tag without a usable number falls back to the
            // title and artists of the media item.
            if (group >= 1) {
                cCartGroups* groups = SplitsServices != nullptr ? SplitsServices->CartGroups() : nullptr;
                const std::shared_ptr<cCartGroup> definition =
                    groups != nullptr ? groups->CartGroup(group) : nullptr;
                groupItem->SetTitle(definition ? definition->GroupName : std::string());
            } else {
                groupItem->SetTitle(media->Title());
                for (int32_t index = 1; index <= 3; ++index) {
                    groupItem->SetArtist(index, media->Artist(index));
                }
            }
            groupItem->SetStartSD(player->ItemStartSD());
            groupItem->SetAudioLength(media->AudioLength(1));
            groupItem->SetLogLength(media->AudioLength(1));
            ownItemShown = result->Add(groupItem) != 0;
        }
    }

    const ItemListPtr networkItems = SplitsServices != nullptr ? SplitsServices->CurrentKVTItems() : nullptr;
    if (networkItems && networkItems->Count() > 0) {
        // With network items A, B and C and an own item X, the list becomes X, B, C; without an
        // own item it is A, B, C. After a break held back without the marker and with no advert
        // shown, it starts at B.
        if (!ownItemShown) {
            result->Add(networkItems->Item(1));
        }
        for (int32_t position = 2; position <= networkItems->Count(); ++position) {
            result->Add(networkItems->Item(position));
        }
    }
    return result;
}

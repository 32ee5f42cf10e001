// cSplit: the split's own carts of each split group and where each group's rotation stands,
// kept in SplitCartGroups<N>.ini, and the per-player state of the split-group players that
// the coordinator keeps in each split.
#include "split/cSplit.h"

#include "foundation/FoundationGlobals.h"
#include "foundation/twGeneral.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/IniRegistryHelper.h"
#include "split/AdvertLog_FN.h"

#include <charconv>

namespace {

std::string GroupSection(int16_t group) {
    return "CartGroup" + GeneralHelper::LongToText(group);
}

// A position outside what a 16-bit position holds, or a negative one, can only come from a
// hand-edited file; it reads as "nothing played yet" so the rotation starts at the first cart.
int16_t PositionFromFile(int32_t value) {
    return value < 0 || value > 32767 ? int16_t{0} : static_cast<int16_t>(value);
}

// One sequence for every split, so that a split made afresh never repeats a stamp an editor
// took from the one it replaced.
uint64_t g_cartGroupsReads = 0;

} // namespace

std::string cSplit::SplitCartGroupsPath() const {
    return FileHelper::JoinPath(ToolDataFolder,
                                "SplitCartGroups" + GeneralHelper::LongToText(m_splitNumber) + ".ini");
}

bool cSplit::ReadCartGroups() {
    m_cartGroupsFileName = SplitCartGroupsPath();
    m_cartGroupsReadStamp = ++g_cartGroupsReads;
    // Older profiles kept the groups in Split<N>.ini; they are read from there until the
    // first write moves them into their own file.
    const std::string source =
        FileHelper::FileLength(m_cartGroupsFileName) > 0 ? m_cartGroupsFileName : m_settingsFileName;

    m_cartGroupSplits.clear();
    m_cartGroupSplits.reserve(kCartGroupCount);
    for (int16_t group = 1; group <= kCartGroupCount; ++group) {
        m_cartGroupSplits.push_back(std::make_unique<cCartGroupSplit>());
    }
    if (!SplitGroupsFeature || source.empty()) {
        return true;
    }

    // One load of the file for the thousands of keys; the batch is never committed.
    IniRegistryHelper::IniBatch batch(source);
    for (int16_t group = 1; group <= kCartGroupCount; ++group) {
        cCartGroupSplit& rotation = *m_cartGroupSplits[static_cast<std::size_t>(group - 1)];
        const std::string section = GroupSection(group);
        rotation.LastItemPlayed =
            PositionFromFile(IniRegistryHelper::ReadIniInt(section, "LastItemPlayed", 0, source));
        for (int32_t k = 1; k <= 32767; ++k) {
            const std::string reference = IniRegistryHelper::ReadIniString(
                section, "HDReference" + GeneralHelper::LongToText(k), "", source);
            if (!(AdvertLog_FN::LeadingNumber(reference) > 0)) {
                break;
            }
            rotation.HDReferences.push_back(reference);
        }
    }
    return true;
}

bool cSplit::WriteCartGroups(bool MarkReloadNeeded) {
    const std::string& file = m_cartGroupsFileName;
    if (file.empty()) {
        return false;
    }
    // One replacement of the file for every group, so another program never reads it half
    // written.
    IniRegistryHelper::IniBatch batch(file);
    bool written =
        twGeneral::WriteINIValue("General", "ReloadNeeded", MarkReloadNeeded ? "1" : "0", file, "");
    if (SplitGroupsFeature) {
        for (int16_t group = 1; group <= kCartGroupCount; ++group) {
            const cCartGroupSplit& rotation = *m_cartGroupSplits[static_cast<std::size_t>(group - 1)];
            const std::string section = GroupSection(group);
            // Only the first of a repeated section is read, so the group is written into a
            // file without the repeats: keys left in one would join the rotation next time.
            written = IniRegistryHelper::DeleteEveryIniSection(section, file) && written;
            if (rotation.LastItemPlayed > 0) {
                written = IniRegistryHelper::WriteIniString(
                              section, "LastItemPlayed", GeneralHelper::LongToText(rotation.LastItemPlayed),
                              file) &&
                          written;
            }
            for (std::size_t k = 0; k < rotation.HDReferences.size(); ++k) {
                written = IniRegistryHelper::WriteIniString(
                              section, "HDReference" + GeneralHelper::LongToText(static_cast<int32_t>(k + 1)),
                              rotation.HDReferences[k], file) &&
                          written;
            }
        }
    }
    written = batch.Commit() && written;
    if (!written) {
        twGeneral::DebugLog(TracePrefix() + " WriteCartGroups: could not write " + file, 5, 0);
    }
    return written;
}

void cSplit::StoreCartGroupPosition(int16_t GroupNo) {
    const cCartGroupSplit* rotation = CartGroupSplit(GroupNo);
    if (m_cartGroupsFileName.empty() || rotation == nullptr) {
        return;
    }
    // Only the key that changed is written, so that what another program edits in the file
    // meanwhile (and a reload it asks for) stays. A profile whose groups are still in the
    // settings file has no group file yet: it is written whole, with every group. An item
    // starts in the same turn, which does not wait for the disk: the file is written beside it.
    const IniRegistryHelper::IniWritesBeside beside;
    if (!(FileHelper::FileLength(m_cartGroupsFileName) > 0)) {
        WriteCartGroups(false);
        return;
    }
    if (!IniRegistryHelper::WriteIniString(GroupSection(GroupNo), "LastItemPlayed",
                                           GeneralHelper::LongToText(rotation->LastItemPlayed),
                                           m_cartGroupsFileName)) {
        twGeneral::DebugLog(TracePrefix() + " StoreCartGroupPosition: could not write group " +
                                GeneralHelper::LongToText(GroupNo) + " into " + m_cartGroupsFileName,
                            5, 0);
    }
}

bool cSplit::CheckForCGUpdates() {
    if (m_cartGroupsFileName.empty()) {
        return false;
    }
    if (IniRegistryHelper::ReadIniInt("General", "ReloadNeeded", 0, m_cartGroupsFileName) == 0) {
        return false;
    }
    ReadCartGroups();
    twGeneral::WriteINIValue("General", "ReloadNeeded", "0", m_cartGroupsFileName, "");
    return true;
}

cCartGroupSplit* cSplit::CartGroupSplit(int16_t GroupNo) {
    if (GroupNo < 1 || GroupNo > kCartGroupCount ||
        static_cast<std::size_t>(GroupNo) > m_cartGroupSplits.size()) {
        return nullptr;
    }
    return m_cartGroupSplits[static_cast<std::size_t>(GroupNo - 1)].get();
}

// ---- Per split-group player state ----

namespace {

bool IsGroupPlayerIndex(int16_t index) {
    return index >= 1 && index <= 4;
}

} // namespace

int16_t cSplit::CGActive(int16_t Index) const {
    return IsGroupPlayerIndex(Index) ? m_cgActive[Index] : int16_t{0};
}

void cSplit::SetCGActive(int16_t Index, int16_t Value) {
    if (IsGroupPlayerIndex(Index)) {
        m_cgActive[Index] = Value;
    }
}

bool cSplit::CGNearEnd(int16_t Index) const {
    return IsGroupPlayerIndex(Index) && m_cgNearEnd[Index];
}

void cSplit::SetCGNearEnd(int16_t Index, bool Value) {
    if (IsGroupPlayerIndex(Index)) {
        m_cgNearEnd[Index] = Value;
    }
}

bool cSplit::CGReachedExtro(int16_t Index) const {
    return IsGroupPlayerIndex(Index) && m_cgReachedExtro[Index];
}

void cSplit::SetCGReachedExtro(int16_t Index, bool Value) {
    if (IsGroupPlayerIndex(Index)) {
        m_cgReachedExtro[Index] = Value;
    }
}

bool cSplit::CGAudioCompleted(int16_t Index) const {
    return IsGroupPlayerIndex(Index) && m_cgAudioCompleted[Index];
}

void cSplit::SetCGAudioCompleted(int16_t Index, bool Value) {
    if (IsGroupPlayerIndex(Index)) {
        m_cgAudioCompleted[Index] = Value;
    }
}

int32_t cSplit::CGStatus(int16_t Index) const {
    if (!IsGroupPlayerIndex(Index) || !mclsEvPlayers) {
        return 0;
    }
    const PlayerPtr player = mclsEvPlayers->Item(Index + 1);
    return player ? player->Status() : 0;
}

bool cSplit::CGDumped(int16_t Index) const {
    return IsGroupPlayerIndex(Index) && m_cgDumped[Index];
}

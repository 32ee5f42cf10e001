// The shared definitions of the 400 split groups and the 20 range names in CartGroups.ini.
#include "foundation/cCartGroups.h"

#include "foundation/FoundationGlobals.h"
#include "foundation/twGeneral.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/IniRegistryHelper.h"

namespace {

std::string DefaultRangeName(int16_t range) {
    return "Groups " + GeneralHelper::LongToText(20 * range - 19) + " to " +
           GeneralHelper::LongToText(20 * range);
}

std::string GroupSection(int16_t group) {
    return "CartGroup" + GeneralHelper::LongToText(group);
}

// One sequence for every instance, so that a profile loaded afresh never repeats a stamp.
uint64_t g_reads = 0;

} // namespace

bool cCartGroups::ReadCartGroupInfo() {
    m_fileName = FileHelper::JoinPath(ToolDataFolder, "CartGroups.ini");
    m_readStamp = ++g_reads;
    const std::string source = FileHelper::FileLength(m_fileName) > 0
                                   ? m_fileName
                                   : FileHelper::JoinPath(ToolDataFolder, "Settings.ini");
    // Never committed: the batch only holds the file while its 1,600 keys are read.
    IniRegistryHelper::IniBatch readOnce(source);
    for (int16_t range = 1; range <= NumberRanges; ++range) {
        m_rangeNames[range - 1] = IniRegistryHelper::ReadIniString(
            "CartGroupRanges", "Name" + GeneralHelper::LongToText(range), DefaultRangeName(range), source);
    }
    for (int16_t group = 1; group <= NumberGroups; ++group) {
        const std::string section = GroupSection(group);
        auto record = std::make_shared<cCartGroup>();
        record->GroupName = IniRegistryHelper::ReadIniString(section, "Name", "", source);
        record->Mute = static_cast<int16_t>(GeneralHelper::ClampLong(
            IniRegistryHelper::ReadIniInt(section, "Mute", 0, source), -32768, 32767));
        record->SelectionMode = IniRegistryHelper::ReadIniInt(section, "SelectionMode", 0, source);
        record->RequiredLength =
            static_cast<float>(IniRegistryHelper::ReadIniInt(section, "RequiredLengthms", 0, source)) /
            1000.0f;
        m_groups[group - 1] = std::move(record);
    }
    return true;
}

bool cCartGroups::WriteCartGroupInfo(bool markReloadNeeded) {
    if (m_fileName.empty()) {
        return false;
    }
    const std::string& file = m_fileName;
    // Hundreds of keys go into one replacement of the file, so a reader never sees half of
    // the groups and a failure leaves the old file whole.
    IniRegistryHelper::IniBatch batch(file);
    bool written =
        twGeneral::WriteINIValue("General", "ReloadNeeded", markReloadNeeded ? "1" : "0", file, "");
    for (int16_t range = 1; range <= NumberRanges; ++range) {
        written &= twGeneral::WriteINIValue("CartGroupRanges", "Name" + GeneralHelper::LongToText(range),
                                            m_rangeNames[range - 1], file, DefaultRangeName(range));
    }
    for (int16_t group = 1; group <= NumberGroups; ++group) {
        const std::string section = GroupSection(group);
        const cCartGroup& record = *m_groups[group - 1];
        written &= IniRegistryHelper::DeleteIniSection(section, file);
        if (!record.GroupName.empty()) {
            written &= IniRegistryHelper::WriteIniString(section, "Name", record.GroupName, file);
        }
        if (record.Mute != 0) {
            written &= IniRegistryHelper::WriteIniString(section, "Mute",
                                                         GeneralHelper::LongToText(record.Mute), file);
        }
        // Any mode but 1 is left out, so it reads back as 0.
        if (record.SelectionMode == 1) {
            written &= IniRegistryHelper::WriteIniString(section, "SelectionMode", "1", file);
        }
        written &=
            twGeneral::WriteINIValue(section, "RequiredLengthms",
                                     GeneralHelper::SingleToText(record.RequiredLength * 1000.0f), file, "0");
    }
    written = batch.Commit() && written;
    if (!written) {
        twGeneral::DebugLog("WriteCartGroupInfo: could not write " + file, 5, 0);
    }
    return written;
}

std::string cCartGroups::CartGroupRangeName(int16_t range) const {
    if (range < 1 || range > NumberRanges) {
        return {};
    }
    return m_rangeNames[range - 1];
}

void cCartGroups::SetCartGroupRangeName(int16_t range, const std::string& name) {
    if (range < 1 || range > NumberRanges) {
        return;
    }
    m_rangeNames[range - 1] = name;
}

std::shared_ptr<cCartGroup> cCartGroups::CartGroup(int16_t group) const {
    if (group < 1 || group > NumberGroups) {
        return nullptr;
    }
    return m_groups[group - 1];
}

bool cCartGroups::CheckForCGUpdates() {
    if (m_fileName.empty()) {
        return false;
    }
    if (IniRegistryHelper::ReadIniInt("General", "ReloadNeeded", 0, m_fileName) == 0) {
        return false;
    }
    ReadCartGroupInfo();
    // The groups were re-read either way; a request that cannot be cleared only brings the
    // next check to read them again.
    if (!twGeneral::WriteINIValue("General", "ReloadNeeded", "0", m_fileName, "")) {
        twGeneral::DebugLog("CheckForCGUpdates: could not clear ReloadNeeded in " + m_fileName, 5, 0);
    }
    return true;
}

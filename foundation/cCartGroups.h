// The shared definitions of the profile's 400 split groups and the names of the 20 ranges
// they are shown in, kept in CartGroups.ini in the tool data folder.
#pragma once

#include "foundation/cCartGroup.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class cCartGroups {
public:
    static constexpr int16_t NumberGroups = 400;
    static constexpr int16_t NumberRanges = 20;

    // Reads the range names and replaces all 400 groups from CartGroups.ini, or from
    // Settings.ini while CartGroups.ini is missing or empty (the next write then moves the
    // definitions into their own file). Always True.
    bool ReadCartGroupInfo();
    // Rewrites the definitions into CartGroups.ini in one replacement of the file, keeping
    // only values that differ from their defaults, with "ReloadNeeded" as "1" or "0". False
    // when nothing was read before (no file is touched) or the file could not be written.
    bool WriteCartGroupInfo(bool markReloadNeeded);

    // The range's name; empty outside 1..20 and before the first read.
    std::string CartGroupRangeName(int16_t range) const;
    // Renames range 1..20; a number outside is ignored.
    void SetCartGroupRangeName(int16_t range, const std::string& name);
    // The group's record, changed in place by the editor; none outside 1..400 and before the
    // first read. Every read replaces the records: one kept across a read holds the old
    // values, so callers look the group up again each time.
    std::shared_ptr<cCartGroup> CartGroup(int16_t group) const;

    // When another program has set "ReloadNeeded" in CartGroups.ini: re-reads all groups,
    // clears the request and returns True. False when no request is set or nothing was read
    // before.
    bool CheckForCGUpdates();

    // Changes with every read: an editor that copied the definitions can tell that a reload
    // has replaced them since.
    uint64_t ReadStamp() const { return m_readStamp; }

    // The path of CartGroups.ini; empty until the first read.
    const std::string& FileName() const { return m_fileName; }

private:
    std::string m_fileName;
    uint64_t m_readStamp = 0;
    std::array<std::string, NumberRanges> m_rangeNames;
    std::array<std::shared_ptr<cCartGroup>, NumberGroups> m_groups;
};

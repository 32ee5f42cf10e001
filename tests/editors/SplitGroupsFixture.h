// A profile for the split-group editor's tests: the coordinator fixture's splits, with the
// group definitions and each split's carts written into their files before the profile
// loads, and the files' bytes at hand to tell what the editor wrote.
#pragma once

#include "support/CoordinatorTest.h"

#include "foundation/cCartGroups.h"
#include "split/cCartGroupSplit.h"

#include <map>
#include <string>
#include <vector>

class SplitGroupsFixture : public CoordinatorTest {
protected:
    static constexpr const char* kFolder = "Profiles/Studio/Lumora Network v4.5/";

    void DefineGroup(int16_t group, const std::string& name, int32_t requiredMs = 0) {
        m_definitions += "[CartGroup" + std::to_string(group) + "]\r\nName=" + name +
                         "\r\nRequiredLengthms=" + std::to_string(requiredMs) + "\r\n";
    }
    void NameRange(int16_t range, const std::string& name) {
        m_ranges += "Name" + std::to_string(range) + "=" + name + "\r\n";
    }
    void GiveCarts(int16_t split, int16_t group, const std::vector<std::string>& carts,
                   int16_t lastPlayed = 0) {
        std::string& text = m_splitGroups[split];
        text += "[CartGroup" + std::to_string(group) + "]\r\n";
        if (lastPlayed > 0) {
            text += "LastItemPlayed=" + std::to_string(lastPlayed) + "\r\n";
        }
        for (std::size_t k = 0; k < carts.size(); ++k) {
            text += "HDReference" + std::to_string(k + 1) + "=" + carts[k] + "\r\n";
        }
    }
    // Writes the files and loads a profile of that many splits.
    void Load(int16_t splits, int32_t day = 0) {
        ConfigureSplits(splits);
        WriteFile(std::string(kFolder) + "CartGroups.ini",
                  "[General]\r\nReloadNeeded=0\r\n[CartGroupRanges]\r\n" + m_ranges + m_definitions);
        for (int16_t s = 1; s <= splits; ++s) {
            WriteFile(std::string(kFolder) + "SplitCartGroups" + std::to_string(s) + ".ini",
                      "[General]\r\nReloadNeeded=0\r\n" + m_splitGroups[s]);
        }
        LoadProfile(day);
    }

    // Every split-group file's bytes, to show that nothing was written.
    std::vector<std::string> GroupFiles() const {
        std::vector<std::string> files{ReadFile(std::string(kFolder) + "CartGroups.ini")};
        for (int16_t s = 1; s <= Splits->NumberSplits(); ++s) {
            files.push_back(ReadFile(std::string(kFolder) + "SplitCartGroups" + std::to_string(s) + ".ini"));
        }
        return files;
    }
    std::string GroupFile(int16_t split) const {
        return ReadFile(std::string(kFolder) + (split == 0
                                                    ? std::string("CartGroups.ini")
                                                    : "SplitCartGroups" + std::to_string(split) + ".ini"));
    }

    // Another program changes a split's file and asks for a reload, as the main loop then sees it.
    void ChangeOutside(int16_t split, int16_t group, const std::string& cart) {
        WriteFile(std::string(kFolder) + "SplitCartGroups" + std::to_string(split) + ".ini",
                  "[General]\r\nReloadNeeded=1\r\n[CartGroup" + std::to_string(group) +
                      "]\r\nHDReference1=" + cart + "\r\n");
    }

    std::vector<std::string>& LiveCarts(int16_t split, int16_t group) {
        return SplitAt(split).CartGroupSplit(group)->HDReferences;
    }
    cCartGroup& LiveGroup(int16_t group) { return *Splits->CartGroups()->CartGroup(group); }

    std::string m_definitions;
    std::string m_ranges;
    std::map<int16_t, std::string> m_splitGroups;
};

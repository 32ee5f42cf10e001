// Fuzzes a split's split-group file: any file reads without harm; written and read again it
// gives the same rotation (no group grows), and a second write gives the same bytes.
#include "FuzzSplit.h"

#include <vector>

using FuzzSupport::Check;

namespace {

struct Rotation {
    std::vector<std::string> References;
    int16_t Last = 0;
    bool operator==(const Rotation&) const = default;
};

std::vector<Rotation> RotationsOf(cSplit& split) {
    std::vector<Rotation> rotations;
    for (int16_t group = 1; group <= 400; ++group) {
        const cCartGroupSplit* rotation = split.CartGroupSplit(group);
        rotations.push_back({rotation->HDReferences, rotation->LastItemPlayed});
    }
    return rotations;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    cSplit& split = FuzzSplit::TheSplit();
    const std::string file = "Profiles/Studio/Lumora Network v4.5/SplitCartGroups1.ini";
    // Another program asks for a reload of the file it wrote, so the split reads it now.
    FuzzSupport::WriteFile(file, "[General]\r\nReloadNeeded=1\r\n" +
                                     std::string(reinterpret_cast<const char*>(data), size));
    Check(split.CheckForCGUpdates(), "a reload asked for is done");
    const std::vector<Rotation> read = RotationsOf(split);

    Check(split.WriteCartGroups(true), "the group file is written");
    const std::string written = FuzzSupport::ReadFile(file);
    Check(split.CheckForCGUpdates(), "the written file is read again");
    Check(RotationsOf(split) == read, "a written group file reads back the same rotations");
    Check(split.WriteCartGroups(true), "the group file is written again");
    Check(FuzzSupport::ReadFile(file) == written, "a second write gives the same file");
    return 0;
}

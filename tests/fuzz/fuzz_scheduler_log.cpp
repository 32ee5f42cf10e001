// Fuzzes the import of a scheduler's log in every layout (standard, the three older line
// layouts, the record-coded "LABL START" layout): every line of the working copy reads back
// as itself, importing the working copy again keeps its lines, and a third import changes
// nothing at all.
#include "FuzzSplit.h"

#include "split/AdvertLog_FN.h"

#include <cstdio>
#include <vector>

using FuzzSupport::Check;

namespace {

std::string LogName(int32_t offset) {
    return "AD" + std::to_string(261214 + offset) + ".log";
}

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        Check(end != std::string::npos, "every line of a working log ends in CR LF");
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

std::vector<std::string> NonBlank(const std::vector<std::string>& lines) {
    std::vector<std::string> kept;
    for (const std::string& line : lines) {
        if (!line.empty()) {
            kept.push_back(line);
        }
    }
    return kept;
}

// Imports the text as the day's scheduler log and gives the working copy.
std::string Import(cSplit& split, int32_t offset, const std::string& source) {
    for (const char* folder : {"src/", "work/"}) {
        std::remove(FuzzSupport::Path(folder + LogName(offset)).c_str());
        std::remove(FuzzSupport::Path(folder + LogName(offset + 1)).c_str());
    }
    FuzzSupport::WriteFile("src/" + LogName(offset), source);
    split.OpenLogFileByDate(FuzzSplit::Today() + offset);
    Check(!split.LogCopyInProgress, "no copy is left running");
    for (int16_t index = 1; index <= split.BreakCount(); ++index) {
        const ItemListPtr items = split.GetBreak(index, 0, true);
        Check(items != nullptr && items->Count() > 0, "no break of the collection is empty");
        for (int32_t position = 1; position <= items->Count(); ++position) {
            Check(items->Item(position)->BreakTime() == split.GetBreakTime(index), "a break's items share its time");
        }
    }
    return FuzzSupport::ReadFile("work/" + LogName(offset));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    cSplit& split = FuzzSplit::TheSplit();
    FuzzSupport::ClearRecords();
    std::remove(FuzzSupport::Path("src/AD261214.ERR").c_str());

    const std::string first = Import(split, 0, std::string(reinterpret_cast<const char*>(data), size));
    const std::vector<std::string> lines = LinesOf(first);
    for (const std::string& line : lines) {
        Check(AdvertLog_FN::NormaliseLogLine(line) == line, "a working log line reads back as itself");
    }
    const std::string second = Import(split, 1, first);
    Check(NonBlank(LinesOf(second)) == NonBlank(lines), "importing a working log keeps its lines");
    const std::string third = Import(split, 2, second);
    Check(third == second, "importing an imported log changes nothing");
    return 0;
}

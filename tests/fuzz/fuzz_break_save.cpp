// Fuzzes saving a break into a working log: logs of several chains with breaks of one time
// in several places, a break saved unchanged, shortened, lengthened or reordered, as a copy
// or as the collection's own list, or a break new to the log. Read back, the log holds the
// saved break and every other break exactly as before.
#include "FuzzSplit.h"

#include "foundation/twGeneral.h"
#include "split/AdvertLog_FN.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

using FuzzSupport::Check;

namespace {

// What a break holds as a reader sees it, item by item.
using ItemFields = std::tuple<float, std::string, std::string, long, std::string, std::string>;
using BreakFields = std::vector<ItemFields>;

std::string TrimRight(std::string text) {
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

BreakFields FieldsOf(const ItemListPtr& items) {
    BreakFields fields;
    for (int32_t position = 1; position <= items->Count(); ++position) {
        const LogItemPtr& item = items->Item(position);
        const float length = item->HDReference() == "TSTRETCH" ? item->StretchLength() : item->LogLength();
        fields.emplace_back(item->BreakTime(), item->HDReference(), item->Title(),
                            std::lround(std::nearbyint(static_cast<double>(length))),
                            TrimRight(item->SchedulerReference()), twGeneral::TrimBlanks(item->Notes()));
    }
    return fields;
}

std::vector<BreakFields> AllBreaks(cSplit& split) {
    std::vector<BreakFields> breaks;
    for (int16_t index = 1; index <= split.BreakCount(); ++index) {
        breaks.push_back(FieldsOf(split.GetBreak(index, 0, true)));
    }
    return breaks;
}

std::vector<BreakFields> Sorted(std::vector<BreakFields> breaks) {
    std::sort(breaks.begin(), breaks.end());
    return breaks;
}

const char* const kChains[] = {"", "CH1", "CH2"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    cSplit& split = FuzzSplit::TheSplit();
    FuzzSupport::ClearRecords();
    FuzzSupport::Input input(data, size);

    split.TXChainCode = input.Byte() % 2 == 0 ? "" : "CH1";
    std::string log;
    const int32_t lines = input.Number(1, 24);
    for (int32_t i = 0; i < lines && !input.Empty(); ++i) {
        const float time = static_cast<float>(3600 * input.Number(6, 9));
        const std::string chain = kChains[input.Number(0, 2)];
        const std::string cart = input.Byte() % 8 == 0 ? "TSTRETCH" : input.Text(8);
        const std::string title = input.Text(30);
        const std::string reference = input.Text(34);
        const std::string notes = input.Text(8);
        const float length = static_cast<float>(input.Number(0, 600));
        log += AdvertLog_FN::MakeLogLineAtTime(time, chain, cart, title, reference, length, false, notes, 0) + "\r\n";
        if (input.Byte() % 4 == 0) {
            log += "\r\n";
        }
    }
    FuzzSupport::WriteFile("work/AD261214.log", log);
    split.OpenLogFileByDate(FuzzSplit::Today());
    const std::vector<BreakFields> before = AllBreaks(split);

    const int32_t mode = input.Number(0, 5);
    ItemListPtr saved;
    float breakTime = 0;
    std::vector<BreakFields> expected = before;
    if (mode == 5 || before.empty()) {
        // A break at a time the log does not have yet, added first as the break editor does.
        breakTime = static_cast<float>(3600 * input.Number(6, 10) + 1800);
        auto item = std::make_shared<LogItem>();
        item->SetHDReference("77");
        item->SetTitle("New");
        item->SetLogLength(30);
        item->SetBreakTime(breakTime);
        saved = std::make_shared<ItemList>();
        saved->Add(item);
        split.AddBreak(saved);
        expected.push_back({ItemFields{breakTime, "77", "New", 30, "", ""}});
    } else {
        const int16_t index = static_cast<int16_t>(input.Number(1, static_cast<int32_t>(before.size())));
        const bool own = input.Byte() % 2 == 0;
        saved = split.GetBreak(index, 0, own);
        breakTime = split.GetBreakTime(index);
        std::vector<LogItemPtr> items;
        for (int32_t position = 1; position <= saved->Count(); ++position) {
            items.push_back(saved->Item(position));
        }
        if (mode == 1 && items.size() > 1) {
            items.erase(items.begin() + input.Number(0, static_cast<int32_t>(items.size()) - 1));
        } else if (mode == 2) {
            auto added = std::make_shared<LogItem>();
            added->SetHDReference("88");
            added->SetTitle("Added");
            added->SetLogLength(20);
            added->SetBreakTime(breakTime);
            items.insert(items.begin() + input.Number(0, static_cast<int32_t>(items.size())), added);
        } else if (mode == 3) {
            std::reverse(items.begin(), items.end());
        }
        saved->Clear();
        for (const LogItemPtr& item : items) {
            saved->Add(item);
        }
        expected.erase(expected.begin() + (index - 1));
        // Each saved line carries its place in the break, so its reference reads back padded
        // to its 34 columns: references are compared without trailing blanks.
        expected.push_back(FieldsOf(saved));
    }

    Check(split.SaveBreakIntoLog(breakTime, saved), "a break is saved");
    Check(!split.LogCopyInProgress, "no save is left running");
    Check(Sorted(AllBreaks(split)) == Sorted(expected), "the saved break and every other break read back");
    return 0;
}

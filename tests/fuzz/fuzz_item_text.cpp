// Fuzzes the item text form that peers and the now-playing list exchange: any text reads
// without harm, every number taken is finite and in range, and an item written as text and
// read back writes the very same text.
#include "FuzzSupport.h"

#include "playout/LogItem.h"

using FuzzSupport::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzSupport::Initialise();
    const std::string text(reinterpret_cast<const char*>(data), size);
    LogItem item;
    item.FromText(text, true);
    for (const float seconds : {item.LogLength(), item.AudioLength(), item.StretchLength(), item.BreakTime(),
                                item.StartSD().Seconds}) {
        Check(LogItem::IsUsableSeconds(seconds), "times and lengths are finite and in range");
    }
    Check(item.LogDate() >= LogItem::MinDay && item.LogDate() <= LogItem::MaxDay, "the log date is a calendar day");
    Check(item.StartSD().Day >= LogItem::MinDay && item.StartSD().Day <= LogItem::MaxDay,
          "the start day is a calendar day");
    item.EndSD();
    item.ToXml(0);

    const std::string written = item.ToText(0);
    Check(written.find_first_of(",\r\n") == std::string::npos, "an item text holds no comma and no line break");
    LogItem again;
    Check(again.FromText(written, true), "an item text reads back");
    Check(again.ToText(0) == written, "an item read back writes the same text");
    return 0;
}

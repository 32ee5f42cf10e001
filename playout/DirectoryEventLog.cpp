// The event log of the users directory: one dated line per event, appended.
#include "playout/DirectoryEventLog.h"

#include "platform/DateTimeHelper.h"
#include "platform/GeneralHelper.h"

bool DirectoryEventLog::AddEntry(const std::string& text) {
    // A line break in the text would start a line that is no entry.
    std::string line = DateTimeHelper::FormatSD(DateTimeHelper::NowSD(), 2) + "\t";
    for (char c : text) {
        line += (c == '\r' || c == '\n') ? ' ' : c;
    }
    return GeneralHelper::AppendLineToFile(m_file, false, line);
}

/*
 * Reads trace files back as bare texts: AllTextsIn has buffered lines flushed, then passes each
 * file's content in sorted name order to TextsOf, which cuts it at CRLF and strips what stands
 * before the text.
 */
#include "support/TraceLines.h"

#include "platform/BufferedLogWriter.h"
#include "platform/FileHelper.h"

#include <algorithm>

namespace TraceLines {

std::vector<std::string> TextsOf(const std::string& traceFileContent) {
    std::vector<std::string> texts;
    const std::string column = " U:";
    std::size_t start = 0;
    while (start < traceFileContent.size()) {
        std::size_t end = traceFileContent.find("\r\n", start);
        if (end == std::string::npos) {
            end = traceFileContent.size();
        }
        const std::string line = traceFileContent.substr(start, end - start);
        // With no closing CRLF this passes the end of the content, which ends the loop.
        start = end + 2;
        std::size_t at = line.find(column);
        if (at == std::string::npos) {
            continue;
        }
        // Past the blanks and the object count that follow the column's name, then the indent.
        at = line.find_first_not_of(' ', at + column.size());
        at = at == std::string::npos ? line.size() : line.find_first_of(' ', at);
        at = at == std::string::npos ? line.size() : line.find_first_not_of(' ', at);
        // For " U:  12   Load" the searches stop at the 1, the blank after 12 and the L; a line
        // ending at the count gives an empty text.
        texts.push_back(at == std::string::npos ? std::string() : line.substr(at));
    }
    return texts;
}

std::vector<std::string> AllTextsIn(const std::string& folder) {
    BufferedLogWriter::FlushAll();
    std::vector<std::string> names = FileHelper::ListFiles(folder, "*.log");
    std::sort(names.begin(), names.end());
    std::vector<std::string> texts;
    for (const std::string& name : names) {
        std::string content;
        // A file that cannot be read adds nothing.
        if (FileHelper::ReadWholeFile(FileHelper::JoinPath(folder, name), content)) {
            const std::vector<std::string> fileTexts = TextsOf(content);
            texts.insert(texts.end(), fileTexts.begin(), fileTexts.end());
        }
    }
    return texts;
}

} // namespace TraceLines

// Reading back what the trace log wrote: the text of each line without its time, its two
// counters and its indent, as tests compare them.
#pragma once

#include <string>
#include <vector>

namespace TraceLines {

// The texts of the lines of one trace file's content, in order.
std::vector<std::string> TextsOf(const std::string& traceFileContent);
// The texts of every trace file in the folder, the files in name (so date) order.
std::vector<std::string> AllTextsIn(const std::string& folder);

} // namespace TraceLines

// The validation value the external audio editor is started with, so that it can tell a start
// by this program from a start by hand.
#pragma once

#include <functional>
#include <string>

namespace EditorLinkHelper {

// A fresh value for each start: 32 hexadecimal digits from the system's random source. It is a
// credential of that one start: it goes to the editor and nowhere else (no trace, no log).
std::string ValidationValue();

// Where the values come from instead (tests give a known one); nullptr returns to the random
// source.
void SetValueSource(std::function<std::string()> source);

} // namespace EditorLinkHelper

// A key set in the text of a system configuration file of the key-file kind (the display
// managers' own files): every line it does not change stays byte for byte as it was, its line
// end and comments included, whatever line ends the file uses.
#pragma once

#include <string>

namespace KeyFileText {

// Sets key=value in the section (names compared without regard to case, blanks around them
// ignored): the section's first line of the key is replaced, keeping its own line end; a key
// the section lacks is added after its last key line (or its header), with the file's own
// line end; a missing section is added at the end.
void SetValue(std::string& text, const std::string& section, const std::string& key,
              const std::string& value);

} // namespace KeyFileText

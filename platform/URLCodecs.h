// The URL encoders and decoders of the internet utility class, kept here so that the
// serial-profile reader, below the auxiliary windows, decodes its codes with the same one.
// Texts are bytes in the system code page; each character's code is its byte.
#pragma once

#include <optional>
#include <string>

namespace URLCodecs {

// Blanks as "+" (or kept with replaceSpaces False), URL-safe characters (letters, digits and
// - _ . ~) kept, every other byte "%XX".
std::string URLEncode(const std::string& text, bool replaceSpaces);
// Letters and digits kept, a blank as "+", every other byte "%XX" (upper-case hex).
std::string URLEncode2(const std::string& text);
// Letters kept, a blank as "+", every other byte, digits included, "%XX".
std::string URLEncodeB2(const std::string& bytes);
// "+" as a blank, "%XX" (or "%X" at the very end) as its byte; no value when a "%" is not
// followed by a hexadecimal number.
std::optional<std::string> URLDecodeB2(const std::string& text);
// Every "+" becomes a blank first; then each "%" with two hexadecimal digits (or one at the very
// end) becomes that byte. A "%" whose next two characters do not read is copied with them and
// decoding goes on after them. Never fails.
std::string URLDecode2(const std::string& text);

} // namespace URLCodecs

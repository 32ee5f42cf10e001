// Audio files and transport files brought into a cart of the media library: the import the
// library's callers ask for by media id.
#pragma once

#include <cstdint>
#include <string>

class MediaLibrary;

namespace MediaImport {

// The most a transport file may unpack to, all its entries together.
constexpr uint64_t kTransportSizeLimit = uint64_t{1} << 30;

// Decodes the audio file (any type the import accepts; see AudioTranscoder) and makes it the
// audio of the cart named after the media id, in the library's own WAV form. The cart's ".ini"
// stays; when it has no title, the file's title tag becomes the title. The cart's old audio
// is replaced whole by a rename only once the new audio is complete, so a failed import
// leaves it as it was, and a player that holds the old file plays it to its end. A file that
// cannot be decoded, or is damaged (see AudioTranscoder), is refused with a warning naming it
// and the reason. False for a
// media id of 0 or below, without a media folder, or when the file was refused.
bool ImportAudioFile(MediaLibrary& library, int32_t mediaId, const std::string& path);

// A transport file is a zip archive carrying one cart: one audio file (of the types the
// import accepts) and, optionally, the cart's ".ini" with its texts and markers. Every entry
// is checked before anything is unpacked, and the whole file is refused, with a warning and
// the library untouched, when an entry's name holds "..", is absolute or names a drive, an
// entry is a link, the entries together (as stored or as unpacked) exceed sizeLimit bytes,
// or the archive holds no audio file or more than one. The audio is then imported as
// ImportAudioFile does, and a carried ".ini" replaces the cart's own.
bool ImportTransportFile(MediaLibrary& library, int32_t mediaId, const std::string& path,
                         uint64_t sizeLimit = kTransportSizeLimit);

} // namespace MediaImport

// What an audio file's container says about its own end, read from the file's bytes: where a
// decoder reads a cut file without complaint (a WAV file whose data stops before the size its
// header gives, an Ogg stream that stops before its last page), these checks tell the cut.
#pragma once

#include <string>

namespace AudioContainerCheck {

// Empty when the file of the named container (FFmpeg's demuxer name: "wav", "ogg"; any other
// is not checked here) is whole; otherwise why it is not, as a message may show it.
std::string WhyIncomplete(const std::string& path, const std::string& container);

} // namespace AudioContainerCheck

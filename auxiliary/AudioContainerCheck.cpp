// The containers' own word on where a file ends.
#include "auxiliary/AudioContainerCheck.h"

#include "platform/TextCodec.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <set>

namespace AudioContainerCheck {
namespace {

uint32_t Little32(const unsigned char* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// A RIFF WAVE file's data chunk must hold the bytes its header gives. A size of 0 or of all
// ones is what a writer that could not go back leaves: no length is declared then.
std::string WavWhyIncomplete(std::ifstream& file, uint64_t fileSize) {
    std::array<unsigned char, 12> riff{};
    if (!file.read(reinterpret_cast<char*>(riff.data()), riff.size()) ||
        std::string(riff.begin(), riff.begin() + 4) != "RIFF") {
        return {}; // not plain RIFF (RF64 and the like): the decoder's own word stands
    }
    uint64_t at = riff.size();
    while (at + 8 <= fileSize) {
        std::array<unsigned char, 8> header{};
        file.seekg(static_cast<std::streamoff>(at));
        if (!file.read(reinterpret_cast<char*>(header.data()), header.size())) {
            return "its chunk at byte " + std::to_string(at) + " cannot be read";
        }
        const uint32_t size = Little32(header.data() + 4);
        if (std::string(header.begin(), header.begin() + 4) == "data") {
            if (size == 0 || size == 0xFFFFFFFFu) {
                return {};
            }
            const uint64_t held = fileSize - (at + 8);
            if (held < size) {
                return "its audio data stops after " + std::to_string(held) + " of the " +
                       std::to_string(size) + " bytes its header declares";
            }
            return {};
        }
        at += 8 + size + (size & 1u);
    }
    return "it ends before its audio data";
}

// An Ogg file is a chain of pages, each saying how long it is; every logical stream begins
// with a page marked as its first and ends with one marked as its last.
std::string OggWhyIncomplete(std::ifstream& file, uint64_t fileSize) {
    std::set<uint32_t> open;
    uint64_t at = 0;
    while (at < fileSize) {
        std::array<unsigned char, 27> header{};
        file.seekg(static_cast<std::streamoff>(at));
        if (at + header.size() > fileSize ||
            !file.read(reinterpret_cast<char*>(header.data()), header.size())) {
            return "its last page is cut off";
        }
        if (std::string(header.begin(), header.begin() + 4) != "OggS") {
            return "it holds something other than a page at byte " + std::to_string(at);
        }
        const unsigned char type = header[5];
        const uint32_t serial = Little32(header.data() + 14);
        const unsigned segments = header[26];
        std::array<unsigned char, 255> lacing{};
        if (at + header.size() + segments > fileSize ||
            !file.read(reinterpret_cast<char*>(lacing.data()), segments)) {
            return "its last page is cut off";
        }
        uint64_t body = 0;
        for (unsigned segment = 0; segment < segments; ++segment) {
            body += lacing[segment];
        }
        at += header.size() + segments + body;
        if (at > fileSize) {
            return "its last page is cut off";
        }
        if ((type & 0x02) != 0) {
            open.insert(serial);
        }
        if ((type & 0x04) != 0) {
            open.erase(serial);
        }
    }
    return open.empty() ? std::string() : "it stops before the last page of its audio";
}

} // namespace

std::string WhyIncomplete(const std::string& path, const std::string& container) {
    if (container != "wav" && container != "ogg") {
        return {};
    }
    std::ifstream file(TextCodec::ToUtf8(path), std::ios::binary);
    if (!file) {
        return "it cannot be read again";
    }
    file.seekg(0, std::ios::end);
    const auto end = file.tellg();
    if (end < 0) {
        return "it cannot be read again";
    }
    file.seekg(0);
    const auto fileSize = static_cast<uint64_t>(end);
    return container == "wav" ? WavWhyIncomplete(file, fileSize) : OggWhyIncomplete(file, fileSize);
}

} // namespace AudioContainerCheck

// The audio file types the media library imports, told by the file's extension.
#pragma once

#include <cstdint>
#include <string>

namespace MultimediaAPI {

// The type codes GetAudioFileType gives.
constexpr int32_t kOtherFile = 1; // also a transport (zip) file
constexpr int32_t kWavFile = 2;
constexpr int32_t kMp3File = 4;
constexpr int32_t kOggFile = 8;
constexpr int32_t kWmaFile = 16;
constexpr int32_t kMp2File = 32;
constexpr int32_t kMP4FamilyFile = 0x8000;

// True when the extension (any letter case) is one of the MPEG-4 family's: 3g2, 3gp, 3gp2,
// 3gpp, aac, adts, m4a, m4v, mp4, sami, smi.
bool IsMP4FamilyFile(const std::string& path);
// The type code of the file's extension, compared in lower case: wav 2, mp3 4, ogg 8, wma 16,
// mp2 32, the MPEG-4 family 32768; 1 for anything else, a zip file and no extension included.
int32_t GetAudioFileType(const std::string& path);

} // namespace MultimediaAPI

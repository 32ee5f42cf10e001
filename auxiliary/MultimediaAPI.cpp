// The audio file types the media library imports, told by the file's extension.
#include "auxiliary/MultimediaAPI.h"

#include "foundation/twGeneral.h"
#include "platform/FileHelper.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace MultimediaAPI {
namespace {

// Lower case makes "SONG.MP3" and "song.mp3" the same type for both functions below.
std::string LowerExtension(const std::string& path) {
    return twGeneral::LowerCase(FileHelper::FileExtension(path));
}

} // namespace

bool IsMP4FamilyFile(const std::string& path) {
    // Entries must be in lower case and without a dot, as they are compared with the result of
    // LowerExtension.
    static constexpr std::array<std::string_view, 11> kFamily = {"3g2", "3gp", "3gp2", "3gpp", "aac", "adts",
                                                                 "m4a", "m4v", "mp4",  "sami", "smi"};
    const std::string extension = LowerExtension(path);
    return std::find(kFamily.begin(), kFamily.end(), extension) != kFamily.end();
}

// Goes by the name alone and opens nothing, so it also works for the name of an entry still inside
// a zip archive. ImportTransportFile counts everything but kOtherFile as audio.
int32_t GetAudioFileType(const std::string& path) {
    const std::string extension = LowerExtension(path);
    if (extension == "wma") {
        return kWmaFile;
    }
    if (extension == "wav") {
        return kWavFile;
    }
    if (extension == "ogg") {
        return kOggFile;
    }
    if (extension == "mp2") {
        return kMp2File;
    }
    if (extension == "mp3") {
        return kMp3File;
    }
    // None of the extensions tested above belongs to this family, so asking last changes no
    // result.
    if (IsMP4FamilyFile(path)) {
        return kMP4FamilyFile;
    }
    return kOtherFile;
}

} // namespace MultimediaAPI

// The files of a station's data root.
#include "demo/StationFiles.h"

#include "platform/DateTimeHelper.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"

#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <random>

namespace StationFiles {

namespace {

// Produces the pieces of a station's data root: settings as INI text, generated carts as sound
// files, and log file names. The functions that compose INI text or a name only return strings and
// touch no disk; WriteText stores such a string, while WriteAudio computes its samples and writes
// them itself. Both writers create the target folder first and report failure through their result
// and the error text.
constexpr int32_t kSampleRate = 48000;
constexpr double kPi = 3.14159265358979323846;

// Pads with a zero on the left, so 7 gives "07"; a value of three digits would keep them all,
// which is why LogName reduces the year first.
std::string TwoDigits(int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", static_cast<int>(value));
    return text;
}

} // namespace

bool WriteText(const std::string& path, const std::string& text, std::string& error) {
    std::string reason;
    // The folder must exist before the file is written; when creating it fails, the write is not
    // attempted and the message carries no reason.
    if (!FileHelper::CreateFolderPath(FileHelper::FolderOf(path)) ||
        !FileHelper::WriteWholeFile(path, text, &reason)) {
        error = "cannot write " + path + (reason.empty() ? std::string() : ": " + reason);
        return false;
    }
    return true;
}

bool WriteAudio(const std::string& path, double seconds, Sound sound, double frequency, std::string& error) {
    if (!FileHelper::CreateFolderPath(FileHelper::FolderOf(path))) {
        error = "cannot create the folder of " + path;
        return false;
    }
    SF_INFO info{};
    info.samplerate = kSampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        // No handle exists after a failed open, so the null argument asks libsndfile for the error
        // of that open.
        error = "cannot create " + path + ": " + sf_strerror(nullptr);
        return false;
    }
    // Rounds to the nearest whole frame: 2.5 seconds give 120000 frames.
    const sf_count_t frames = static_cast<sf_count_t>(std::llround(seconds * kSampleRate));
    // The fill value is the whole signal of Sound::Level, whose case below changes nothing.
    std::vector<short> samples(static_cast<std::size_t>(frames), 1000);
    // A fixed seed: the same demo sounds the same every time it is built.
    std::mt19937 random(static_cast<uint32_t>(frequency) + 7);
    std::uniform_int_distribution<int> noise(-6000, 6000);
    for (sf_count_t i = 0; i < frames; ++i) {
        short& sample = samples[static_cast<std::size_t>(i)];
        switch (sound) {
        case Sound::Tone:
            sample = static_cast<short>(
                8000.0 * std::sin(2.0 * kPi * frequency * static_cast<double>(i) / kSampleRate));
            break;
        case Sound::Noise:
            sample = static_cast<short>(noise(random));
            break;
        case Sound::Level:
            break;
        }
    }
    const bool written = sf_writef_short(file, samples.data(), frames) == frames;
    // Closes the file before the result is looked at, so that a short write releases the handle
    // too.
    sf_close(file);
    if (!written) {
        error = "cannot write " + path;
    }
    return written;
}

// A marker line of 3 adds "31=3,1" and "42=3,0"; with 0 or less the section is left out.
std::string CartSidecar(const std::string& title, int16_t markerLine) {
    std::string ini = "[Item]\r\nTitle=" + title + "\r\n";
    if (markerLine > 0) {
        ini += "[Markers]\r\n31=" + GeneralHelper::LongToText(markerLine) + ",1\r\n42=" + GeneralHelper::LongToText(markerLine) + ",0\r\n";
    }
    return ini;
}

std::string CartGroupsFile(const std::vector<std::string>& names) {
    std::string groups = "[General]\r\n";
    for (std::size_t g = 0; g < names.size(); ++g) {
        groups += "[CartGroup" + GeneralHelper::LongToText(static_cast<int32_t>(g + 1)) + "]\r\nName=" + names[g] +
                  "\r\nMute=0\r\nRequiredLengthms=0\r\nSelectionMode=0\r\n";
    }
    return groups;
}

std::string SplitSettingsFile(const std::string& splitName, const std::string& sourceFolder,
                              const std::string& workingFolder) {
    // The prefix, date format and extension given here have to agree with the names LogName
    // builds.
    return "[General]\r\nSplitName=" + splitName + "\r\n[LogFiles]\r\nSourceDirectory=" + sourceFolder +
           "\r\nDestinationDirectory=" + workingFolder +
           "\r\nExtension=log\r\nReconcileExtension=rec\r\nDateFormat=yymmdd\r\nPrefix=AD\r\n";
}

std::string SplitCartGroupsFile(const std::vector<std::vector<std::string>>& groups) {
    std::string text = "[General]\r\nReloadNeeded=0\r\n";
    for (std::size_t g = 0; g < groups.size(); ++g) {
        // A skipped group still uses up its number: with the second of three groups empty, the
        // sections are CartGroup1 and CartGroup3.
        if (groups[g].empty()) {
            continue;
        }
        text += "[CartGroup" + GeneralHelper::LongToText(static_cast<int32_t>(g + 1)) + "]\r\n";
        for (std::size_t k = 0; k < groups[g].size(); ++k) {
            text += "HDReference" + GeneralHelper::LongToText(static_cast<int32_t>(k + 1)) + "=" + groups[g][k] + "\r\n";
        }
    }
    return text;
}

std::string LogName(int32_t day, const std::string& extension) {
    int32_t year = 0, month = 0, dayOfMonth = 0;
    DateTimeHelper::YMDFromDay(day, year, month, dayOfMonth);
    // 7 March 2024 with the extension "log" gives "AD240307.log".
    return "AD" + TwoDigits(year % 100) + TwoDigits(month) + TwoDigits(dayOfMonth) + "." + extension;
}

} // namespace StationFiles

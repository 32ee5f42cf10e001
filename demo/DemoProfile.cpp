// The demo station's files.
#include "demo/DemoProfile.h"

#include "demo/StationFiles.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"
#include "playout/ProfileLibrary.h"
#include "split/AdvertLog_FN.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace DemoProfile {

namespace {

constexpr int32_t kDaySeconds = 86400;
constexpr int16_t kMarkerLine = 10;
constexpr int32_t kFirstCart = 3001;

std::string CartReference(int32_t index) {
    return GeneralHelper::LongToText(kFirstCart + index);
}

// Cart k (0-based): lengths spread over 5..30 s, a tone of its own pitch or noise.
int32_t CartSeconds(int32_t index) {
    return 5 + (index * 7) % 26;
}

std::string CartTitle(int32_t index) {
    return (index % 4 == 3 ? "Noise advert " : "Tone advert ") + CartReference(index);
}

std::string Root() {
    return FileHelper::DataRoot();
}

// Two or three carts for break number n of the day (counted from midnight), different in
// each split.
std::vector<int32_t> BreakCarts(int16_t split, int32_t n) {
    std::vector<int32_t> carts;
    const int32_t count = 2 + (n + split) % 2;
    for (int32_t k = 0; k < count; ++k) {
        // The last three carts belong to the split groups.
        carts.push_back((n * 5 + split * 3 + k * 7) % (kCarts - kGroups));
    }
    return carts;
}

// The split's log of a day: a break every three minutes from midnight on, on the grid through
// firstSecond; the break at stretchedSecond (-1: none) is stretched.
std::string SplitLog(int16_t split, int32_t firstSecond, int32_t stretchedSecond) {
    std::string text;
    for (int32_t second = firstSecond % kBreakSpacingSeconds; second < kDaySeconds;
         second += kBreakSpacingSeconds) {
        if (!text.empty()) {
            text += "\r\n";
        }
        const int32_t n = second / kBreakSpacingSeconds;
        int32_t length = 0;
        int32_t line = 0;
        for (int32_t cart : BreakCarts(split, n)) {
            length += CartSeconds(cart);
            const std::string reference = CartReference(cart);
            text +=
                AdvertLog_FN::MakeLogLineAtTime(static_cast<float>(second), "", reference, CartTitle(cart),
                                                "D" + GeneralHelper::LongToText(split) + "-" + GeneralHelper::LongToText(n) + "-" + GeneralHelper::LongToText(++line),
                                                static_cast<float>(CartSeconds(cart)), false, "", 0) +
                "\r\n";
        }
        if (second == stretchedSecond) {
            // One second longer than recorded: well within the 10 % the stretch may take.
            text += AdvertLog_FN::MakeLogLineAtTime(static_cast<float>(second), "", "TSTRETCH", "Stretch", "",
                                                    static_cast<float>(length + 1), false, "", 0) +
                    "\r\n";
        }
    }
    return text;
}

} // namespace

std::string SourceFolder(int16_t split) {
    return Root() + "/Demo/src" + GeneralHelper::LongToText(split);
}

std::string ReconcileFile(int16_t split, int32_t day) {
    return SourceFolder(split) + "/" + StationFiles::LogName(day, "rec");
}

bool Build(const Options& options, Station& station, std::string& error) {
    const int16_t splits = options.Splits < 1 || options.Splits > 12 ? kSplits : options.Splits;
    const std::string profileFolder = FileHelper::JoinPath(ProfileLibrary::ProfilesFolder(), kProfileName);
    station.ToolDataFolder = FileHelper::JoinPath(profileFolder, kToolFolderName);
    station.MediaFolder = FileHelper::JoinPath(
        FileHelper::SpecialFolder(35), std::string("Tarnwell/Playout/Databases/") + kDatabaseName + "/Media");
    station.Breaks.clear();

    for (int32_t k = 0; k < kCarts; ++k) {
        const std::string path = station.MediaFolder + "/" + CartReference(k);
        const StationFiles::Sound sound = k % 4 == 3 ? StationFiles::Sound::Noise : StationFiles::Sound::Tone;
        if (!StationFiles::WriteAudio(path + ".wav", CartSeconds(k), sound, 220.0 + 55.0 * k, error) ||
            !StationFiles::WriteText(path + ".ini",
                                     StationFiles::CartSidecar(CartTitle(k), k % 5 == 4 ? kMarkerLine : 0),
                                     error)) {
            return false;
        }
    }

    const std::string settings =
        "[General]\r\nLumora5Database=" + std::string(kDatabaseName) + "\r\nNumberSplits=" + GeneralHelper::LongToText(splits) +
        "\r\nAutoPlayLogItems=1\r\nTimeStretchLogItems=1\r\nTimeStretchMaxPercentage=10\r\n"
        "DisplayCartGroupsAtStartup=1\r\n"
        "[Network]\r\nMasterMode=0\r\nAllowSlaveConnections=1\r\nSlaveConnectionPort=" +
        GeneralHelper::LongToText(options.SlavePort) + "\r\n";
    if (!StationFiles::WriteText(station.ToolDataFolder + "/Settings.ini", settings, error) ||
        !StationFiles::WriteText(station.ToolDataFolder + "/CartGroups.ini",
                                 StationFiles::CartGroupsFile({"Jingles", "Promos", "Idents"}), error)) {
        return false;
    }

    const int32_t today = options.Now.Day;
    const int32_t first = static_cast<int32_t>(options.Now.Seconds + 0.999f) + options.FirstBreakSeconds;
    for (int16_t split = 1; split <= splits; ++split) {
        const std::string number = GeneralHelper::LongToText(split);
        const std::string source = SourceFolder(split);
        const std::string working = Root() + "/Demo/work" + number;
        if (!FileHelper::CreateFolderPath(working)) {
            error = "cannot create " + working;
            return false;
        }
        std::vector<std::vector<std::string>> groups;
        for (int16_t group = 0; group < kGroups; ++group) {
            // Every split rotates through the group's cart and the one after it.
            groups.push_back({CartReference(kCarts - kGroups + group),
                              CartReference(kCarts - kGroups + (group + split) % kGroups)});
        }
        // A first break past midnight is tomorrow's first.
        const bool todayHasBreaks = first < kDaySeconds;
        if (!StationFiles::WriteText(station.ToolDataFolder + "/Split" + number + ".ini",
                                     StationFiles::SplitSettingsFile("Demo split " + number, source, working),
                                     error) ||
            !StationFiles::WriteText(station.ToolDataFolder + "/SplitCartGroups" + number + ".ini",
                                     StationFiles::SplitCartGroupsFile(groups), error) ||
            !StationFiles::WriteText(
                source + "/" + StationFiles::LogName(today, "log"),
                SplitLog(split, first, split == kStretchSplit && todayHasBreaks ? first : -1), error) ||
            !StationFiles::WriteText(
                source + "/" + StationFiles::LogName(today + 1, "log"),
                SplitLog(split, first, split == kStretchSplit && !todayHasBreaks ? first - kDaySeconds : -1),
                error)) {
            return false;
        }
        // The working copies of an earlier build would hide the new logs.
        std::error_code ignored;
        std::filesystem::remove(working + "/" + StationFiles::LogName(today, "log"), ignored);
        std::filesystem::remove(working + "/" + StationFiles::LogName(today + 1, "log"), ignored);
    }
    station.FirstBreak = first < kDaySeconds ? SDate{today, static_cast<float>(first)}
                                             : SDate{today + 1, static_cast<float>(first - kDaySeconds)};
    for (int32_t second = first % kBreakSpacingSeconds; second < kDaySeconds;
         second += kBreakSpacingSeconds) {
        station.Breaks.push_back(SDate{today, static_cast<float>(second)});
    }
    return true;
}

} // namespace DemoProfile

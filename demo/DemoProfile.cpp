// The demo station's files.
#include "demo/DemoProfile.h"

#include "demo/StationFiles.h"
#include "platform/DateTimeHelper.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/IniRegistryHelper.h"
#include "playout/ProfileLibrary.h"
#include "split/AdvertLog_FN.h"

#include <algorithm>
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

// Cart k (0-based): lengths spread over 5..30 s (short carts 2..4 s), a tone of its own pitch
// or noise.
int32_t CartSeconds(const Options& options, int32_t index) {
    return options.ShortCarts ? 2 + (index * 7) % 3 : 5 + (index * 7) % 26;
}

std::string CartTitle(int32_t index) {
    return (index % 4 == 3 ? "Noise advert " : "Tone advert ") + CartReference(index);
}

std::string Root() {
    return FileHelper::DataRoot();
}

// Two or three carts for break number n of the day (counted from midnight), different in
// each split.
std::vector<int32_t> SplitCarts(int16_t split, int32_t n) {
    std::vector<int32_t> carts;
    const int32_t count = 2 + (n + split) % 2;
    for (int32_t k = 0; k < count; ++k) {
        // The last three carts belong to the split groups.
        carts.push_back((n * 5 + split * 3 + k * 7) % (kCarts - kGroups));
    }
    return carts;
}

// The carts of split's break n; with EqualLengths, other carts of the same total as split 1's.
std::vector<int32_t> BreakCarts(const Options& options, int16_t split, int32_t n) {
    std::vector<int32_t> carts = SplitCarts(split, n);
    if (!options.EqualLengths || split == 1) {
        return carts;
    }
    const std::vector<int32_t> first = SplitCarts(1, n);
    int32_t total = 0;
    for (int32_t cart : first) {
        total += CartSeconds(options, cart);
    }
    constexpr int32_t kAdverts = kCarts - kGroups;
    // Two or three different carts of that total, the search starting at a place of the split's
    // own so that the splits' breaks differ; split 1's carts in another order where none fit.
    carts = {first.rbegin(), first.rend()};
    std::vector<int32_t> firstSet = first;
    std::sort(firstSet.begin(), firstSet.end());
    const auto other = [&firstSet](std::vector<int32_t> candidate) {
        std::sort(candidate.begin(), candidate.end());
        return candidate != firstSet;
    };
    bool found = false;
    const int32_t start = (n * 5 + split * 3) % kAdverts;
    for (int32_t i = 0; i < kAdverts && !found; ++i) {
        const int32_t a = (start + i) % kAdverts;
        for (int32_t b = 0; b < kAdverts && !found; ++b) {
            if (b == a) {
                continue;
            }
            const int32_t pair = CartSeconds(options, a) + CartSeconds(options, b);
            if (pair == total && other({a, b})) {
                carts = {a, b};
                found = true;
            }
            for (int32_t c = b + 1; c < kAdverts && !found; ++c) {
                if (c != a && pair + CartSeconds(options, c) == total && other({a, b, c})) {
                    carts = {a, b, c};
                    found = true;
                }
            }
        }
    }
    if (split == 2 && n % 10 == 5) {
        carts.push_back((n + 1) % kAdverts);
    }
    return carts;
}

// The scheduler's reference of the line-th cart of break n.
std::string SchedulerRef(int16_t split, int32_t n, int32_t line) {
    return "D" + GeneralHelper::LongToText(split) + "-" + GeneralHelper::LongToText(n) + "-" +
           GeneralHelper::LongToText(line);
}

int32_t Spacing(const Options& options) {
    return options.BreakSpacingSeconds > 0 ? options.BreakSpacingSeconds : kBreakSpacingSeconds;
}

// The seconds after midnight of the breaks of a day's log: every BreakSpacingSeconds on the
// grid through firstSecond, or BreakCount of them from fromSecond on.
std::vector<int32_t> BreakSeconds(const Options& options, int32_t firstSecond, int32_t fromSecond) {
    const int32_t spacing = Spacing(options);
    std::vector<int32_t> seconds;
    int32_t second = options.BreakCount > 0 ? fromSecond : firstSecond % spacing;
    for (; second < kDaySeconds; second += spacing) {
        if (options.BreakCount > 0 && static_cast<int32_t>(seconds.size()) >= options.BreakCount) {
            break;
        }
        seconds.push_back(second);
    }
    return seconds;
}

// The split's break at that second, planned: its carts and the length it plays for; the
// break at stretchedSecond (-1: none) is stretched.
PlannedBreak PlanBreak(const Options& options, int16_t split, int32_t day, int32_t second,
                       int32_t stretchedSecond) {
    PlannedBreak planned;
    planned.At = SDate{day, static_cast<float>(second)};
    const int32_t n = second / Spacing(options);
    for (int32_t cart : BreakCarts(options, split, n)) {
        planned.Seconds += CartSeconds(options, cart);
        planned.Carts.push_back(CartReference(cart));
        planned.SchedulerRefs.push_back(SchedulerRef(split, n, static_cast<int32_t>(planned.Carts.size())));
    }
    if (second == stretchedSecond || options.StretchEveryBreak) {
        planned.Seconds += options.StretchSeconds;
    }
    return planned;
}

// The split's log of a day: the breaks at the seconds given; the break at stretchedSecond
// (-1: none) is stretched.
std::string SplitLog(const Options& options, int16_t split, const std::vector<int32_t>& seconds,
                     int32_t stretchedSecond) {
    std::string text;
    for (int32_t second : seconds) {
        if (!text.empty()) {
            text += "\r\n";
        }
        const int32_t n = second / Spacing(options);
        int32_t length = 0;
        int32_t line = 0;
        for (int32_t cart : BreakCarts(options, split, n)) {
            length += CartSeconds(options, cart);
            const std::string reference = CartReference(cart);
            text += AdvertLog_FN::MakeLogLineAtTime(static_cast<float>(second), "", reference,
                                                    CartTitle(cart), SchedulerRef(split, n, ++line),
                                                    static_cast<float>(CartSeconds(options, cart)), false, "",
                                                    0) +
                    "\r\n";
        }
        if (second == stretchedSecond || options.StretchEveryBreak) {
            // Longer than recorded, within the 10 % the stretch may take.
            text += AdvertLog_FN::MakeLogLineAtTime(static_cast<float>(second), "", "TSTRETCH", "Stretch", "",
                                                    static_cast<float>(length + options.StretchSeconds),
                                                    false, "", 0) +
                    "\r\n";
        }
    }
    return text;
}

std::string TwoDigitText(int32_t value) {
    return (value < 10 ? "0" : "") + GeneralHelper::LongToText(value);
}

// "yyyy-mm-dd-hhmmss" of a local date-time.
std::string Stamp(const SDate& at) {
    int32_t year = 0, month = 0, day = 0;
    DateTimeHelper::YMDFromDay(at.Day, year, month, day);
    const auto seconds = static_cast<int32_t>(at.Seconds);
    return GeneralHelper::LongToText(year) + "-" + TwoDigitText(month) + "-" + TwoDigitText(day) + "-" +
           TwoDigitText(seconds / 3600) + TwoDigitText(seconds / 60 % 60) + TwoDigitText(seconds % 60);
}

// A split's log folder of the demo: "src" or "work" and the split's number.
bool IsSplitFolder(const std::string& name) {
    for (const std::string prefix : {"src", "work"}) {
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
            std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                        [](char c) { return c >= '0' && c <= '9'; })) {
            return true;
        }
    }
    return false;
}

} // namespace

bool MoveEarlierDay(const SDate& now, std::string& movedTo, std::string& error) {
    movedTo.clear();
    namespace fs = std::filesystem;
    // Each file to move, with its place in the folder it moves to.
    std::vector<std::pair<fs::path, fs::path>> files;
    std::error_code failed;
    const fs::path demo = fs::path(Root()) / "Demo";
    if (fs::is_directory(demo, failed)) {
        for (const fs::directory_entry& folder : fs::directory_iterator(demo, failed)) {
            const std::string name = folder.path().filename().string();
            if (!folder.is_directory() || !IsSplitFolder(name)) {
                continue;
            }
            for (const fs::directory_entry& file : fs::directory_iterator(folder.path(), failed)) {
                if (file.is_regular_file()) {
                    files.emplace_back(file.path(), fs::path(name) / file.path().filename());
                }
            }
        }
    }
    const fs::path playLogs = fs::path(FileHelper::SpecialFolder(35)) / "Tarnwell/Playout/Logs";
    if (fs::is_directory(playLogs, failed)) {
        for (const fs::directory_entry& file : fs::directory_iterator(playLogs, failed)) {
            if (file.is_regular_file() && file.path().filename().string().rfind("PlayLog-", 0) == 0) {
                files.emplace_back(file.path(), fs::path("PlayLogs") / file.path().filename());
            }
        }
    }
    // What the splits noted of the breaks they aired: a new day's breaks at the same times
    // would be taken for aired.
    const fs::path aired = fs::path(FileHelper::JoinPath(ProfileLibrary::ProfilesFolder(), kProfileName)) /
                           kToolFolderName / "AiredBreaks";
    if (fs::is_directory(aired, failed)) {
        for (const fs::directory_entry& file : fs::directory_iterator(aired, failed)) {
            if (file.is_regular_file()) {
                files.emplace_back(file.path(), fs::path("AiredBreaks") / file.path().filename());
            }
        }
    }
    // The demo's own source logs alone are no day of the program's: a new build rewrites them.
    const bool played = std::any_of(files.begin(), files.end(), [](const auto& file) {
        const std::string folder = file.second.parent_path().string();
        return folder.rfind("src", 0) != 0 || file.second.extension() != ".log";
    });
    if (!played) {
        return true;
    }
    std::sort(files.begin(), files.end());

    // Two builds within a second get folders of their own.
    fs::path folder = demo / "old" / Stamp(now);
    for (int32_t k = 2; fs::exists(folder, failed); ++k) {
        folder = demo / "old" / (Stamp(now) + "-" + GeneralHelper::LongToText(k));
    }
    movedTo = folder.string();
    for (const auto& [from, place] : files) {
        const fs::path to = folder / place;
        fs::create_directories(to.parent_path(), failed);
        fs::rename(from, to, failed);
        if (failed) {
            error = "cannot move " + from.string() + " to " + to.string() + ": " + failed.message();
            return false;
        }
    }
    return true;
}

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
    station.NextDayBreaks.clear();
    station.SplitBreaks.assign(static_cast<std::size_t>(splits), {});
    station.NextDaySplitBreaks.assign(static_cast<std::size_t>(splits), {});

    for (int32_t k = 0; k < kCarts; ++k) {
        const std::string path = station.MediaFolder + "/" + CartReference(k);
        const StationFiles::Sound sound = k % 4 == 3 ? StationFiles::Sound::Noise : StationFiles::Sound::Tone;
        if (!StationFiles::WriteAudio(path + ".wav", CartSeconds(options, k), sound, 220.0 + 55.0 * k,
                                      error) ||
            !StationFiles::WriteText(path + ".ini",
                                     StationFiles::CartSidecar(CartTitle(k), k % 5 == 4 ? kMarkerLine : 0),
                                     error)) {
            return false;
        }
    }

    const std::string settings =
        "[General]\r\nLumora5Database=" + std::string(kDatabaseName) +
        "\r\nNumberSplits=" + GeneralHelper::LongToText(splits) +
        "\r\nAutoPlayLogItems=1\r\nTimeStretchLogItems=1\r\nTimeStretchMaxPercentage=10\r\n"
        "DisplayCartGroupsAtStartup=1\r\n"
        // Play pressed while a break plays is ignored; with this off it would dump the break
        // and play the one named from its start, also the break on air.
        "IgnorePlayLogIfAlreadyPlaying=1\r\n"
        "[Network]\r\nMasterMode=0\r\nAllowSlaveConnections=1\r\nSlaveConnectionPort=" +
        GeneralHelper::LongToText(options.SlavePort) + "\r\n";
    if (!StationFiles::WriteText(station.ToolDataFolder + "/Settings.ini", settings, error) ||
        !StationFiles::WriteText(station.ToolDataFolder + "/CartGroups.ini",
                                 StationFiles::CartGroupsFile({"Jingles", "Promos", "Idents"}), error)) {
        return false;
    }

    // A simulated eight-in, eight-out card as the profile's first hardware card (an Advantech
    // card through the legacy driver, device 1), so that the hardware windows have lines to show.
    const std::string card =
        std::string("SOFTWARE\\Tarnwell\\Hardware\\Profiles\\") + kProfileName + "\\Card1";
    using IniRegistryHelper::Hive;
    if (!StationFiles::WriteText(FileHelper::SpecialFolder(35) + "/SimulatedCards.ini",
                                 "[Device1]\r\nDescription=Demo simulated card\r\nInputChannels=8\r\n"
                                 "OutputChannels=8\r\n",
                                 error) ||
        !IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, card, "Type", 4) ||
        !IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, card, "Reference", 1)) {
        error = error.empty() ? "cannot write the demo's hardware card" : error;
        return false;
    }

    const int32_t today = options.Now.Day;
    const int32_t first = static_cast<int32_t>(options.Now.Seconds + 0.999f) + options.FirstBreakSeconds;
    // A first break past midnight is tomorrow's first.
    const bool todayHasBreaks = first < kDaySeconds;
    std::vector<int32_t> todaysSeconds = BreakSeconds(options, first, first);
    if (options.DayFromFirstBreak) {
        std::erase_if(todaysSeconds, [first](int32_t second) { return second < first; });
    }
    const std::vector<int32_t> tomorrowsSeconds =
        BreakSeconds(options, first, todayHasBreaks ? 0 : first - kDaySeconds);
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
        const int32_t stretchedToday = split == kStretchSplit && todayHasBreaks ? first : -1;
        if (!StationFiles::WriteText(station.ToolDataFolder + "/Split" + number + ".ini",
                                     StationFiles::SplitSettingsFile("Demo split " + number, source, working),
                                     error) ||
            !StationFiles::WriteText(station.ToolDataFolder + "/SplitCartGroups" + number + ".ini",
                                     StationFiles::SplitCartGroupsFile(groups), error) ||
            !StationFiles::WriteText(source + "/" + StationFiles::LogName(today, "log"),
                                     SplitLog(options, split, todaysSeconds, stretchedToday), error) ||
            !StationFiles::WriteText(
                source + "/" + StationFiles::LogName(today + 1, "log"),
                SplitLog(options, split, tomorrowsSeconds,
                         split == kStretchSplit && !todayHasBreaks ? first - kDaySeconds : -1),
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
    for (int32_t second : todaysSeconds) {
        station.Breaks.push_back(SDate{today, static_cast<float>(second)});
    }
    for (int32_t second : tomorrowsSeconds) {
        station.NextDayBreaks.push_back(SDate{today + 1, static_cast<float>(second)});
    }
    for (int16_t split = 1; split <= splits; ++split) {
        const int32_t stretched = split == kStretchSplit && todayHasBreaks ? first : -1;
        for (int32_t second : todaysSeconds) {
            station.SplitBreaks[static_cast<std::size_t>(split - 1)].push_back(
                PlanBreak(options, split, today, second, stretched));
        }
        const int32_t stretchedTomorrow =
            split == kStretchSplit && !todayHasBreaks ? first - kDaySeconds : -1;
        for (int32_t second : tomorrowsSeconds) {
            station.NextDaySplitBreaks[static_cast<std::size_t>(split - 1)].push_back(
                PlanBreak(options, split, today + 1, second, stretchedTomorrow));
        }
    }
    return true;
}

} // namespace DemoProfile

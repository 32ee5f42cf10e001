// What the end-to-end tests read back from the program: protocol lines, files, and the
// stretches of sound in a WAV recording.
#pragma once

#include "demo/DemoProfile.h"
#include "platform/DateTimeHelper.h"
#include "support/ProcessorWaits.h"

#include <QFile>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace EndToEnd {

// How far a recording may place a play from where its command's send time puts it: the
// program takes the command up from its event loop, besides any time a busy machine kept it
// waiting for a processor.
constexpr double kPlaceTolerance = 0.75;

// Whether a recording places a play where its command put it: the run's distance from the first
// play's run is the distance of their commands (sent at those moments of the steady clock), give
// or take how late the program may have acted on either (kPlaceTolerance and the time it then
// waited for a processor).
inline bool PlacedAsCommanded(const ProcessorWaits& waits, double firstSent, double sent, double firstRun,
                              double run) {
    const double offset = (run - firstRun) - (sent - firstSent);
    return offset >= -waits.AllowedDelay(firstSent, kPlaceTolerance) &&
           offset <= waits.AllowedDelay(sent, kPlaceTolerance);
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\r' || c == '\n') {
            if (!line.empty()) {
                lines.push_back(line);
            }
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

inline bool StartsWith(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

inline int Occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

inline std::string ReadWhole(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll().toStdString();
}

// The reconcile lines (fields separated by "|", the sixth the scheduler's reference, padded
// with blanks) that give the scheduler's reference.
inline int ReconcileLines(const std::string& reconcile, const std::string& schedulerRef) {
    int count = 0;
    for (const std::string& line : Lines(reconcile)) {
        std::size_t start = 0;
        for (int field = 0; field < 5 && start != std::string::npos; ++field) {
            start = line.find('|', start);
            start = start == std::string::npos ? start : start + 1;
        }
        if (start == std::string::npos) {
            continue;
        }
        const std::size_t end = line.find('|', start);
        std::string field = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
        field.erase(field.find_last_not_of(' ') + 1);
        count += field == schedulerRef ? 1 : 0;
    }
    return count;
}

// The play log of the day (a day serial), below the data root.
// The application log's lines of every day so far below the data root, wherever the settings
// keep it.
inline std::vector<std::string> AppLogLines(const std::string& root) {
    std::vector<std::string> lines;
    std::error_code failed;
    for (std::filesystem::recursive_directory_iterator entry(root, failed), end; !failed && entry != end;
         entry.increment(failed)) {
        const std::string name = entry->path().filename().string();
        const std::string folder = entry->path().parent_path().filename().string();
        if (entry->is_regular_file() && name.size() > 15 && name.substr(name.size() - 4) == ".log" &&
            (folder == "ApplicationLogfiles" || folder == "Lumora Network v4")) {
            for (const std::string& line : Lines(ReadWhole(entry->path().string()))) {
                lines.push_back(line);
            }
        }
    }
    return lines;
}
inline std::vector<std::string> AppLogLinesWith(const std::string& root, const std::string& text) {
    std::vector<std::string> found;
    for (const std::string& line : AppLogLines(root)) {
        if (line.find(text) != std::string::npos) {
            found.push_back(line);
        }
    }
    return found;
}

inline std::string PlayLogPath(int32_t day) {
    int32_t year = 0, month = 0, dayOfMonth = 0;
    DateTimeHelper::YMDFromDay(day, year, month, dayOfMonth);
    char name[64];
    std::snprintf(name, sizeof name, "ProgramData/Tarnwell/Playout/Logs/PlayLog-%04d-%02d-%02d.tsv",
                  static_cast<int>(year), static_cast<int>(month), static_cast<int>(dayOfMonth));
    return name;
}

// The fields of every play-log record (tab-separated; the ninth the start time in seconds after
// local midnight, the fourteenth the description: the scheduler's reference).
inline std::vector<std::vector<std::string>> PlayLogRecordFields(const std::string& playLog) {
    std::vector<std::vector<std::string>> records;
    for (const std::string& line : Lines(playLog)) {
        if (StartsWith(line, "#")) {
            continue;
        }
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (std::size_t end = line.find('\t');; end = line.find('\t', start)) {
            fields.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos) {
                break;
            }
            start = end + 1;
        }
        if (fields.size() > 13) {
            records.push_back(fields);
        }
    }
    return records;
}

// Those of them that give the scheduler's reference, exactly.
inline std::vector<std::vector<std::string>> PlayLogRecordFields(const std::string& playLog,
                                                                 const std::string& schedulerRef) {
    std::vector<std::vector<std::string>> records = PlayLogRecordFields(playLog);
    records.erase(
        std::remove_if(records.begin(), records.end(),
                       [&](const std::vector<std::string>& fields) { return fields[13] != schedulerRef; }),
        records.end());
    return records;
}

inline int PlayLogRecords(const std::string& playLog, const std::string& schedulerRef) {
    return static_cast<int>(PlayLogRecordFields(playLog, schedulerRef).size());
}

// When the plays of the scheduler's reference started, in seconds after local midnight.
inline std::vector<double> PlayLogStarts(const std::string& playLog, const std::string& schedulerRef) {
    std::vector<double> starts;
    for (const std::vector<std::string>& fields : PlayLogRecordFields(playLog, schedulerRef)) {
        starts.push_back(std::atof(fields[8].c_str()));
    }
    return starts;
}

// When break n of the station fell due, in seconds after local midnight: at its time, or, where
// the break before it still played on some split then (it started late), as the last split
// ended it. The automation starts no break while any split still plays one.
inline double DueSeconds(const DemoProfile::Station& station, const std::string& playLog, std::size_t n) {
    double due = station.Breaks[n].Seconds;
    if (n == 0) {
        return due;
    }
    for (const std::vector<DemoProfile::PlannedBreak>& breaks : station.SplitBreaks) {
        const DemoProfile::PlannedBreak& before = breaks[n - 1];
        const std::vector<double> starts = PlayLogStarts(playLog, before.SchedulerRefs.front());
        if (!starts.empty()) {
            due = std::max(due, *std::min_element(starts.begin(), starts.end()) + before.Seconds);
        }
    }
    return due;
}

// On a station with a break every minute, the starts of the play records of each break of each
// split, by (split, minute after midnight), read from the scheduler's references
// "D<split>-<minute>-<line>".
inline std::map<std::pair<int, int>, std::vector<double>> MinuteBreakStarts(const std::string& playLog) {
    std::map<std::pair<int, int>, std::vector<double>> starts;
    for (const std::vector<std::string>& fields : PlayLogRecordFields(playLog)) {
        int split = 0;
        int minute = 0;
        int item = 0;
        if (std::sscanf(fields[13].c_str(), "D%d-%d-%d", &split, &minute, &item) == 3) {
            starts[{split, minute}].push_back(std::atof(fields[8].c_str()));
        }
    }
    return starts;
}

// A stretch of sound in a recording, in seconds from its start.
struct SoundRun {
    double Start = 0;
    double Seconds = 0;
};

// The stretches of a recording louder than -40 dBFS; quiet gaps shorter than 30 ms (a tone's
// zero crossing, a quiet moment of noise) do not end a stretch.
inline bool ReadRuns(const std::string& path, std::vector<SoundRun>& runs, int64_t& frames,
                     std::string& error) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        error = std::string("cannot open: ") + sf_strerror(nullptr);
        return false;
    }
    const double rate = info.samplerate;
    const int64_t maxGap = static_cast<int64_t>(0.03 * rate);
    std::vector<float> block(static_cast<std::size_t>(4096 * info.channels));
    frames = 0;
    int64_t runStart = -1;
    int64_t lastLoud = -1;
    sf_count_t got = 0;
    while ((got = sf_readf_float(file, block.data(), 4096)) > 0) {
        for (sf_count_t i = 0; i < got; ++i, ++frames) {
            float peak = 0;
            for (int c = 0; c < info.channels; ++c) {
                peak = std::max(peak, std::fabs(block[static_cast<std::size_t>(i * info.channels + c)]));
            }
            if (peak < 0.01f) {
                continue;
            }
            if (runStart >= 0 && frames - lastLoud > maxGap) {
                runs.push_back({runStart / rate, (lastLoud + 1 - runStart) / rate});
                runStart = -1;
            }
            if (runStart < 0) {
                runStart = frames;
            }
            lastLoud = frames;
        }
    }
    if (runStart >= 0) {
        runs.push_back({runStart / rate, (lastLoud + 1 - runStart) / rate});
    }
    const bool whole = frames == info.frames;
    sf_close(file);
    if (!whole) {
        error = "the header gives " + std::to_string(info.frames) + " frames, the file holds " +
                std::to_string(frames);
    }
    return whole;
}

inline std::string Describe(const std::vector<SoundRun>& runs) {
    std::string text;
    for (const SoundRun& run : runs) {
        text += " [" + std::to_string(run.Start) + " +" + std::to_string(run.Seconds) + "]";
    }
    return text;
}

} // namespace EndToEnd

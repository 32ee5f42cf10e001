// The demo station: a profile of four splits that the program can be started on at once and
// that shows it working: a media library of generated carts (tones and noise, some with
// markers), today's and tomorrow's logs for every split with a break every three minutes from
// midnight on, on a grid that puts one shortly after the station is built, one split with a stretched break,
// three split groups, and the slave port open for commands.
#pragma once

#include "platform/SDate.h"

#include <cstdint>
#include <string>
#include <vector>

namespace DemoProfile {

constexpr const char* kProfileName = "Demo";
constexpr const char* kDatabaseName = "Demo";
// The folder the program keeps its settings in, inside the profile's folder.
constexpr const char* kToolFolderName = "Lumora Network v4.5";
constexpr int16_t kSplits = 4;
constexpr int16_t kGroups = 3;
constexpr int16_t kCarts = 20;
constexpr int32_t kBreakSpacingSeconds = 180;
// The split whose first break is stretched by a second.
constexpr int16_t kStretchSplit = 2;

struct Options {
    // Local now; the first break stands FirstBreakSeconds after it.
    SDate Now{0, 0.0f};
    int32_t FirstBreakSeconds = 20;
    // The port slaves and commands connect to.
    int32_t SlavePort = 6931;
    // Another number of splits for tests (1..12).
    int16_t Splits = kSplits;
    // Seconds between two breaks of the grid.
    int32_t BreakSpacingSeconds = kBreakSpacingSeconds;
    // Above 0: today's log holds only that many breaks, from the first break on, and
    // tomorrow's as many from midnight on; a test station loads in a moment.
    int32_t BreakCount = 0;
    // Today's log starts at the first break: a station that comes into being with this build
    // (the demo) has no earlier breaks that the program would name as never aired. Test
    // stations that stand on a grid from midnight keep the earlier breaks.
    bool DayFromFirstBreak = false;
    // Carts of 2 to 4 seconds in place of 5 to 30, so that a break plays in seconds.
    bool ShortCarts = false;
    // How much longer than recorded the stretched break is asked to play: whole seconds, as a
    // log line gives lengths.
    int32_t StretchSeconds = 1;
    // Every break of every split stretched, not only the stretch split's first.
    bool StretchEveryBreak = false;
    // A break as long on every split as on split 1, made of other carts, so that the log shows
    // the current break green; every tenth break (the fifth, fifteenth, ...) is one cart
    // longer on split 2, so that its row shows red.
    bool EqualLengths = false;
};

// One break of a split's log as it is meant to play.
struct PlannedBreak {
    SDate At{0, 0.0f};
    // The length it plays for: the carts' lengths, or the stretched length.
    double Seconds = 0;
    // The carts' references and the scheduler's reference of each, in play order.
    std::vector<std::string> Carts;
    std::vector<std::string> SchedulerRefs;
};

// What was built, for whoever starts the program or checks on it.
struct Station {
    std::string ToolDataFolder;
    std::string MediaFolder;
    // The first break after the build.
    SDate FirstBreak{0, 0.0f};
    // The date-times of today's breaks (the same in every split), in order.
    std::vector<SDate> Breaks;
    // Today's breaks of split n at index n - 1, in order: the same times as Breaks.
    std::vector<std::vector<PlannedBreak>> SplitBreaks;
    // Tomorrow's, alike.
    std::vector<SDate> NextDayBreaks;
    std::vector<std::vector<PlannedBreak>> NextDaySplitBreaks;
};

// The folder the split's scheduler delivers its logs into, and its reconcile files go.
std::string SourceFolder(int16_t split);
// The reconcile file of the split for the day.
std::string ReconcileFile(int16_t split, int32_t day);

// Moves what an earlier run of the demo left of its day (every split's logs, working copies,
// reconcile and error files, the play log's files and the splits' note of what they aired)
// into a folder of its own, Demo/old/<yyyy-mm-dd-hhmmss of now>/ (src<n>/, work<n>/, PlayLogs/
// and AiredBreaks/ in it), so that a new
// build starts a fresh day beside them; nothing is deleted. MovedTo is that folder, empty
// when there was nothing to move: no file but the demo's own source logs, which a build
// rewrites. False, with the reason, when a file could not be moved (the
// files moved so far stay in the folder).
bool MoveEarlierDay(const SDate& now, std::string& movedTo, std::string& error);

// Writes the demo station below the data root ($LUMORA_HOME or its fallbacks, as the program
// finds it), replacing the demo files of an earlier build. False, with the reason, when a file
// could not be written.
bool Build(const Options& options, Station& station, std::string& error);

} // namespace DemoProfile

// The common tool module: the start-up and shut-down of the services the whole program
// shares, and the application log, a dated text log of selected events that goes into the
// support files users send.
#pragma once

#include "audio/AudioSettings.h"
#include "platform/SDate.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tools45_Common {

// Naming flags of the application log, combined by addition.
constexpr int32_t AppLogNumbered = 1;     // a fresh "-nnn" file for each opening
constexpr int32_t AppLogDaily = 2;        // the name follows the date of each entry
constexpr int32_t AppLogComputerName = 4; // "-" + the computer name in the name

// Sets the folder (created when missing) and the naming flags and works out the first
// file name. False, changing nothing, for an empty folder.
bool OpenAppLog(const std::string& folder, int32_t flags);
// Appends source + ":" + text (the text alone for an empty source) as one line, moving to
// the new day's file first with the daily flag, and mirrors it to the trace as "AppLog: ".
// Before the log is opened it shows a warning instead and writes nothing. A line from a peer
// names it (its "[...]" tag) and is counted in that peer's rate bound, others in the
// program's; a line past its bound is left out and False returned (True otherwise, the
// warning included), and when the second has
// ended one line source + ":N lines from <peer> not logged" says how many went. Lines are
// held briefly and appended in blocks beside the playout thread (BufferedLogWriter): the call
// never waits for the disk.
bool WriteAppLog(const std::string& source, const std::string& text, const std::string& peer = "");
// The log files that exist for each day from start to end (date values, taken as whole
// days), in date order. With numbered files each name holds "-???" in place of the number.
// Whoever reads them has the lines still held beside the playout thread written first.
std::vector<std::string> GetAppLogFiles(PlatformDate startDate, PlatformDate endDate);
// Works out the current file name (a new day or the next free number).
void NextAppLogFileName();

// The file now written; empty until the log is opened.
std::string AppLogFileName();
// The folder of the log files, as given to OpenAppLog.
std::string AppLogFolder();

// Back to a closed log with the counter at 0 (tests only).
void ResetForTests();

// ---- Tool start-up and shut-down ----
// The program-wide results (ProfileName, ToolDataFolder, PlayoutSystem, MediaDatabase,
// UserDirectory) are in FoundationGlobals.h; the start-up's own are here.

// Flags of InitialiseTool, combined by addition.
constexpr int32_t ToolOpenDirectory = 1; // open the users directory (the User Security step)
constexpr int32_t ToolLogOnUser = 2;     // log a user on ("/UserGuid=" or the directory's own); needs 1
constexpr int32_t ToolChooseProfile = 4; // "/Profile=", the forced profile or the chooser; else "Profile1"

// The chosen profile's folder in the profiles folder; empty before the start-up and for a
// profile name that is no plain folder name.
extern std::string ProfileFolder;
// The audio settings loaded with the profile's audio profile; null until created.
extern AudioSettingsPtr ToolAudioSettings;
// "/SILENT" was on the command line: no splash window.
extern bool SilentStart;

// Starts the services the whole program shares: trace level, stored command line (upper
// case plus one blank), single-instance test, profile, profile and tool data folders,
// audio settings, playout system with its media library and play-log file, and with the
// flags the users directory and a user log-on. The splash window (SplashServices) shows the
// steps unless showSplash is False or "/SILENT" is given. forcedProfile is used when no
// "/Profile=" is given; empty lets the user choose. False, after a trace line, when a step
// fails; what was created before stays set until TerminateTool.
bool InitialiseTool(const std::string& toolFolderName, int32_t flags, bool showSplash,
                    const std::string& forcedProfile);
// Releases what InitialiseTool created, logs out of and closes the users directory, and
// unloads the splash window when it is still loaded. Safe when InitialiseTool never ran.
void TerminateTool();

// The program's command line as typed, without the program itself. main() hands it over;
// when it never did, the process's arguments are joined with blanks (an argument holding a
// blank gets its value after "=" quoted, so that it reads back as one value).
void SetProgramCommandLine(const std::string& commandLine);
std::string ProgramCommandLine();

// The start-up's own globals and the handed-over command line back to none (tests only;
// FoundationState::ResetForTests calls it with the rest).
void ResetStartupForTests();

} // namespace Tools45_Common

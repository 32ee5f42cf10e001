// The general module every subsystem calls: the trace log, error reports, and the
// command-line and text utilities.
#pragma once

#include "platform/SDate.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace twGeneral {

// ---- Trace log and error reports ----

// Writes one line to the daily trace file when the level passes the current trace level.
// Message levels: 5 normal, 10 detailed, -1 counts as 5. Indent codes: 0 a plain step,
// 1 indents after the line (Start), 2 outdents before it (Exit, Finish), 3 resets first.
// Whether DebugLog writes a line of that level now: a caller whose line is costly to build
// (a long protocol text) asks first.
bool DebugLogWrites(int32_t level);
// A line longer than TraceLineCharacters goes to the trace as its start and its length (see
// TraceExcerpt): a peer's 64 KiB line or a megabyte answer is never written whole.
void DebugLog(const std::string& text, int32_t level, int32_t indentCode);
constexpr std::size_t TraceLineCharacters = 1000;
// The text as the trace keeps it: whole up to TraceLineCharacters, else its first
// TraceLineCharacters characters, "... (", its length and " characters)". A caller that puts a
// long text into a trace line builds the line from this, so the whole text is never copied.
std::string TraceExcerpt(const std::string& text);

// Sets the process-wide trace level once: from "/DEBUG" on the command line, else from the
// registry DWORD DebugMode under HKLM "SOFTWARE\Tarnwell". Does nothing once a level is set.
void InitialiseDebugMode();

// Reports an error given by its number (an errno value; 0 means no error text).
std::string ShowError(const std::string& context, int32_t errorNumber, bool silent);

// "There was a problem " + context (+ the error text in quotes), traced at level 5 and,
// unless silent, shown in a warning box. Returns the message.
std::string ReportProblem(const std::string& context, const std::string& errorText, bool silent);

// As ShowError and ReportProblem, for a problem met on behalf of a peer, a timer or the
// hardware poll: the message is a notice that holds up nobody, one at a time per context.
std::string NoticeError(const std::string& context, int32_t errorNumber, bool silent);
std::string NoticeProblem(const std::string& context, const std::string& errorText, bool silent);

// Working-set and swap usage of this process in bytes; both 0 when they cannot be read.
void GetProcessMemory(int64_t& workingSet, int64_t& pagefileUsage);

// The command line with the value of every "/UserGuid=" replaced by "***": that value is a
// credential and must never reach the trace or the application log.
std::string CommandLineForLog(const std::string& commandLine);

// Back to the state of a fresh process: indent 0, registry not consulted, no folder warned.
void ResetForTests();

// ---- Command-line and text utilities ----

// Upper and lower case in the system code page (Windows-1252 letters included), as the
// command line and switch comparisons use them.
std::string UpperCase(const std::string& text);
std::string LowerCase(const std::string& text);
// The 0-based position of what in text at or after start, letters compared without regard
// to case; std::string::npos when absent.
std::size_t FindNoCase(const std::string& text, const std::string& what, std::size_t start = 0);
// The text without blanks at either end (tabs and line ends stay).
std::string TrimBlanks(const std::string& text);

// The value of name + separator in the text, or "" when absent. Names match without regard
// to case; with a prefix (as a rule " ") the name matches only as a whole item. A value runs
// to the next prefix, or between double quotes (an unclosed quote runs to the end).
std::string GetParameter(const std::string& text, const std::string& name, const std::string& separator,
                         bool unquote, const std::string& prefix);
// As GetParameter, but the prefix is put in front only with addPrefix, a quoted value keeps
// its blanks, and clean undoes GeneralHelper::EscapeText on the value.
std::string GetParameterEx(const std::string& text, const std::string& name, const std::string& separator,
                           bool clean, const std::string& prefix, bool addPrefix);

// "yyyy-MM-ddTHH:nn:ss", converted from local time to UTC first when utc is True; "Z" is
// appended only when utc and z are both True. The network date text.
std::string FormatISODateTime(const SDate& date, bool utc, bool z);
// The network date text ("yyyy-MM-ddTHH:nn:ssZ", to the nearest second) of an instant in
// milliseconds since 1970: one of the hour the clocks repeat stays the instant it is, where its
// local time would be read in the pass now is in.
std::string FormatISOInstant(int64_t utcMs);
// The record as a platform date value, seconds rounded to whole seconds; the empty record
// (seconds -1, or day -1) gives -1, that is 29 December 1899 00:00:00.
PlatformDate SDateToDate(const SDate& date);
// "YYYY-MM-DD" + "T" + "HH:MM:SS".
std::string FormatISODate(const SDate& date);

// Replaces each "{XX}" (hexadecimal code) by that byte; any other "{" is removed together
// with the three characters after it. Decoded braces are decoded again.
std::string DecodeEscapes(const std::string& text);
// The text with every control byte (below 32, and 127) written "{XX}" in upper-case
// hexadecimal, as the communication log shows them, so that text from a peer cannot break or
// forge a line of a log.
std::string ShowControlBytes(const std::string& text);
// Each blank-separated word with its first letter upper case and the rest lower case.
std::string ProperCase(const std::string& text);
// Every "%NAME%" of a process environment variable (name without regard to case) replaced
// by its value; other "%" texts stay as written.
std::string ExpandEnvironmentVars(const std::string& text);

// Fills every element of the array: element k gets byte k of the text, 0 past its end.
void StringToByteArray(std::vector<uint8_t>& bytes, const std::string& text);

// True when the array holds no element.
template <typename T> bool IsArrayEmpty(const std::vector<T>& array) {
    return array.empty();
}

// The width of a text in the units of the surface it is drawn on (the window folders pass
// a measure built from the font; tests pass a fixed-width measure).
using TextWidthFunction = std::function<int32_t(const std::string&)>;
// The leading part of the text that fits the width, cut back to the last blank when the
// whole text does not fit and a blank was met; a single long word keeps what fits.
std::string FitTextToWidth(const TextWidthFunction& measure, const std::string& text, int32_t width);

// ---- File, INI, folder and process utilities ----

// The next line of a file opened for reading, without its line end: a CR is dropped
// wherever it stands, an LF ends the line, and the end of the file ends the last line, so
// CR LF, LF and no final line end read the same. Empty for no file, a file at its end, or
// when a read fails (what was read of that line is dropped). The end-of-file indicator is
// set as soon as the last line has been read, so "while (!std::feof(file))" reads each line
// once; an empty file gives one empty line.
std::string ReadLine(std::FILE* file);

// Creates a new empty file in the folder (empty: the user's temporary folder) and returns
// its full path, or empty when it cannot be created. The name is the first three characters
// of the program's title (upper case, blanks removed), four hexadecimal digits, "." and the
// extension ("TMP" as a rule). The file is made exclusively, so no other process holds the
// name; the caller replaces it by renaming a file over it in that same folder. Empty when
// no file could be made there, errno then telling why.
std::string GetTempFile(const std::string& folder, const std::string& extension);
// The first part of the temporary files' names: three characters of the program's title.
std::string TempFilePrefix();
// GetTempFile's file with the prefix given, in the folder given (not empty), without a trace
// line or a message: for work beside the playout thread, which may write neither.
std::string CreateTempFile(const std::string& folder, const std::string& prefix,
                           const std::string& extension);

// Writes key=value into the section of the INI file, or deletes the key when the value
// equals the default exactly (case counted, nothing trimmed), so the file holds only values
// that differ from their defaults. False when the file could not be written.
bool WriteINIValue(const std::string& section, const std::string& key, const std::string& value,
                   const std::string& file, const std::string& defaultValue);

struct ProcessInformation {
    int64_t ProcessId = 0;
};
// The exit code RunProcess gives for a process that still runs when it returns.
constexpr int32_t kStillActive = 259;
// Starts the program with each argument passed as it is (no shell, no joined command line),
// in this process's environment and current folder, and waits by the wait mode: -1 until it
// ends, in steps of timeoutMs that let pending events run (timers and sockets run meanwhile);
// 0 not at all; 9999 until it ends or a few seconds have passed; any other value only until
// it has started. The exit code is read afterwards (kStillActive while it runs; a process
// still running goes on running). The creation flags, the show-window value and
// inheritHandles are kept for the callers' sake and mean nothing here. False when the
// program could not be started.
bool RunProcess(const std::string& program, const std::vector<std::string>& arguments, int32_t creationFlags,
                int16_t waitMode, int32_t showWindow, bool inheritHandles,
                ProcessInformation& processInformation, int32_t timeoutMs, int32_t& exitCode);

// The program's folder + "/Docs/" + the first file matching "*VersionHistory.html" there;
// empty when there is none or the folder cannot be read.
std::string GetVersionHistoryFile();
// True when the page should be shown: the file exists and its last-write time is later than
// the date stored in UpdateInformationFileDateUTC under HKCU registryKey, or nothing is stored.
bool IsUpdateInformationNew(const std::string& file, const std::string& registryKey);
// Stores the file's last-write time in UTC ("YYYY-MM-DDTHH:MM:SS") under HKCU registryKey.
// False when the file is missing (nothing is written) or the value could not be written.
bool StoreUpdateInformationDate(const std::string& file, const std::string& registryKey);

} // namespace twGeneral

// The files of a station's data root written as the program's own loaders read them: carts
// and their sidecars, the split-group definitions, each split's settings and split groups, and
// the log file names. The demo profile and the test scenarios both build their stations with it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace StationFiles {

// What a generated cart sounds like.
enum class Sound {
    Level, // a constant level: a readable file of the right length, nothing to listen to
    Tone,  // a sine tone of the given frequency
    Noise, // white noise at a moderate level
};

// Writes the text as the file's whole content (folders created). False, with the reason.
bool WriteText(const std::string& path, const std::string& text, std::string& error);
// A mono 16-bit WAV file of that many seconds at 48 kHz, the engine's own rate, so that an
// unstretched play goes straight through without resampling. False, with the reason.
bool WriteAudio(const std::string& path, double seconds, Sound sound, double frequency, std::string& error);
// A cart's sidecar: its title and, with a marker line above 0, markers that switch that line
// on near the start of the cart and off again.
std::string CartSidecar(const std::string& title, int16_t markerLine);
// CartGroups.ini with groups 1..names.size() named as given.
std::string CartGroupsFile(const std::vector<std::string>& names);
// Split<n>.ini: the split's name and its log folders (source and working), with the log
// files named "AD" + yymmdd + ".log" and reconcile files ".rec".
std::string SplitSettingsFile(const std::string& splitName, const std::string& sourceFolder,
                              const std::string& workingFolder);
// SplitCartGroups<n>.ini: the carts of group g (index g - 1) in rotation order; a group
// without carts is left out.
std::string SplitCartGroupsFile(const std::vector<std::vector<std::string>>& groups);
// "AD" + yymmdd + "." + extension of a day serial.
std::string LogName(int32_t day, const std::string& extension);

} // namespace StationFiles

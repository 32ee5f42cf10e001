/*
 * Round trip through an external program: the samples go to a float WAV file, a shell runs sox on
 * it, and its result is read back before the folder is deleted.
 */
#include "bench/SoxTempo.h"

#include <sndfile.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace SoxTempo {

bool OnPath() {
    return std::system("command -v sox >/dev/null 2>&1") == 0;
}

std::vector<float> Stretch(const std::vector<float>& input, double ratio) {
    // The process id keeps parallel runs apart; calls within one process share the folder, so they
    // must not overlap.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("lumora-sox-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string in = (folder / "in.wav").string();
    const std::string out = (folder / "out.wav").string();
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(in.c_str(), SFM_WRITE, &info);
    std::vector<float> output;
    if (file != nullptr) {
        sf_writef_float(file, input.data(), static_cast<sf_count_t>(input.size() / 2));
        // Closing completes the header and flushes the data, which sox needs before it starts.
        sf_close(file);
        char tempo[32];
        // sox takes a speed, the inverse of the length ratio: 1.25 becomes 0.800000000.
        std::snprintf(tempo, sizeof tempo, "%.9f", 1.0 / ratio);
        // -V1: only errors; sox warns of every float file libsndfile writes (its fmt chunk is short).
        const std::string command = "sox -V1 '" + in + "' -e floating-point '" + out + "' tempo " + tempo;
        // Waits for the shell, so the child CPU time that SoxStretch's caller reads includes this
        // run.
        if (std::system(command.c_str()) == 0) {
            SF_INFO readInfo{};
            SNDFILE* result = sf_open(out.c_str(), SFM_READ, &readInfo);
            if (result != nullptr && readInfo.channels == 2) {
                output.resize(static_cast<std::size_t>(readInfo.frames) * 2);
                sf_readf_float(result, output.data(), readInfo.frames);
            }
            if (result != nullptr) {
                sf_close(result);
            }
        }
    }
    std::filesystem::remove_all(folder);
    return output;
}

} // namespace SoxTempo

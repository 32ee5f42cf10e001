// Fuzzes the audio files of carts: any bytes under an audio extension open or are refused
// without harm, and what opens reads no more frames than asked and seeks within itself.
#include "FuzzSupport.h"

#include "audio/AudioDecoder.h"
#include "playout/MediaLibrary.h"

#include <vector>

using FuzzSupport::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzSupport::Initialise();
    FuzzSupport::Input input(data, size);
    const char* const extensions[] = {"wav", "flac", "ogg", "mp3"};
    const std::string name = std::string("300.") + extensions[input.Number(0, 3)];
    FuzzSupport::WriteFile("Audio/" + name, input.Rest());

    AudioDecoder decoder;
    if (decoder.Open(FuzzSupport::Path("Audio/" + name))) {
        Check(decoder.Frames() >= 0 && decoder.SampleRate() >= 0, "an open file has a length and a rate");
        std::vector<float> samples(2 * 4096);
        for (int32_t reads = 0; reads < 16; ++reads) {
            const int32_t got = decoder.ReadStereo(samples.data(), 4096);
            Check(got >= 0 && got <= 4096, "a read gives no more frames than asked");
            if (got == 0) {
                break;
            }
        }
        decoder.Seek(decoder.Frames() / 2);
        decoder.ReadStereo(samples.data(), 16);
    }
    decoder.Close();

    // The library reads the same file for a cart's length.
    const MediaLibrary library(FuzzSupport::Path("Audio"));
    library.GetItem("300", 3, 0);
    return 0;
}

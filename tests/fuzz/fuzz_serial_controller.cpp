// Fuzzes what a serial I/O controller sends back, in pieces of any size: every line taken
// begins with "!", holds no CR and stays within the line bound, the waiting text stays
// bounded, an input answer reads as a mask of 0..255, and the mask the program would read back
// from a well-formed answer is the one written.
#include "FuzzSupport.h"

#include "hardware/cSerialControllerBuffer.h"

using FuzzSupport::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzSupport::Initialise();
    FuzzSupport::Input input(data, size);
    const int32_t written = input.Number(0, 255);
    const std::string cuts = input.Text(8);
    const std::string bytes = input.Rest();

    int32_t mask = -1;
    Check(cSerialControllerBuffer::ParseInputMask("!I" + std::to_string(written), mask) && mask == written,
          "an input answer reads as the mask it carries");

    cSerialControllerBuffer buffer(1);
    constexpr std::size_t bound =
        (cSerialControllerBuffer::MaxWaitingLines + 1) * (cSerialControllerBuffer::MaxLineLength + 1);
    std::size_t at = 0;
    for (std::size_t i = 0; at < bytes.size(); ++i) {
        const std::size_t length =
            cuts.empty() ? bytes.size() : 1 + static_cast<uint8_t>(cuts[i % cuts.size()]);
        buffer.Append(bytes.substr(at, length));
        at += length;
        Check(buffer.Text().size() <= bound, "the waiting text stays bounded");
        // Every other piece the lines are left waiting, as while checking is off.
        if (i % 2 == 1) {
            continue;
        }
        std::string line;
        while (buffer.TakeLine(line)) {
            Check(!line.empty() && line.front() == '!', "a line begins with its \"!\"");
            Check(line.find('\r') == std::string::npos, "a line holds no CR");
            Check(line.size() <= cSerialControllerBuffer::MaxLineLength, "a line stays within the bound");
            if (cSerialControllerBuffer::ParseInputMask(line, mask)) {
                Check(mask >= 0 && mask <= 255, "an input mask is 0..255");
            }
        }
    }
    FuzzSupport::ClearRecords();
    return 0;
}

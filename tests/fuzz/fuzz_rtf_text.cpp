// Fuzzes the print preview's RTF reader: any bytes, as they stand and wrapped in an RTF group,
// read without harm, and the text read holds no control characters but tabs and line breaks.
#include "FuzzSupport.h"

#include "auxiliary/RtfText.h"

#include <vector>

using FuzzSupport::Check;

namespace {

void ReadAndCheck(const std::string& bytes) {
    std::vector<RtfText::Paragraph> paragraphs;
    if (!RtfText::Parse(bytes, paragraphs)) {
        return;
    }
    Check(!paragraphs.empty(), "read RTF has at least one paragraph");
    for (const RtfText::Paragraph& paragraph : paragraphs) {
        for (const RtfText::Run& run : paragraph.Runs) {
            Check(!run.Text.isEmpty(), "no empty runs");
            Check(run.Points > 0, "a run has a size");
            for (const QChar character : run.Text) {
                Check(character.unicode() >= 0x20 || character == QLatin1Char('\t'),
                      "no control characters but tabs in the text");
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzSupport::Initialise();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ReadAndCheck(bytes);
    // Most inputs are no RTF at all: wrapped, the fuzzer spends its time inside the parser.
    ReadAndCheck("{\\rtf1 " + bytes + "}");
    return 0;
}

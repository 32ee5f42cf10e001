// Fuzzes the advert log line: any line, in any layout, normalises to a line that reads back
// as itself, and a line written from fields reads back as those fields.
#include "FuzzSupport.h"

#include "foundation/twGeneral.h"
#include "platform/DateTimeHelper.h"
#include "split/AdvertLog_FN.h"

#include <cmath>

using namespace AdvertLog_FN;
using FuzzSupport::Check;

namespace {

// A written field keeps its place on the line: control bytes become blanks.
std::string OneLine(std::string text) {
    for (char& c : text) {
        // Without the cast, a byte such as 0xE9 is -23 where char is signed, so it would pass the
        // test below 0x20 and be blanked like a control byte.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            c = ' ';
        }
    }
    return text;
}

// Takes blanks off the end only, so leading blanks still count in a comparison.
std::string TrimRight(std::string text) {
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

// The results are dropped on purpose: the line may be any bytes, so there is no expected value,
// and only a crash or a sanitizer report can fail here.
void ReadEveryField(const std::string& line) {
    GetLogLineTime(line);
    GetLogLineTXChainCode(line);
    GetLogLineCart(line, 1000);
    GetLogLineCart(line, 0);
    GetLogLineTitle(line);
    GetLogLineLength(line);
    GetLogLineSchedulerRef(line);
    GetLogLineNotes(line);
}

void WrittenFieldsReadBack(FuzzSupport::Input& input) {
    // 86399 is 24 * 3600 - 1, the last second of a day. Whole seconds this small are exact in a
    // float, so the time can be compared with == below.
    const int32_t time = input.Number(0, 86399);
    const std::string chain = input.Text(4);
    const std::string cart = input.Text(8);
    const std::string title = input.Text(30);
    const std::string reference = input.Text(34);
    const int32_t length = input.Number(-999, 9999);
    const std::string notes = input.Text(40);
    const int32_t number = input.Number(0, 999);

    const std::string line = MakeLogLineAtTime(static_cast<float>(time), chain, cart, title, reference,
                                               static_cast<float>(length), false, notes, number);
    Check(line.find_first_of("\r\n") == std::string::npos, "a written line is one line");
    Check(NormaliseLogLine(line) == line, "a written line is already standard");
    Check(GetLogLineTime(line) == static_cast<float>(time), "time read back");
    // Control bytes become blanks before the trim, so those at the edges go too: a tab followed by
    // "ab" becomes " ab", then "ab", then "AB".
    Check(GetLogLineTXChainCode(line) == twGeneral::UpperCase(twGeneral::TrimBlanks(OneLine(chain))),
          "chain code read back");
    Check(GetLogLineCart(line, 0) == twGeneral::TrimBlanks(OneLine(cart)), "cart read back");
    Check(GetLogLineTitle(line) == twGeneral::TrimBlanks(OneLine(title)), "title read back");
    Check(GetLogLineLength(line) == static_cast<float>(length), "length read back");
    Check(TrimRight(GetLogLineSchedulerRef(line)) == TrimRight(OneLine(reference)), "scheduler reference read back");
    // The notes are expected without OneLine, so control bytes inside them must come back
    // unchanged, although the written line may hold no raw line break.
    Check(twGeneral::TrimBlanks(GetLogLineNotes(line)) == twGeneral::TrimBlanks(notes), "notes read back");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    // Any line: the readers take it, and normalising twice gives what once gives.
    ReadEveryField(line);
    const std::string normal = NormaliseLogLine(line);
    Check(NormaliseLogLine(normal) == normal, "a normalised line reads back as itself");
    std::string converted;
    if (ConvertLogLine(line, converted)) {
        Check(converted == normal, "a converted line is the normalised line");
    }
    URLDecode(line);

    // Starts again at the first byte, so the same data serves as a raw line above and as the
    // source of the fields here.
    FuzzSupport::Input input(data, size);
    WrittenFieldsReadBack(input);
    return 0;
}

// The validation value the external audio editor is started with.
#include "auxiliary/EditorLinkHelper.h"

#include <QRandomGenerator>

#include <array>
#include <utility>

namespace EditorLinkHelper {
namespace {

// Made on first use, so it is ready however early a caller sets it; an empty function selects the
// random source.
std::function<std::string()>& Source() {
    static std::function<std::string()> source;
    return source;
}

} // namespace

std::string ValidationValue() {
    if (Source()) {
        return Source()();
    }
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string value;
    for (const quint32 word : words) {
        // Highest four bits first with leading zeros kept: 0x2a gives "0000002a", so four words
        // always make 32 digits.
        for (int shift = 28; shift >= 0; shift -= 4) {
            value += kDigits[(word >> shift) & 0xF];
        }
    }
    return value;
}

void SetValueSource(std::function<std::string()> source) {
    Source() = std::move(source);
}

} // namespace EditorLinkHelper

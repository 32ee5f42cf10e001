// Cutting a command line into verb, object and arguments, and reading its numbers.
#include "network/cCommandLine.h"

#include "platform/GeneralHelper.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <strings.h>

namespace {

// Only the space character counts as a blank here; a tab stays in the text. Text made of blanks
// alone gives an empty string, which the constructor takes as no argument list.
std::string TrimBlanks(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return "";
    }
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

} // namespace

// Each single blank is a separator, so a doubled one shifts the parts: "LOG  PLAY" with two blanks
// gives the verb LOG, an empty object and the arguments text PLAY. The early returns leave the
// later parts empty.
cCommandLine::cCommandLine(const std::string& line) : m_line(line) {
    const auto firstBlank = line.find(' ');
    if (firstBlank == std::string::npos) {
        m_verb = line;
        return;
    }
    m_verb = line.substr(0, firstBlank);
    const auto secondBlank = line.find(' ', firstBlank + 1);
    if (secondBlank == std::string::npos) {
        m_object = line.substr(firstBlank + 1);
        return;
    }
    m_object = line.substr(firstBlank + 1, secondBlank - firstBlank - 1);
    m_argumentsText = TrimBlanks(line.substr(secondBlank + 1));
    if (m_argumentsText.empty()) {
        return;
    }
    // The last field has no comma behind it, so it is pushed just before the loop ends: "5," gives
    // two fields, "5" and an empty one.
    std::size_t start = 0;
    while (true) {
        const auto comma = m_argumentsText.find(',', start);
        if (comma == std::string::npos) {
            m_arguments.push_back(m_argumentsText.substr(start));
            break;
        }
        m_arguments.push_back(m_argumentsText.substr(start, comma - start));
        start = comma + 1;
    }
}

std::string cCommandLine::Argument(std::size_t n) const {
    return n < m_arguments.size() ? m_arguments[n] : std::string();
}

bool cCommandLine::SameKeyword(const std::string& text, const char* keyword) {
    return strcasecmp(text.c_str(), keyword) == 0;
}

bool cCommandLine::VerbIs(const char* keyword) const {
    return SameKeyword(m_verb, keyword);
}

bool cCommandLine::ObjectIs(const char* keyword) const {
    return SameKeyword(m_object, keyword);
}

bool cCommandLine::ArgumentIs(std::size_t n, const char* keyword) const {
    return n < m_arguments.size() && SameKeyword(m_arguments[n], keyword);
}

std::optional<int16_t> cCommandLine::Number(const std::string& field) {
    const std::optional<double> whole = GeneralHelper::WholeNumber(field);
    if (!whole) {
        return std::nullopt;
    }
    // Rounding comes before the range check: 32767.4 is accepted as 32767, while 32767.5 becomes
    // 32768 and is refused.
    const double value = std::nearbyint(*whole);
    // The negated form also refuses a NaN, and the cast below is defined only for a value that
    // fits.
    if (!(value >= -32768.0 && value <= 32767.0)) {
        return std::nullopt;
    }
    return static_cast<int16_t>(value);
}

std::optional<int16_t> cCommandLine::ArgumentsNumber() const {
    // No field at all is the number 0, which the commands' own range then refuses.
    return HasArgument(0) ? Number(Argument(0)) : std::optional<int16_t>(int16_t{0});
}

// With read at 1, "5" and "5,1" pass, while "5,x" and "5,1,2" do not.
bool cCommandLine::NothingPast(std::size_t read) const {
    return m_arguments.size() <= read ||
           (m_arguments.size() == read + 1 && GeneralHelper::WholeNumber(m_arguments[read]).has_value());
}

// Looks at verb and object alone, so LOG PLAY counts even without arguments. KILL counts whatever
// follows it; GO and RECUE count for LOG but not for CG or CARTGROUP.
bool cCommandLine::ChangesWhatPlays() const {
    if (VerbIs("KILL")) {
        return true;
    }
    static const char* const kBreakObjects[] = {"GO", "PLAY", "CUE", "RECUE", "DUMP", "CLOSE", "KILL"};
    static const char* const kGroupObjects[] = {"PLAY", "CUE",     "DUMP",       "CLOSE",
                                                "KILL", "DUMPALL", "DUMPALLCUED"};
    const auto objectIsOneOf = [this](const auto& objects) {
        return std::any_of(std::begin(objects), std::end(objects),
                           [this](const char* object) { return ObjectIs(object); });
    };
    if (VerbIs("LOG")) {
        return objectIsOneOf(kBreakObjects);
    }
    return (VerbIs("CG") || VerbIs("CARTGROUP")) && objectIsOneOf(kGroupObjects);
}

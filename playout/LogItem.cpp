// One item of an item list: an advert of a log break, a split-group item or a now-playing
// item, with the media item it plays when one was looked up.
#include "playout/LogItem.h"

#include "platform/DateTimeHelper.h"
#include "platform/GeneralHelper.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// Reads and writes a log item through one table of properties, each joining a key to a function
// that gives the value as text and one that sets it from text. ToText and ToXml walk the table in
// its order and FromText looks up each incoming key in it, so one new row reaches all three. The
// artist and extra texts lie apart in a block that is made for the first non-empty text and copied
// along with the item.
template <typename Number> bool ParseNumber(const std::string& text, Number& value) {
    if (text.empty()) {
        return false;
    }
    Number parsed{};
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // The whole text must be used up: "12x" is refused, and so is "1.5" for a whole number.
    // std::from_chars also takes no leading blank or plus sign. The result goes to the caller only
    // after this test, so a refused text leaves value as it was.
    if (ec != std::errc() || ptr != text.data() + text.size()) {
        return false;
    }
    value = parsed;
    return true;
}

// The single's usual short text; a single that seven digits cannot hold exactly is
// written in full, so that reading the text back gives the very same value.
std::string FloatText(float value) {
    const std::string text = GeneralHelper::SingleToText(value);
    float back = 0;
    // 0.1 reads back as the same single and stays short. 1234567.875 fits a single exactly but not
    // seven digits, so it fails the comparison and is written as a double.
    if (ParseNumber(text, back) && back == value) {
        return text;
    }
    return GeneralHelper::DoubleToText(static_cast<double>(value));
}

// One property of the text form: its key, its value as text, and how a text sets it
// (False when the text is no value of the property).
struct Property {
    std::string Key;
    std::function<std::string(const LogItem&)> Get;
    // A setter that returns False has left the item unchanged; FromText relies on this to skip a
    // bad value and go on.
    std::function<bool(LogItem&, const std::string&)> Set;
};

// Takes the getter and setter as member pointers, so a row names only its key and two methods. No
// text is refused, the empty one included.
Property TextProperty(const std::string& key, const std::string& (LogItem::*get)() const,
                      void (LogItem::*set)(const std::string&)) {
    return {key, [get](const LogItem& item) { return (item.*get)(); },
            [set](LogItem& item, const std::string& value) {
                (item.*set)(value);
                return true;
            }};
}

// The index is fixed when the row is built: the row "Artist2" calls Artist(2) and SetArtist(2,
// text), so the key's digit is never parsed.
Property IndexedProperty(const std::string& key, int32_t index, std::string (LogItem::*get)(int32_t) const,
                         void (LogItem::*set)(int32_t, const std::string&)) {
    return {key, [get, index](const LogItem& item) { return (item.*get)(index); },
            [set, index](LogItem& item, const std::string& value) {
                (item.*set)(index, value);
                return true;
            }};
}

// Every time and length of an item is in seconds.
Property FloatProperty(const std::string& key, float (LogItem::*get)() const, void (LogItem::*set)(float)) {
    return {key, [get](const LogItem& item) { return FloatText((item.*get)()); },
            [set](LogItem& item, const std::string& value) {
                float number = 0;
                // The parser accepts "inf" and "nan" as numbers, so the range test is needed to
                // keep them out of the item's times.
                if (!ParseNumber(value, number) || !LogItem::IsUsableSeconds(number)) {
                    return false;
                }
                (item.*set)(number);
                return true;
            }};
}

// Both bounds are themselves allowed values.
Property DoubleProperty(const std::string& key, double (LogItem::*get)() const, void (LogItem::*set)(double),
                        double lowest, double highest) {
    return {key, [get](const LogItem& item) { return GeneralHelper::DoubleToText((item.*get)()); },
            [set, lowest, highest](LogItem& item, const std::string& value) {
                double number = 0;
                // The comparisons are False for NaN, so it is refused with the infinities.
                if (!ParseNumber(value, number) || !(number >= lowest && number <= highest)) {
                    return false;
                }
                (item.*set)(number);
                return true;
            }};
}

Property WholeProperty(const std::string& key, int32_t (LogItem::*get)() const,
                       void (LogItem::*set)(int32_t)) {
    return {key, [get](const LogItem& item) { return GeneralHelper::LongToText((item.*get)()); },
            [set](LogItem& item, const std::string& value) {
                int32_t number = 0;
                // The parse is the only check: a number beyond 32 bits, such as 3000000000, is
                // refused, but no narrower range is applied here.
                if (!ParseNumber(value, number)) {
                    return false;
                }
                (item.*set)(number);
                return true;
            }};
}

const std::vector<Property>& Properties() {
    // Built once, on the first call, by a lambda that runs at once; later calls return the same
    // list. The order of the rows below is the order of the pairs in ToText and of the attributes
    // in ToXml.
    static const std::vector<Property> properties = [] {
        std::vector<Property> list;
        list.push_back(TextProperty("HDReference", &LogItem::HDReference, &LogItem::SetHDReference));
        list.push_back(TextProperty("Title", &LogItem::Title, &LogItem::SetTitle));
        for (int32_t index = 1; index <= 3; ++index) {
            list.push_back(IndexedProperty("Artist" + GeneralHelper::LongToText(index), index,
                                           &LogItem::Artist, &LogItem::SetArtist));
        }
        for (int32_t index = 1; index <= 3; ++index) {
            list.push_back(IndexedProperty("ExtraText" + GeneralHelper::LongToText(index), index,
                                           &LogItem::ExtraText, &LogItem::SetExtraText));
        }
        list.push_back(TextProperty("SchedulerReference", &LogItem::SchedulerReference,
                                    &LogItem::SetSchedulerReference));
        list.push_back(TextProperty("Notes", &LogItem::Notes, &LogItem::SetNotes));
        list.push_back(FloatProperty("LogLength", &LogItem::LogLength, &LogItem::SetLogLength));
        list.push_back(FloatProperty("AudioLength", &LogItem::AudioLength, &LogItem::SetAudioLength));
        list.push_back(FloatProperty("StretchLength", &LogItem::StretchLength, &LogItem::SetStretchLength));
        list.push_back(FloatProperty("BreakTime", &LogItem::BreakTime, &LogItem::SetBreakTime));
        list.push_back(DoubleProperty("LogDate", &LogItem::LogDate, &LogItem::SetLogDate, LogItem::MinDay,
                                      LogItem::MaxDay));
        // A byte position in a file: whole numbers up to where a double still counts exactly.
        list.push_back(DoubleProperty("ItemReference", &LogItem::ItemReference, &LogItem::SetItemReference, 0,
                                      9007199254740992.0));
        list.push_back(WholeProperty("ItemType", &LogItem::ItemType, &LogItem::SetItemType));
        list.push_back(WholeProperty("ItemSubType", &LogItem::ItemSubType, &LogItem::SetItemSubType));
        list.push_back(WholeProperty("PresetA", &LogItem::PresetA, &LogItem::SetPresetA));
        list.push_back(WholeProperty("PresetB", &LogItem::PresetB, &LogItem::SetPresetB));
        list.push_back({"StartDay",
                        [](const LogItem& item) { return GeneralHelper::LongToText(item.StartSD().Day); },
                        [](LogItem& item, const std::string& value) {
                            // Day and seconds are set together, so the present start is copied,
                            // one part replaced and the whole written back. StartDay and
                            // StartSeconds can therefore come in either order without undoing each
                            // other.
                            SDate start = item.StartSD();
                            if (!ParseNumber(value, start.Day) || start.Day < LogItem::MinDay ||
                                start.Day > LogItem::MaxDay) {
                                return false;
                            }
                            // Reached only with a day inside the limits, so a refused day changes
                            // just the local copy.
                            item.SetStartSD(start);
                            return true;
                        }});
        list.push_back({"StartSeconds", [](const LogItem& item) { return FloatText(item.StartSD().Seconds); },
                        [](LogItem& item, const std::string& value) {
                            SDate start = item.StartSD();
                            if (!ParseNumber(value, start.Seconds) ||
                                !LogItem::IsUsableSeconds(start.Seconds)) {
                                return false;
                            }
                            item.SetStartSD(start);
                            return true;
                        }});
        return list;
    }();
    return properties;
}

} // namespace

// Negative times pass as long as their size is within MaxSeconds. NaN and the infinities fail the
// first test.
bool LogItem::IsUsableSeconds(double seconds) {
    return std::isfinite(seconds) && std::fabs(seconds) <= MaxSeconds;
}

// A unique_ptr cannot be copied, so the block itself is duplicated. Copied items then own separate
// texts, and changing one leaves the other alone; an item without a block copies as one without.
LogItem::MoreTextsHeld::MoreTextsHeld(const MoreTextsHeld& other)
    : m_texts(other.m_texts ? std::make_unique<MoreTexts>(*other.m_texts) : nullptr) {}

LogItem::MoreTextsHeld& LogItem::MoreTextsHeld::operator=(const MoreTextsHeld& other) {
    if (this != &other) {
        // A source without texts drops the block held here. The new block is complete before the
        // old one is released, so the old texts survive if the allocation throws.
        m_texts = other.m_texts ? std::make_unique<MoreTexts>(*other.m_texts) : nullptr;
    }
    return *this;
}

// Makes the block when it is missing, so this is for writers. Readers use Texts() and test for
// null, which keeps a mere read from allocating.
LogItem::MoreTexts& LogItem::MoreTextsHeld::Made() {
    if (!m_texts) {
        m_texts = std::make_unique<MoreTexts>();
    }
    return *m_texts;
}

std::string LogItem::Artist(int32_t index) const {
    const MoreTexts* more = m_moreTexts.Texts();
    // An index outside 1 to 3 and an item without a block both give an empty text.
    return index >= 1 && index <= 3 && more != nullptr ? more->Artists[static_cast<std::size_t>(index - 1)]
                                                       : std::string();
}

void LogItem::SetArtist(int32_t index, const std::string& text) {
    // An empty text given to an item that has none is what it holds already.
    if (index >= 1 && index <= 3 && (m_moreTexts.Texts() != nullptr || !text.empty())) {
        m_moreTexts.Made().Artists[static_cast<std::size_t>(index - 1)] = text;
    }
}

std::string LogItem::ExtraText(int32_t index) const {
    const MoreTexts* more = m_moreTexts.Texts();
    return index >= 1 && index <= 3 && more != nullptr ? more->ExtraTexts[static_cast<std::size_t>(index - 1)]
                                                       : std::string();
}

void LogItem::SetExtraText(int32_t index, const std::string& text) {
    // Once the block exists an empty text must be stored too, since it may replace an earlier one.
    // The block is shared with the artist texts, so setting an artist first also brings the extra
    // texts into being.
    if (index >= 1 && index <= 3 && (m_moreTexts.Texts() != nullptr || !text.empty())) {
        m_moreTexts.Made().ExtraTexts[static_cast<std::size_t>(index - 1)] = text;
    }
}

float LogItem::Length(int32_t option) const {
    // The media item's length wins over the item's own whenever there is one, even when it is 0.
    // The item's own length is returned unscaled, whatever the option.
    return m_hdItem ? m_hdItem->AudioLength(option) : m_audioLength;
}

SDate LogItem::EndSD() const {
    // A day of 0 or below means no start is known, so there is nothing to add a length to and the
    // start goes back as it is.
    if (m_startSD.Day <= 0) {
        return m_startSD;
    }
    // The end follows the length as played: 200 recorded seconds at a ratio of 0.9 end 180 seconds
    // after the start.
    return DateTimeHelper::AddSeconds(m_startSD, Length(1));
}

std::string LogItem::ToText(int32_t) const {
    std::string text;
    for (const Property& property : Properties()) {
        if (!text.empty()) {
            text += ' ';
        }
        // Each property is written even when empty or zero, so reading the text back also
        // overwrites old values. FromText cuts at blanks before it unescapes, so it depends on the
        // escaped value holding none.
        text += property.Key + "=" + GeneralHelper::EscapeText(property.Get(*this));
    }
    return text;
}

bool LogItem::FromText(const std::string& text, bool reset) {
    // Without reset, properties the text does not name keep their values. With it the item is
    // cleared before parsing, so a text with nothing usable leaves an empty item.
    if (reset) {
        *this = LogItem();
    }
    bool known = false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string pair = text.substr(start, end - start);
        // Steps over the blank; after the last pair this passes the end of the text and stops the
        // loop. Two blanks in a row give an empty pair, which is skipped for want of an equals
        // sign.
        start = end + 1;
        const std::size_t equals = pair.find('=');
        if (equals == std::string::npos) {
            continue;
        }
        const std::string key = pair.substr(0, equals);
        // Only the first equals sign divides the pair, so "Title=a=b" gives the value "a=b" before
        // unescaping.
        const std::string value = GeneralHelper::UnescapeText(pair.substr(equals + 1));
        for (const Property& property : Properties()) {
            if (GeneralHelper::SameTextNoCase(property.Key, key)) {
                // A refused value neither stops the reading nor counts as known. When a key comes
                // twice, the later usable value stays. The result is True once at least one
                // property was set.
                if (property.Set(*this, value)) {
                    known = true;
                }
                break;
            }
        }
    }
    return known;
}

std::string LogItem::ToXml(int32_t) const {
    std::string xml = "<logItem";
    for (const Property& property : Properties()) {
        // Attribute names start lower case: "HDReference" becomes "hdReference".
        std::string name = property.Key;
        std::size_t capitals = 0;
        while (capitals < name.size() && std::isupper(static_cast<unsigned char>(name[capitals]))) {
            ++capitals;
        }
        // The last capital of a run begins the next word and is kept: "HDReference" starts with
        // three, so two are lowered, while "Title" starts with one and that one is lowered.
        const std::size_t lower = capitals > 1 ? capitals - 1 : 1;
        for (std::size_t i = 0; i < lower; ++i) {
            name[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
        }
        xml += " " + name + "=\"" + GeneralHelper::XmlEscape(property.Get(*this)) + "\"";
    }
    return xml + "/>";
}

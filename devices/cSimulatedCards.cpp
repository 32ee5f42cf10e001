// The simulated digital I/O cards described in SimulatedCards.ini.
#include "devices/cSimulatedCards.h"

#include "devices/DeviceTrace.h"
#include "devices/ILegacyDioDriver.h"
#include "platform/BackgroundWriter.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/IniFile.h"

#include <atomic>
#include <cctype>
#include <charconv>
#include <map>
#include <memory>

namespace {

std::string Lower(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// A decimal number with an optional sign, or a hexadecimal one after "0x" or "&H", so that
// DAQNavi codes can be written as they are documented. False for anything else.
bool ReadNumber(const std::string& text, int64_t& value) {
    std::string digits = text;
    int base = 10;
    bool negative = false;
    if (digits.size() > 2 && (Lower(digits.substr(0, 2)) == "0x" || Lower(digits.substr(0, 2)) == "&h")) {
        digits = digits.substr(2);
        base = 16;
    } else if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) {
        negative = digits[0] == '-';
        digits = digits.substr(1);
    }
    if (digits.empty()) {
        return false;
    }
    uint64_t number = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), number, base);
    if (result.ec != std::errc() || result.ptr != digits.data() + digits.size() || number > 0xFFFFFFFFull) {
        return false;
    }
    // Hexadecimal codes above 0x7FFFFFFF are the negative 32-bit codes they stand for.
    value = base == 16 ? static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(number)))
                       : (negative ? -static_cast<int64_t>(number) : static_cast<int64_t>(number));
    return true;
}

// The device number of a section named "Device" + n (any letter case); False otherwise.
bool DeviceNumberOf(const std::string& section, int32_t& deviceNumber) {
    if (section.size() <= 6 || Lower(section.substr(0, 6)) != "device") {
        return false;
    }
    int64_t number = 0;
    const std::string rest = section.substr(6);
    if (rest.find_first_not_of("-0123456789") != std::string::npos || !ReadNumber(rest, number) ||
        number < INT32_MIN || number > INT32_MAX) {
        return false;
    }
    deviceNumber = static_cast<int32_t>(number);
    return true;
}

class SectionReader {
public:
    SectionReader(const std::string& section, const IniFile& file) : m_section(section) {
        for (const auto& [key, value] : file.SectionEntries(section)) {
            const std::string name = Lower(key);
            if (m_values.find(name) == m_values.end()) {
                m_values[name] = value;
            }
        }
    }

    bool Has(const std::string& key) const { return m_values.find(Lower(key)) != m_values.end(); }
    std::string Text(const std::string& key, const std::string& defaultValue) const {
        const auto found = m_values.find(Lower(key));
        return found == m_values.end() ? defaultValue : found->second;
    }
    // A number within the limits; the default, with a trace line, for anything else.
    int32_t Int(const std::string& key, int32_t defaultValue, int64_t low, int64_t high) const {
        const auto found = m_values.find(Lower(key));
        if (found == m_values.end() || found->second.empty()) {
            return defaultValue;
        }
        int64_t number = 0;
        if (!ReadNumber(found->second, number) || number < low || number > high) {
            DeviceTrace::Trace("SimulatedCards.ini: [" + m_section + "] " + key + "=" + found->second +
                                   " is not a number from " + GeneralHelper::LongToText(low) + " to " +
                                   GeneralHelper::LongToText(high) + "; taken as " +
                                   GeneralHelper::LongToText(defaultValue),
                               5);
            return defaultValue;
        }
        return static_cast<int32_t>(number);
    }

private:
    std::string m_section;
    std::map<std::string, std::string> m_values;
};

std::vector<int16_t> DefaultPortConfigurations(const SimulatedCard& card) {
    std::vector<int16_t> configurations;
    for (int32_t channel = 0; channel < card.InputChannels; channel += 8) {
        configurations.push_back(PortConfigurations::Input);
    }
    for (int32_t channel = 0; channel < card.OutputChannels; channel += 8) {
        configurations.push_back(PortConfigurations::Output);
    }
    return configurations;
}

std::vector<int16_t> ReadPortConfigurations(const SectionReader& reader, const SimulatedCard& card,
                                            const std::string& section) {
    if (!reader.Has("PortConfiguration")) {
        return DefaultPortConfigurations(card);
    }
    std::vector<int16_t> configurations;
    const std::string text = reader.Text("PortConfiguration", "");
    std::size_t start = 0;
    while (start <= text.size() && !text.empty()) {
        const std::size_t comma = text.find(',', start);
        std::string field =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        field.erase(0, field.find_first_not_of(" \t"));
        field.erase(field.find_last_not_of(" \t") + 1);
        int64_t number = 0;
        if (!ReadNumber(field, number) || number < -1 || number > 255) {
            DeviceTrace::Trace("SimulatedCards.ini: [" + section + "] PortConfiguration field \"" + field +
                                   "\" is not a port configuration; taken as no port",
                               5);
            number = PortConfigurations::None;
        }
        configurations.push_back(static_cast<int16_t>(number));
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    return configurations;
}

// The cards' file is written beside the playout thread, by a writer made on first use and kept to
// the end of the process (its thread may be held by a disk that never answers): a card's output
// is set as a break starts, which must not wait for a disk, as a driver's call would not.
BackgroundWriter& CardsWriter() {
    static auto* const writer = [] {
        auto* made = new BackgroundWriter("simulated cards' file", [](const std::string& message, bool) {
            DeviceTrace::Trace(message, 5);
        });
        made->NameLossAtStop();
        return made;
    }();
    return *writer;
}

// The text last queued for each cards' file, and whether it is in the file yet: what every
// reader here takes for the file until it is written, so that a level set is read back; once it
// is, the file is read again, and so is what someone edited in it since.
struct QueuedText {
    std::string Text;
    std::shared_ptr<std::atomic<bool>> Written;
};
std::map<std::string, QueuedText>& QueuedTexts() {
    static auto* const texts = new std::map<std::string, QueuedText>();
    return *texts;
}

} // namespace

int16_t SimulatedCard::OutputPortNumber(int16_t p) const {
    if (p < 0) {
        return -1;
    }
    if (!LegacyBoardHasConfiguredPorts(BoardId)) {
        return p < MaxPorts ? p : -1;
    }
    int16_t found = 0;
    for (std::size_t port = 0; port < PortConfigurations.size() && port < MaxPorts; ++port) {
        if (PortConfigurations::DrivesOutputs(PortConfigurations[port])) {
            if (found == p) {
                return static_cast<int16_t>(port);
            }
            ++found;
        }
    }
    return -1;
}

std::string cSimulatedCards::FilePath() {
    return FileHelper::JoinPath(FileHelper::SpecialFolder(35), "SimulatedCards.ini");
}

void cSimulatedCards::Refresh() {
    const std::string path = FilePath();
    // The file is small and read at every call: a change is seen at the very next call,
    // however quickly the file was edited after the last one.
    std::string text;
    if (const auto queued = QueuedTexts().find(path);
        queued != QueuedTexts().end() && *queued->second.Written) {
        QueuedTexts().erase(queued);
    }
    const auto queued = QueuedTexts().find(path);
    const bool exists = queued != QueuedTexts().end()
                            ? (text = queued->second.Text, true)
                            : FileHelper::FileExists(path) && FileHelper::ReadWholeFile(path, text);
    if (m_loaded && path == m_path && exists == m_exists && text == m_text) {
        return;
    }
    m_path = path;
    m_exists = exists;
    m_text = text;
    m_loaded = true;
    m_cards.clear();
    m_sections.clear();
    if (exists) {
        Load(IniFile::Parse(text));
    }
}

void cSimulatedCards::Load(const IniFile& file) {
    for (const std::string& section : file.SectionNames()) {
        int32_t deviceNumber = 0;
        if (!DeviceNumberOf(section, deviceNumber) || m_cards.count(deviceNumber) != 0) {
            continue;
        }
        const SectionReader reader(section, file);
        SimulatedCard card;
        card.DeviceNumber = deviceNumber;
        card.BoardId = reader.Int("BoardId", 0, INT32_MIN, UINT32_MAX);
        card.Description =
            reader.Text("Description", "Simulated card " + GeneralHelper::LongToText(deviceNumber));
        card.InputChannels = reader.Int("InputChannels", 16, 0, 32767);
        card.OutputChannels = reader.Int("OutputChannels", 16, 0, 32767);
        card.PortConfigurations = ReadPortConfigurations(reader, card, section);
        card.ActiveLow = reader.Int("ActiveLow", 1, 0, 1) != 0;
        // An input with no valid level is at rest: all high on an active-low card. Read as 0
        // there, every line would be on and fire its action.
        const int32_t rest = card.ActiveLow ? 255 : 0;
        const int16_t inputPorts = static_cast<int16_t>((card.InputChannels + 7) / 8);
        for (int16_t port = 0; port < SimulatedCard::MaxPorts; ++port) {
            const std::string key = "Input" + GeneralHelper::LongToText(port);
            if (port < inputPorts && reader.Text(key, "").empty()) {
                DeviceTrace::Trace("SimulatedCards.ini: [" + section + "] " + key +
                                       " has no level; taken as " + GeneralHelper::LongToText(rest),
                                   5);
            }
            card.Inputs[port] = static_cast<uint8_t>(reader.Int(key, rest, 0, 255));
            card.Outputs[port] =
                static_cast<uint8_t>(reader.Int("Output" + GeneralHelper::LongToText(port), 0, 0, 255));
        }
        card.DriverError = reader.Int("DriverError", 0, INT32_MIN, UINT32_MAX);
        card.OpenError = reader.Int("OpenError", 0, INT32_MIN, UINT32_MAX);
        card.CloseError = reader.Int("CloseError", 0, INT32_MIN, UINT32_MAX);
        card.FeaturesError = reader.Int("FeaturesError", 0, INT32_MIN, UINT32_MAX);
        card.ConfigError = reader.Int("ConfigError", 0, INT32_MIN, UINT32_MAX);
        card.ReadError = reader.Int("ReadError", 0, INT32_MIN, UINT32_MAX);
        card.WriteError = reader.Int("WriteError", 0, INT32_MIN, UINT32_MAX);
        card.CurrentOutputError = reader.Int("CurrentOutputError", 0, INT32_MIN, UINT32_MAX);
        m_cards[deviceNumber] = card;
        m_sections[deviceNumber] = section;
    }
}

bool cSimulatedCards::Find(int32_t deviceNumber, SimulatedCard& card) {
    Refresh();
    const auto found = m_cards.find(deviceNumber);
    if (found == m_cards.end()) {
        return false;
    }
    card = found->second;
    return true;
}

bool cSimulatedCards::Exists(int32_t deviceNumber) {
    Refresh();
    return m_cards.count(deviceNumber) != 0;
}

bool cSimulatedCards::WriteOutput(int32_t deviceNumber, int16_t port, uint8_t value) {
    Refresh();
    const auto found = m_cards.find(deviceNumber);
    if (found == m_cards.end() || port < 0 || port >= SimulatedCard::MaxPorts) {
        return false;
    }
    const std::string& section = m_sections[deviceNumber];
    // A card's output is set as a break starts and as its items change: the write is made
    // beside the playout thread, in order, and one the disk does not take is held and tried
    // again. The lines mean nothing after a power loss, so the file is replaced whole (a reader
    // sees the old file or the new) but not flushed. m_text is the file as the refresh just read
    // it (or as the write queued last will make it).
    IniFile document = IniFile::Parse(m_text);
    // A file that already holds the level (every output set to 0 at a start after the last
    // run left it so) needs no write.
    const bool changed = document.SetValue(section, "Output" + GeneralHelper::LongToText(port),
                                           GeneralHelper::LongToText(value));
    if (changed) {
        const std::string path = m_path;
        std::string text = document.Serialise();
        auto written = std::make_shared<std::atomic<bool>>(false);
        BackgroundWriter& writer = CardsWriter();
        const std::string what =
            "SimulatedCards.ini: Output" + GeneralHelper::LongToText(port) + " of [" + section + "]";
        const bool queued =
            writer.Queue(path, text.size(), [&writer, path, text, what, written, told = false]() mutable {
                std::string problem;
                if (FileHelper::WriteWholeFileUnsynced(path, text, &problem)) {
                    *written = true;
                    return true;
                }
                if (!told) {
                    told = true;
                    writer.Tell([what, path, problem] {
                        DeviceTrace::Trace(what + " could not be written to " + path +
                                               (problem.empty() ? "" : " (" + problem + ")") +
                                               "; it is written when the file takes it",
                                           5);
                    });
                }
                return false;
            });
        if (!queued) {
            DeviceTrace::Trace(
                what + " could not be written to " + path + " (the writes wait for the disk already)", 5);
            return false;
        }
        QueuedTexts()[path] = QueuedText{text, written};
        m_text = std::move(text);
    }
    found->second.Outputs[port] = value;
    return true;
}

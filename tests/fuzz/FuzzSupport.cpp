// What every fuzz target shares: data root, headless services, manual clock, input reader.
#include "FuzzSupport.h"

#include "platform/Clock.h"
#include "platform/DateTimeHelper.h"
#include "platform/MessageService.h"
#include "platform/ProgressService.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace FuzzSupport {
namespace {

// Empty until Initialise has made the folder, which is how Initialise knows it has already run.
// Path builds on it, so calling Path, WriteFile or ReadFile earlier would point at "/" instead of
// the data root.
std::string g_root;
MessageService::RecordingBackend g_messages;
ProgressService::RecordingBackend g_progress;

void RemoveRoot() {
    // Taking an error code keeps remove_all from throwing while the process is exiting.
    std::error_code ignored;
    std::filesystem::remove_all(g_root, ignored);
}

} // namespace

void Initialise() {
    if (!g_root.empty()) {
        return;
    }
    setenv("TZ", "Europe/London", 1);
    tzset();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("LUMORA_AUDIO_DEVICES", "null", 1);
    // mkdtemp overwrites the X's in place, so this must be a writable array.
    char pattern[] = "/tmp/lumora-fuzz-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    g_root = made;
    std::atexit(RemoveRoot);
    setenv("LUMORA_HOME", g_root.c_str(), 1);
    // QCoreApplication keeps references to argc and argv, so they are static to live as long as it
    // does.
    static int argc = 1;
    static char name[] = "lumora-fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    MessageService::SetBackend(&g_messages);
    ProgressService::SetBackend(&g_progress);
    // Days with a fraction: 10.0 / 24.0 is 10:00 local time. The time zone is set above, before
    // this conversion to UTC.
    const PlatformDate local = DateTimeHelper::DayFromYMD(2026, 12, 14) + 10.0 / 24.0;
    Clock::SetManual(DateTimeHelper::DateToUtcMs(DateTimeHelper::LocalToUTCDate(local)));
}

std::string Path(const std::string& relative) {
    return g_root + "/" + relative;
}

void WriteFile(const std::string& relative, const std::string& bytes) {
    const std::filesystem::path path = Path(relative);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const std::string& relative) {
    std::ifstream file(Path(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void ClearRecords() {
    g_messages.Messages.clear();
    g_messages.Choices.clear();
    g_messages.Inputs.clear();
    // Assigns a new value to the same object, so the pointer handed to SetBackend stays valid.
    g_progress = ProgressService::RecordingBackend();
}

void Check(bool holds, const char* property) {
    if (!holds) {
        std::fprintf(stderr, "Property broken: %s\n", property);
        std::abort();
    }
}

uint8_t Input::Byte() {
    // Past the end it gives 0 and stays put, so a short input still yields defined values.
    return m_position < m_size ? m_data[m_position++] : 0;
}

int32_t Input::Number(int32_t low, int32_t high) {
    if (high <= low) {
        return low;
    }
    // Both ends count: 0 to 3 gives a span of 4, and bytes 0, 0, 0, 6 give 6 % 4 = 2. Four bytes
    // are used however small the range.
    const uint32_t span = static_cast<uint32_t>(high - low) + 1;
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        value = value << 8 | Byte();
    }
    return low + static_cast<int32_t>(value % span);
}

std::string Input::Text(std::size_t maxLength) {
    const std::size_t length = std::min<std::size_t>(Byte() % (maxLength + 1), m_size - std::min(m_position, m_size));
    std::string text(reinterpret_cast<const char*>(m_data) + m_position, length);
    m_position += length;
    return text;
}

std::string Input::Rest() {
    if (m_position >= m_size) {
        return {};
    }
    std::string rest(reinterpret_cast<const char*>(m_data) + m_position, m_size - m_position);
    m_position = m_size;
    return rest;
}

} // namespace FuzzSupport

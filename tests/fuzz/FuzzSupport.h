// What every fuzz target shares: a data root of its own, services that answer without a
// person, the manual clock, a reader that cuts an input into the pieces a target needs,
// and the check that stops a run when a property breaks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace FuzzSupport {

// Once per process: a fresh temporary data root ($LUMORA_HOME), the Qt application object,
// the Europe/London time zone, the null sound output, recording message and progress
// services and the manual clock at 14 December 2026 10:00.
void Initialise();
// A path below the data root.
std::string Path(const std::string& relative);
// Writes the bytes as given (folders created); reads a file whole ("" when missing).
void WriteFile(const std::string& relative, const std::string& bytes);
std::string ReadFile(const std::string& relative);
// Forgets what the services recorded, so that memory stays flat over a long run.
void ClearRecords();

// Stops the run (the input is kept as a crash) when the property does not hold.
void Check(bool holds, const char* property);

// Takes an input apart from the front: numbers and short texts, then the rest.
class Input {
public:
    Input(const uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool Empty() const { return m_position >= m_size; }
    uint8_t Byte();
    // A number from low to high (both included).
    int32_t Number(int32_t low, int32_t high);
    // Up to maxLength bytes: a length byte, then the bytes.
    std::string Text(std::size_t maxLength);
    // Everything not taken yet.
    std::string Rest();

private:
    const uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
};

} // namespace FuzzSupport

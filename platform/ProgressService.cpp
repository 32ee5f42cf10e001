// Progress windows and status notes, through the installed backend; headless shows nothing.
#include "platform/ProgressService.h"

namespace ProgressService {
namespace {
// Borrowed and not deleted here, so an installed backend must stay alive until it is replaced or
// set to null. While it is null, calls are dropped without an error.
Backend* g_backend = nullptr;
} // namespace

// The former backend gets no End call, so a window it has open is not closed by the switch.
void SetBackend(Backend* backend) {
    g_backend = backend;
}

void Begin(const std::string& caption, int64_t maximum) {
    if (g_backend != nullptr) {
        g_backend->Begin(caption, maximum);
    }
}

void Step(int64_t value) {
    if (g_backend != nullptr) {
        g_backend->Step(value);
    }
}

void End() {
    if (g_backend != nullptr) {
        g_backend->End();
    }
}

void StatusNote(const std::string& note) {
    if (g_backend != nullptr) {
        g_backend->StatusNote(note);
    }
}

void ResetForTests() {
    g_backend = nullptr;
}

// Both lists grow together, so the same index in each belongs to one Begin call.
void RecordingBackend::Begin(const std::string& caption, int64_t maximum) {
    Captions.push_back(caption);
    Maximums.push_back(maximum);
}

void RecordingBackend::Step(int64_t value) {
    Steps.push_back(value);
}

void RecordingBackend::End() {
    ++Ended;
}

void RecordingBackend::StatusNote(const std::string& note) {
    Notes.push_back(note);
}

} // namespace ProgressService

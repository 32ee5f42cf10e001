// Closes a modal dialog that a test left open and fails the test naming it. A test that
// opens a dialog and presses OK from a timer would otherwise wait for ever in the dialog's
// own event loop when OK is refused, and a fault would show as a time-out of the whole run.
#pragma once

#include <chrono>

namespace ModalDialogWatchdog {

// Watches every modal window of the application from now on (the widget test main does).
void Install();

// How long a modal window may stay open; the default is generous enough for a sanitizer build
// on a busy machine. Returns the bound it replaces.
std::chrono::milliseconds SetBound(std::chrono::milliseconds bound);

} // namespace ModalDialogWatchdog

// The main window's open-file dialog as logic code fills it in and reads it back, so that the
// rules around it run without a window; the program shows a Qt file dialog, tests answer it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CommonDialog {
public:
    // Flags as callers give them: the file must exist, the read-only box is hidden.
    static constexpr int32_t kFileMustExist = 0x1000;
    static constexpr int32_t kHideReadOnly = 0x4;

    // The folder the dialog opens in; "" leaves it to the dialog. Kept from one showing to
    // the next, as the one control of the main window keeps what its callers set.
    std::string InitialDir;
    // Pairs of description and pattern, all joined with "|" ("Wave (*.wav)|*.wav|...");
    // a pattern may hold several wildcards joined with ";".
    std::string Filter;
    // The 1-based filter shown first.
    int32_t FilterIndex = 1;
    // The file proposed on the way in; the file chosen on the way out.
    std::string FileName;
    std::string DialogTitle;
    int32_t Flags = 0;
    // Added to a name typed without an extension.
    std::string DefaultExt;
    // Cancel is told to the caller as a failure of ShowOpen.
    bool CancelError = false;

    // Shows the open dialog. True when a file was chosen (FileName then holds it); False when
    // the user cancelled and CancelError is set.
    bool ShowOpen();

    // What shows the dialog: the program's Qt dialog unless another is installed.
    class Backend {
    public:
        virtual ~Backend() = default;
        // True with the chosen path in dialog.FileName; False when cancelled.
        virtual bool ShowOpen(CommonDialog& dialog) = 0;
    };
    // The backend stays owned by the caller; nullptr returns to the Qt dialog.
    static void SetBackend(Backend* backend);

    // The filter list in Qt's form: "Description (*.a *.b);;...", each pattern's ";" a blank.
    static std::string QtFilter(const std::string& filter);
};

// The main window's one dialog control.
CommonDialog& Selector();

namespace CommonDialogTesting {

// Back to a fresh control and the Qt dialog.
void ResetForTests();

// Records each dialog as shown and answers with the files queued (cancel when none is left).
class RecordingBackend : public CommonDialog::Backend {
public:
    struct Shown {
        std::string InitialDir;
        std::string Filter;
        int32_t FilterIndex = 0;
        std::string FileName;
        std::string DialogTitle;
        int32_t Flags = 0;
        std::string DefaultExt;
        bool CancelError = false;
    };
    std::vector<Shown> Dialogs;
    // Taken from the front; "" or an empty queue cancels.
    std::vector<std::string> Answers;

    bool ShowOpen(CommonDialog& dialog) override;
};

} // namespace CommonDialogTesting

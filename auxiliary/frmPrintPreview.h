// "Print Preview": shows a text or a file in a rich-text box, reloads it from its file, prints
// it through the printer dialog and saves it as rich text or plain text. The printer and save
// dialogs and the printer check are replaceable, so tests answer them without a dialog.
#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>

class QAction;
class QPrinter;
class QPushButton;
class QTextEdit;
class QToolBar;

class frmPrintPreview : public QDialog {
public:
    explicit frmPrintPreview(QWidget* parent = nullptr);

    // Shows the text (Caption empty: "Print Preview"); Modal 1 waits until the window is closed.
    // Floating keeps it above every other window.
    void DisplayText(const std::string& Information, const std::string& Caption, int16_t Modal,
                     bool Floating);
    // Shows the file (Caption empty: "Print Preview - " and the file name); a missing file
    // shows nothing.
    void DisplayFile(const std::string& filename, const std::string& Caption, int16_t Modal, bool Floating);
    // Reloads the box from the file shown: rich text when the file reads as RTF, else plain text.
    void LoadDocument();
    void PrintDocument();
    void SaveDocument();
    // A toolbar button by its key: "refresh", "print", "save"; other keys do nothing.
    void ButtonClick(const std::string& key);
    QAction* Button(const std::string& key) const;

    std::string CurrentFile;
    QToolBar* toolButtons = nullptr;
    QTextEdit* rtfFile = nullptr;
    QPushButton* cmdOK = nullptr;

    struct SaveRequest {
        std::string Title;
        std::string Filter; // "Name (*.ext)|*.ext|..." pairs
        std::string InitialName;
    };
    // The chosen file name, "" when cancelled.
    std::function<std::string(const SaveRequest&)> ChooseSaveFile;
    // Sets the printer up with the user; False when cancelled. With a selection in the box the
    // Selection choice is offered and preset; the printer's print range says what was chosen.
    std::function<bool(QPrinter& printer, bool hasSelection)> ChoosePrinter;
    // True when at least one printer is installed.
    std::function<bool()> PrinterInstalled;

    void done(int result) override;

private:
    void Load(const std::string& caption, bool floating);
    void Show(int16_t modal);
};

// The main window's open-file dialog as logic code fills it in and reads it back.
#include "auxiliary/CommonDialog.h"

#include "platform/TextCodec.h"

#include <QApplication>
#include <QFileDialog>
#include <QStringList>

namespace {

CommonDialog::Backend* g_backend = nullptr;

// The Qt file dialog; without a widget application (a headless run) nobody can answer, so
// the dialog counts as cancelled.
bool ShowQtOpen(CommonDialog& dialog) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return false;
    }
    QFileDialog box(QApplication::activeWindow(), TextCodec::ToQString(dialog.DialogTitle),
                    TextCodec::ToQString(dialog.InitialDir));
    box.setAcceptMode(QFileDialog::AcceptOpen);
    box.setFileMode((dialog.Flags & CommonDialog::kFileMustExist) != 0 ? QFileDialog::ExistingFile
                                                                       : QFileDialog::AnyFile);
    const QStringList filters =
        TextCodec::ToQString(CommonDialog::QtFilter(dialog.Filter)).split(QStringLiteral(";;"));
    box.setNameFilters(filters);
    if (dialog.FilterIndex >= 1 && dialog.FilterIndex <= filters.size()) {
        box.selectNameFilter(filters.at(dialog.FilterIndex - 1));
    }
    if (!dialog.FileName.empty()) {
        box.selectFile(TextCodec::ToQString(dialog.FileName));
    }
    box.setDefaultSuffix(TextCodec::ToQString(dialog.DefaultExt));
    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty()) {
        return false;
    }
    dialog.FileName = TextCodec::FromQString(box.selectedFiles().constFirst());
    dialog.FilterIndex = static_cast<int32_t>(filters.indexOf(box.selectedNameFilter())) + 1;
    return true;
}

} // namespace

bool CommonDialog::ShowOpen() {
    const bool chosen = g_backend != nullptr ? g_backend->ShowOpen(*this) : ShowQtOpen(*this);
    if (chosen) {
        return true;
    }
    // Without CancelError a cancel reads as a choice of no file.
    if (!CancelError) {
        FileName.clear();
    }
    return !CancelError;
}

void CommonDialog::SetBackend(Backend* backend) {
    g_backend = backend;
}

std::string CommonDialog::QtFilter(const std::string& filter) {
    std::string result;
    std::size_t start = 0;
    while (start <= filter.size()) {
        const std::size_t bar = filter.find('|', start);
        const std::string description = filter.substr(start, bar == std::string::npos ? bar : bar - start);
        if (bar == std::string::npos) {
            break;
        }
        const std::size_t end = filter.find('|', bar + 1);
        std::string pattern = filter.substr(bar + 1, end == std::string::npos ? end : end - bar - 1);
        for (char& c : pattern) {
            if (c == ';') {
                c = ' ';
            }
        }
        if (!result.empty()) {
            result += ";;";
        }
        // Qt takes the patterns from the last parentheses of each entry: the description keeps
        // its own text and the real patterns follow it.
        result += description + " (" + pattern + ")";
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return result;
}

CommonDialog& Selector() {
    static CommonDialog selector;
    return selector;
}

namespace CommonDialogTesting {

void ResetForTests() {
    Selector() = CommonDialog();
    CommonDialog::SetBackend(nullptr);
}

bool RecordingBackend::ShowOpen(CommonDialog& dialog) {
    Dialogs.push_back({dialog.InitialDir, dialog.Filter, dialog.FilterIndex, dialog.FileName,
                       dialog.DialogTitle, dialog.Flags, dialog.DefaultExt, dialog.CancelError});
    if (Answers.empty()) {
        return false;
    }
    const std::string answer = Answers.front();
    Answers.erase(Answers.begin());
    if (answer.empty()) {
        return false;
    }
    dialog.FileName = answer;
    return true;
}

} // namespace CommonDialogTesting

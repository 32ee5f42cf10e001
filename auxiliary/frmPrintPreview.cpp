// "Print Preview": a text or a file in a rich-text box, with reload, print and save.
#include "auxiliary/frmPrintPreview.h"

#include "auxiliary/RtfText.h"
#include "controls/ButtonGlyphs.h"
#include "controls/ControlUnits.h"
#include "foundation/twGeneral.h"
#include "platform/FileHelper.h"
#include "platform/TextCodec.h"

#include <QAction>
#include <QFileDialog>
#include <QGuiApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextEdit>
#include <QToolBar>

namespace {

// At 96 dpi a pixel is 15 twips, which makes the window 640 by 480 pixels.
constexpr int32_t WidthTwips = 9600;
constexpr int32_t HeightTwips = 7200;

// "Name (*.ext)|*.ext|..." as Qt's file dialog writes its filters.
QString QtFilter(const std::string& filter, QString& first) {
    const QStringList parts = TextCodec::ToQString(filter).split(QLatin1Char('|'));
    QStringList filters;
    // Takes the parts in pairs, name then pattern; a last name without a pattern is dropped. "Text
    // files (*.txt)|*.txt|All Files|*.*" becomes "Text files (*.txt);;All Files (*.*)".
    for (int index = 0; index + 1 < parts.size(); index += 2) {
        QString name = parts[index];
        if (!name.contains(QLatin1Char('('))) {
            // Qt reads the patterns from the brackets and separates them by spaces, so "*.a;*.b"
            // is written "(*.a *.b)".
            name += QStringLiteral(" (") +
                    QString(parts[index + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) + QLatin1Char(')');
        }
        filters << name;
    }
    first = filters.isEmpty() ? QString() : filters.first();
    return filters.join(QStringLiteral(";;"));
}

std::string WithCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    // Expects bare line feeds, as toPlainText gives them: "a\nb" becomes "a\r\nb", but a line end
    // that already had its carriage return would get a second one.
    for (const char character : text) {
        if (character == '\n') {
            out += '\r';
        }
        out += character;
    }
    return out;
}

} // namespace

frmPrintPreview::frmPrintPreview(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Print Preview"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    const double dpi = logicalDpiX();
    const int width = ControlUnits::TwipsToPixels(WidthTwips, dpi);
    const int height = ControlUnits::TwipsToPixels(HeightTwips, dpi);
    setFixedSize(width, height);

    toolButtons = new QToolBar(this);
    toolButtons->setIconSize(QSize(16, 16));
    auto add = [this](const char* key, const char* tip, const QIcon& icon) {
        toolButtons->addSeparator();
        QAction* action = toolButtons->addAction(icon, QString());
        // The key doubles as the object name by which Button() finds the action. The lambda below
        // keeps only the pointer, so keys must be string literals.
        action->setObjectName(QString::fromLatin1(key));
        action->setToolTip(QString::fromLatin1(tip));
        connect(action, &QAction::triggered, this, [this, key] { ButtonClick(key); });
    };
    add("save", "Save this information", style()->standardIcon(QStyle::SP_DialogSaveButton));
    add("refresh", "Refresh this Information", style()->standardIcon(QStyle::SP_BrowserReload));
    add("print", "Print this information",
        QIcon::fromTheme(QStringLiteral("document-print"),
                         ButtonGlyphs::Draw(ButtonGlyphs::Glyph::Print, QColor(0x30, 0x30, 0x30))));

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, [this] { accept(); });

    rtfFile = new QTextEdit(this);
    rtfFile->setAcceptRichText(true);
    rtfFile->setLineWrapMode(QTextEdit::WidgetWidth);

    // Measured after the buttons are added, since they determine the bar's height. The window has
    // a fixed size, so the places are set once by hand: at 96 dpi the OK button is 73 pixels wide
    // and starts at 563, and the bar ends at 559.
    const int barHeight = toolButtons->sizeHint().height();
    const int buttonWidth = ControlUnits::TwipsToPixels(1095, dpi);
    toolButtons->setGeometry(0, 0, width - buttonWidth - 8, barHeight);
    cmdOK->setGeometry(width - buttonWidth - 4, 2, buttonWidth, barHeight - 4);
    rtfFile->setGeometry(0, barHeight, width, height - barHeight);

    PrinterInstalled = [] { return !QPrinterInfo::availablePrinters().isEmpty(); };
    ChoosePrinter = [this](QPrinter& printer, bool hasSelection) {
        QPrintDialog dialog(&printer, this);
        dialog.setWindowTitle(QStringLiteral("Print Document"));
        dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        dialog.setOption(QAbstractPrintDialog::PrintSelection, hasSelection);
        if (hasSelection) {
            // Preset before the dialog opens; what the user leaves chosen there is read back by
            // PrintDocument through printRange().
            printer.setPrintRange(QPrinter::Selection);
        }
        return dialog.exec() == QDialog::Accepted;
    };
    ChooseSaveFile = [this](const SaveRequest& request) {
        QString first;
        const QString filter = QtFilter(request.Filter, first);
        const QString chosen =
            QFileDialog::getSaveFileName(this, TextCodec::ToQString(request.Title),
                                         TextCodec::ToQString(request.InitialName), filter, &first);
        return TextCodec::FromQString(chosen);
    };
}

void frmPrintPreview::DisplayText(const std::string& Information, const std::string& Caption, int16_t Modal,
                                  bool Floating) {
    Load(Caption.empty() ? "Print Preview" : Caption, Floating);
    rtfFile->clear();
    rtfFile->setPlainText(TextCodec::ToQString(Information));
    rtfFile->moveCursor(QTextCursor::Start);
    // With Modal 1 this returns only after the window is closed, so the text must be in place
    // before it. By then done() has emptied the box again.
    Show(Modal);
}

void frmPrintPreview::DisplayFile(const std::string& filename, const std::string& Caption, int16_t Modal,
                                  bool Floating) {
    // A negative length stands for a file that cannot be shown. An empty file has length 0 and
    // still opens the window, with an empty box.
    if (FileHelper::FileLength(filename) < 0) {
        return;
    }
    // LoadDocument takes its file from here, now and at each refresh, so it is set before the
    // call.
    CurrentFile = filename;
    Load(Caption.empty() ? "Print Preview - " + filename : Caption, Floating);
    LoadDocument();
    Show(Modal);
}

void frmPrintPreview::LoadDocument() {
    rtfFile->clear();
    std::string bytes;
    if (FileHelper::FileLength(CurrentFile) > 0 && FileHelper::ReadWholeFile(CurrentFile, bytes)) {
        if (!RtfText::Read(bytes, *rtfFile->document())) {
            QString text = TextCodec::ToQString(bytes);
            // Line ends are reduced to bare line feeds here and get their carriage returns back in
            // WithCrLf when saved as plain text.
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            rtfFile->setPlainText(text);
        }
    }
    rtfFile->moveCursor(QTextCursor::Start);
}

void frmPrintPreview::PrintDocument() {
    QPrinter printer;
    // Read before the dialog, which offers the selection only if there is one. If the user then
    // prints everything, moving the cursor drops the selection in the box.
    const bool hasSelection = rtfFile->textCursor().hasSelection();
    if (!ChoosePrinter || !ChoosePrinter(printer, hasSelection)) {
        return;
    }
    if (printer.printRange() != QPrinter::Selection) {
        // Without a selection the box prints its whole text.
        rtfFile->moveCursor(QTextCursor::Start);
    }
    rtfFile->print(&printer);
    // print() returns nothing, so a failure shows only in the printer's state afterwards.
    if (printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted) {
        twGeneral::ReportProblem("while printing.",
                                 "The printer " + TextCodec::FromQString(printer.printerName()) +
                                     " did not accept the document",
                                 false);
    }
}

void frmPrintPreview::SaveDocument() {
    if (!ChooseSaveFile) {
        return;
    }
    const SaveRequest request{"Select File to Save to",
                              "Rich Text Files (*.rtf)|*.rtf|Text files (*.txt)|*.txt|All Files|*.*",
                              FileHelper::FileNameOf(CurrentFile)};
    const std::string file = ChooseSaveFile(request);
    if (file.empty()) {
        return;
    }
    // The extension of the chosen name decides the format, not the filter picked in the dialog:
    // "notes.RTF" is written as rich text, "notes.txt" or a name without an extension as plain
    // text. CurrentFile stays as it was, so a refresh still reads the file first shown.
    const bool richText = twGeneral::LowerCase(FileHelper::FileExtension(file)) == "rtf";
    const std::string bytes = richText ? RtfText::Write(*rtfFile->document())
                                       : WithCrLf(TextCodec::FromQString(rtfFile->toPlainText()));
    std::string error;
    if (!FileHelper::WriteWholeFile(file, bytes, &error)) {
        // The window stays open, so the user can choose another place.
        twGeneral::ReportProblem("while saving " + file + ".", error, false);
    }
}

void frmPrintPreview::ButtonClick(const std::string& key) {
    const std::string lower = twGeneral::LowerCase(key);
    if (lower == "refresh") {
        LoadDocument();
    } else if (lower == "print") {
        PrintDocument();
    } else if (lower == "save") {
        SaveDocument();
    }
}

QAction* frmPrintPreview::Button(const std::string& key) const {
    // The match is case-sensitive, unlike ButtonClick: "PRINT" finds no action and gives null.
    return toolButtons->findChild<QAction*>(TextCodec::ToQString(key));
}

void frmPrintPreview::done(int result) {
    // OK, Escape and the close box all end here. The base call hides the window first, because
    // changing a window flag on a visible window would hide it anyway; the rest resets the dialog
    // for its next use.
    QDialog::done(result);
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    CurrentFile.clear();
    rtfFile->clear();
}

void frmPrintPreview::Load(const std::string& caption, bool floating) {
    // Changing the flag hides a visible window, so this comes before Show.
    setWindowFlag(Qt::WindowStaysOnTopHint, floating);
    setWindowTitle(TextCodec::ToQString(caption));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // Centred across, with a third of the spare height above: a 640 by 480 window on a 1920 by
        // 1080 screen goes to 640, 200.
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 3);
    }
    if (QAction* print = Button("print")) {
        // Asked at each display, so a printer installed or removed since the last one is taken
        // into account.
        print->setEnabled(PrinterInstalled && PrinterInstalled());
    }
}

void frmPrintPreview::Show(int16_t modal) {
    // Values other than 1 show the window and return at once, leaving it open beside the caller.
    if (modal == 1) {
        // The modal loop keeps the program's timers and links running; the window belongs to
        // the caller, who is below this frame and outlives the loop.
        exec();
    } else {
        show();
    }
}

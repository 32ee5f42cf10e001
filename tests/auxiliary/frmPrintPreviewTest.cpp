// The print preview on screen: captions, a missing or empty file, reloading, saving rich and
// plain text, the print button without a printer, printing the whole text or the selection
// into a PDF, and closing.
#include "auxiliary/frmPrintPreview.h"

#include "platform/FileHelper.h"
#include "support/TestDataRoot.h"
#include "support/WaitLimit.h"

#include <QAction>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextCursor>
#include <QTextEdit>

#include <gmock/gmock.h>

#include <memory>

namespace {

// The window's questions to the outside are replaced by callbacks: a printer is reported as
// present, and the save dialog is answered from SaveAnswer. No test has to wait for a dialog.
class frmPrintPreviewTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        Preview = std::make_unique<frmPrintPreview>();
        Preview->PrinterInstalled = [] { return true; };
        // SaveAnswer is read when the callback runs, so a test can change it between saves without
        // setting the callback again. Each request is kept for checking the title, filter and
        // proposed name.
        Preview->ChooseSaveFile = [this](const frmPrintPreview::SaveRequest& request) {
            SaveRequests.push_back(request);
            return SaveAnswer;
        };
    }
    void TearDown() override {
        // The window goes first, while the environment set up by the base fixture and the members
        // its callbacks use still exist.
        Preview.reset();
        PlatformTest::TearDown();
    }

    // The dash makes pdftotext write to its standard output, which is returned. EXPECT is used
    // instead of ASSERT because ASSERT cannot stand in a function that returns a value.
    std::string PdfText(const std::string& pdf) {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        EXPECT_FALSE(tool.isEmpty()) << "pdftotext (poppler-utils) is needed";
        QProcess process;
        process.start(tool, {QString::fromStdString(pdf), QStringLiteral("-")});
        EXPECT_TRUE(WaitLimit::Finished(process, 60000));
        return process.readAllStandardOutput().toStdString();
    }

    std::unique_ptr<frmPrintPreview> Preview;
    std::vector<frmPrintPreview::SaveRequest> SaveRequests;
    std::string SaveAnswer;
};

TEST_F(frmPrintPreviewTest, CaptionsForTextsAndFiles) {
    WriteFile("notes.txt", "first\r\nsecond");
    const std::string file = Path("notes.txt");
    // An empty caption selects the default title; for a file, as below, the default also carries
    // the full path.
    Preview->DisplayText("hello", "", 0, false);
    EXPECT_EQ(Preview->windowTitle(), "Print Preview");
    EXPECT_EQ(Preview->rtfFile->toPlainText(), "hello");
    EXPECT_TRUE(Preview->CurrentFile.empty());
    Preview->DisplayText("hello", "Own caption", 0, false);
    EXPECT_EQ(Preview->windowTitle(), "Own caption");
    Preview->DisplayFile(file, "", 0, false);
    EXPECT_EQ(Preview->windowTitle().toStdString(), "Print Preview - " + file);
    // A CR LF pair must become one line break. Read as two, it would put an empty line between the
    // words.
    EXPECT_EQ(Preview->rtfFile->toPlainText(), "first\nsecond");
    EXPECT_EQ(Preview->rtfFile->textCursor().position(), 0);
    EXPECT_TRUE(Preview->isVisible());
}

TEST_F(frmPrintPreviewTest, AMissingFileShowsNothingAndAnEmptyOneAnEmptyBox) {
    // A missing file stops the preview before the window is shown and leaves no file name behind,
    // so a later refresh has nothing to look for.
    Preview->DisplayFile(Path("missing.txt"), "", 0, false);
    EXPECT_FALSE(Preview->isVisible());
    EXPECT_TRUE(Preview->CurrentFile.empty());
    EXPECT_EQ(Preview->windowTitle(), "Print Preview");

    // An empty file, in contrast, exists and is previewed like any other.
    WriteFile("empty.txt", "");
    Preview->DisplayFile(Path("empty.txt"), "", 0, false);
    EXPECT_TRUE(Preview->isVisible());
    EXPECT_EQ(Preview->rtfFile->toPlainText(), "");
}

TEST_F(frmPrintPreviewTest, RefreshReloadsTheFileAndEmptiesATextPreview) {
    WriteFile("log.txt", "before");
    Preview->DisplayFile(Path("log.txt"), "", 0, false);
    WriteFile("log.txt", "after");
    Preview->Button("refresh")->trigger();
    EXPECT_EQ(Preview->rtfFile->toPlainText(), "after");

    Preview->cmdOK->click();
    Preview->DisplayText("typed", "", 0, false);
    // A text preview has no file to read again, so refreshing leaves the box empty. The key is in
    // capitals here and in small letters above: its case does not matter.
    Preview->ButtonClick("REFRESH");
    EXPECT_EQ(Preview->rtfFile->toPlainText(), "");
}

TEST_F(frmPrintPreviewTest, SavesRichTextForRtfNamesAndPlainTextForOthers) {
    Preview->DisplayText("line one\nline two", "", 0, false);
    QTextCursor cursor(Preview->rtfFile->document());
    // From the start of the text this selects "line ", five characters with the blank, and only
    // they become bold.
    cursor.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.mergeCharFormat(bold);

    struct Case {
        std::string Name;
        bool Rich;
    };
    // The ending of the name alone picks the format, in either case; a name without an ending is
    // saved as plain text.
    for (const Case& c : {Case{"a.rtf", true}, Case{"b.RTF", true}, Case{"c.txt", false},
                          Case{"d.log", false}, Case{"e", false}}) {
        SaveAnswer = Path(c.Name);
        Preview->Button("save")->trigger();
        const std::string saved = ReadFile(c.Name);
        if (c.Rich) {
            EXPECT_EQ(saved.rfind("{\\rtf1", 0), 0u) << c.Name;
        } else {
            // The box holds a bare line feed between the lines, and the save writes CR LF.
            EXPECT_EQ(saved, "line one\r\nline two") << c.Name;
        }
    }
    ASSERT_FALSE(SaveRequests.empty());
    EXPECT_EQ(SaveRequests[0].Title, "Select File to Save to");
    EXPECT_EQ(SaveRequests[0].Filter, "Rich Text Files (*.rtf)|*.rtf|Text files (*.txt)|*.txt|All Files|*.*");
    // The preview came from a text, so there is no file name to propose.
    EXPECT_EQ(SaveRequests[0].InitialName, "");

    // The saved rich text reads back in the window with its bold word, and a file preview
    // offers its own name.
    Preview->cmdOK->click();
    Preview->DisplayFile(Path("a.rtf"), "", 0, false);
    EXPECT_EQ(Preview->rtfFile->toPlainText(), "line one\nline two");
    QTextCursor first(Preview->rtfFile->document());
    // charFormat describes the character before the cursor: position 1 looks at the "l" of "line",
    // which was made bold, and position 7 below at the "n" of "one", which was not.
    first.setPosition(1);
    EXPECT_EQ(first.charFormat().fontWeight(), QFont::Bold);
    QTextCursor later(Preview->rtfFile->document());
    later.setPosition(7);
    EXPECT_EQ(later.charFormat().fontWeight(), QFont::Normal);
    SaveAnswer.clear();
    Preview->ButtonClick("save");
    // Only the name is proposed, without its folder.
    EXPECT_EQ(SaveRequests.back().InitialName, "a.rtf");
}

TEST_F(frmPrintPreviewTest, AFailedSaveIsReportedAndTheWindowStaysOpen) {
    Preview->DisplayText("text", "", 0, false);
    FileHelper::FailWritesForTests("full.txt");
    SaveAnswer = Path("full.txt");
    Preview->ButtonClick("save");
    // The failure is switched off straight after the save, before any ASSERT can leave the test
    // early and carry it into later writes.
    FileHelper::FailWritesForTests("");
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_THAT(Messages.Messages[0].Text, ::testing::StartsWith("There was a problem while saving "));
    EXPECT_TRUE(Preview->isVisible());
}

TEST_F(frmPrintPreviewTest, RtfTheReaderCannotReadShowsAsPlainText) {
    // The braces are not balanced, so the reader gives up. The whole source is then shown, markup
    // included, instead of an empty box.
    WriteFile("odd.rtf", "{\\rtf1 {\\b never closed");
    Preview->DisplayFile(Path("odd.rtf"), "", 0, false);
    EXPECT_EQ(Preview->rtfFile->toPlainText(), "{\\rtf1 {\\b never closed");
}

TEST_F(frmPrintPreviewTest, ThePrintButtonNeedsAPrinter) {
    Preview->PrinterInstalled = [] { return false; };
    Preview->DisplayText("text", "", 0, false);
    EXPECT_FALSE(Preview->Button("print")->isEnabled());
    // The printer is asked for again at each display, so the button follows a printer that was
    // added or removed between previews.
    Preview->PrinterInstalled = [] { return true; };
    Preview->DisplayText("text", "", 0, false);
    EXPECT_TRUE(Preview->Button("print")->isEnabled());
}

TEST_F(frmPrintPreviewTest, PrintsTheSelectionWhenChosenAndElseTheWholeText) {
    Preview->DisplayText("alpha bravo charlie", "", 0, false);
    QTextCursor cursor = Preview->rtfFile->textCursor();
    // "alpha " takes positions 0 to 5, so 6 to 11 covers exactly "bravo".
    cursor.setPosition(6);
    cursor.setPosition(11, QTextCursor::KeepAnchor);
    // textCursor returned a copy; the selection reaches the window only when the cursor is set
    // back.
    Preview->rtfFile->setTextCursor(cursor);

    struct Case {
        bool ChooseSelection;
        std::string Expected;
    };
    int printed = 0;
    for (const Case& c : {Case{true, "bravo"}, Case{false, "alpha bravo charlie"}}) {
        // Each pass prints to a file of its own, so the second check cannot read the first result.
        const std::string pdf = Path("print" + std::to_string(++printed) + ".pdf");
        bool offeredSelection = false;
        // The callback refers to variables of this pass, which is sound because the print runs
        // inside the trigger below. It is replaced before the next print.
        Preview->ChoosePrinter = [&](QPrinter& printer, bool hasSelection) {
            offeredSelection = hasSelection;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(pdf));
            printer.setPrintRange(c.ChooseSelection ? QPrinter::Selection : QPrinter::AllPages);
            return true;
        };
        Preview->Button("print")->trigger();
        // The selection is offered in both passes; the range set in the callback decides what is
        // printed.
        EXPECT_TRUE(offeredSelection);
        const std::string text = PdfText(pdf);
        EXPECT_NE(text.find(c.Expected), std::string::npos) << text;
        if (c.ChooseSelection) {
            // Finding "bravo" proves little, since the full text contains it too. The missing
            // "alpha" shows that only the selection was printed.
            EXPECT_EQ(text.find("alpha"), std::string::npos) << text;
        }
        // Choosing all pages drops the selection, so the next print offers none.
        cursor.setPosition(6);
        cursor.setPosition(11, QTextCursor::KeepAnchor);
        Preview->rtfFile->setTextCursor(cursor);
    }
    // Cancelling the printer dialog prints nothing and says nothing.
    Preview->ChoosePrinter = [](QPrinter&, bool) { return false; };
    Preview->ButtonClick("print");
    EXPECT_TRUE(Messages.Messages.empty());
}

// A printer that does not take the document (here a PDF printer whose file cannot be made): the
// user is told, and the window stays open for another try.
TEST_F(frmPrintPreviewTest, APrintThePrinterDoesNotTakeIsReportedAndTheWindowStaysOpen) {
    Preview->DisplayText("alpha bravo charlie", "", 0, false);
    Preview->ChoosePrinter = [this](QPrinter& printer, bool) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        // Qt does not create missing folders for its output, so the PDF cannot be opened and the
        // print fails on any system.
        printer.setOutputFileName(QString::fromStdString(Path("no such folder/print.pdf")));
        return true;
    };
    Preview->ButtonClick("print");
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_THAT(Messages.Messages[0].Text, ::testing::StartsWith("There was a problem while printing."));
    EXPECT_TRUE(Preview->isVisible());
}

TEST_F(frmPrintPreviewTest, ClosingForgetsTheFileAndEmptiesTheBox) {
    WriteFile("log.txt", "text");
    // The last argument keeps the window above others. Closing has to undo that along with the
    // file and the text, because the same window is used again for the next preview.
    Preview->DisplayFile(Path("log.txt"), "", 0, true);
    EXPECT_TRUE(Preview->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    Preview->close();
    EXPECT_FALSE(Preview->isVisible());
    EXPECT_TRUE(Preview->CurrentFile.empty());
    EXPECT_EQ(Preview->rtfFile->toPlainText(), "");
    EXPECT_FALSE(Preview->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

} // namespace

// Message boxes on the offscreen platform: a path in the text is never broken across lines yet
// copied as written, and the box is wide enough for its title in a title bar.
#include "controls/MessageBoxFit.h"

#include "controls/NoticeBox.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTextLayout>

#include <gmock/gmock.h>

#include <vector>

namespace {

// Where the lines of the text start, laid out word-wrapped at that width in the box's font.
std::vector<qsizetype> LineStarts(const QString& text, int width) {
    QTextLayout layout(text, QApplication::font("QMessageBox"));
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    std::vector<qsizetype> starts;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        starts.push_back(line.textStart());
    }
    layout.endLayout();
    return starts;
}

// True when a line starts inside the part of the text from `from` for `length` characters.
bool BrokenInside(const QString& text, qsizetype from, qsizetype length, int width) {
    for (const qsizetype start : LineStarts(text, width)) {
        if (start > from && start < from + length) {
            return true;
        }
    }
    return false;
}

} // namespace

// Paths as the program's messages quote them, with slashes, hyphens, dots and blanks: laid
// out at every width from one where the path fits a line of its own to the whole text's, the
// path is never broken; the same text as given is broken inside the path at some width.
TEST(MessageBoxFitTest, APathIsNeverBrokenAcrossLines) {
    const struct {
        const char* before;
        const char* path;
        const char* after;
    } cases[] = {
        {"No external audio editor is set up: VeluraEdit could not be found in '",
         "/work/station/Program/Tools/VeluraEdit5/VeluraEdit",
         "'.\n\nSet Location in section [Tools] to the folder that holds it."},
        {"There was a problem opening the local temp file to copy into ('",
         "/work/wt-operview/build/demo-home/Demo/work12", "')\nThe error was: Not a directory"},
        {"There was a problem writing the log, and the error message was:\n\nCannot write \"",
         "/home/lumora/Lumora Network v4.5/Split Logs/20261216.log", "\": No space left on device"},
        {"The log of split 3 is read from ", "/srv/logs/split-3/2026-12-16.log",
         " while the scheduler's copy is missing."},
        // A report that leaves the quote open: the path runs to the end of its last name,
        // whether that is a plain word or a file's name with a hyphen and a stop in it.
        {"There was a problem opening a temporary file '", "/srv/st5 two words/Demo/work1",
         " and the error's description was reported as : \n\n\"No space left on device\""},
        {"There was a problem opening a temporary file '", "/srv/st5 two words/Demo-2/work-1/LUM3F2A.TMP",
         " and the error's description was reported as : \n\n\"No space left on device\""},
        // The break save's report as it stands, the quote closed.
        {"There was a problem opening a temporary file '", "/srv/st5 two words/Demo/work1",
         "' and the error's description was reported as : \n\n\"Too many open files\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const QString path = c.path;
        const QString text = c.before + path + c.after;
        const QString kept = MessageBoxFit::KeepPathsWhole(text);
        // Only joiners and no-break spaces were added: the text reads the same.
        EXPECT_EQ(MessageBoxFit::AsWritten(kept), text);
        // Where the path stands in the kept text: from its first character to its last.
        qsizetype pathStart = -1;
        qsizetype pathEnd = -1;
        for (qsizetype i = 0, written = 0; i < kept.size(); ++i) {
            if (kept[i] == QChar(MessageBoxFit::WordJoiner)) {
                continue;
            }
            if (written == QString(c.before).size()) {
                pathStart = i;
            }
            if (written == QString(c.before).size() + path.size()) {
                pathEnd = i;
            }
            ++written;
        }
        ASSERT_GE(pathStart, 0);
        ASSERT_GT(pathEnd, pathStart);
        bool plainBroke = false;
        const int pathWidth = QFontMetrics(QApplication::font("QMessageBox")).horizontalAdvance(path);
        for (int width = pathWidth + 40; width <= 1000; width += 5) {
            SCOPED_TRACE(width);
            EXPECT_FALSE(BrokenInside(kept, pathStart, pathEnd - pathStart, width));
            plainBroke = plainBroke || BrokenInside(text, text.indexOf(path), path.size(), width);
        }
        EXPECT_TRUE(plainBroke);
    }
    // Words without a slash are left alone, as is a slash between words of a sentence's
    // quotes that is no path.
    EXPECT_EQ(MessageBoxFit::KeepPathsWhole("You cannot Jump while a Break is playing"),
              "You cannot Jump while a Break is playing");
    EXPECT_EQ(MessageBoxFit::KeepPathsWhole("the split's log and the 'Play' button"),
              "the split's log and the 'Play' button");
}

TEST(MessageBoxFitTest, TheBoxIsWideEnoughForItsTitleBar) {
    const QString title = "Lumora Network ZE by Quillmarsh";
    QMessageBox box(QMessageBox::Warning, title, "You cannot Jump while a Break is playing", QMessageBox::Ok);
    MessageBoxFit::Fit(box);
    box.show();
    QApplication::processEvents();
    EXPECT_GE(box.width(), MessageBoxFit::TitleBarWidth(title));
    // A long text still sets the width, within its screen.
    QMessageBox wide(QMessageBox::Warning, "Lumora", QString(300, 'x'), QMessageBox::Ok);
    MessageBoxFit::Fit(wide);
    wide.show();
    QApplication::processEvents();
    EXPECT_LE(wide.width(), wide.screen()->availableGeometry().width());
}

// What a box shows whole is copied as it is written: a notice's text, or its path alone,
// selected and copied with Ctrl+C, and the same from a message box's text, carry none of the
// joiners that keep the path on one line, and its blanks are blanks, so that a path pasted into a
// shell or a file manager names the file.
TEST(MessageBoxFitTest, WhatABoxShowsWholeIsCopiedAsItIsWritten) {
    const QString path = "/home/lumora/Lumora Network v4.5/Split Logs/20261216.log";
    const QString text = "There was a problem writing the log:\n\nCannot write \"" + path +
                         "\": No space left on device.\nThe next try comes in a minute.";
    QClipboard& clipboard = *QGuiApplication::clipboard();
    // Selects the label's text from its first character to its last as shown, or the path
    // alone, and copies it with Ctrl+C.
    const auto copy = [&clipboard](QLabel& label, bool pathAlone) {
        const QString shown = label.text();
        EXPECT_NE(shown.indexOf(QChar(MessageBoxFit::WordJoiner)), -1) << "the path is kept whole on screen";
        const qsizetype from = pathAlone ? shown.indexOf('/') : 0;
        const qsizetype to = pathAlone ? shown.indexOf('"', from) : shown.size();
        label.setSelection(static_cast<int>(from), static_cast<int>(to - from));
        clipboard.clear();
        QKeyEvent keys(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, QStringLiteral("c"));
        QApplication::sendEvent(&label, &keys);
        QApplication::processEvents();
        return clipboard.text().toStdString();
    };

    NoticeBox notice(QMessageBox::Warning, "Lumora Network ZE", text);
    notice.show();
    EXPECT_EQ(copy(notice.TextLabel(), false), text.toStdString());
    EXPECT_EQ(copy(notice.TextLabel(), true), path.toStdString());

    QMessageBox box(QMessageBox::Warning, "Lumora Network ZE", text, QMessageBox::Ok);
    MessageBoxFit::Fit(box);
    box.show();
    auto* label = box.findChild<QLabel*>("qt_msgbox_label");
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    EXPECT_EQ(copy(*label, false), text.toStdString());
    EXPECT_EQ(copy(*label, true), path.toStdString());
}

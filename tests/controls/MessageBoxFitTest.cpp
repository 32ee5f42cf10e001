// Message boxes on the offscreen platform: a path in the text is never broken across lines,
// and the box is wide enough for its title in a title bar.
#include "controls/MessageBoxFit.h"

#include <QApplication>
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

TEST(MessageBoxFitTest, APathIsNeverBrokenAcrossLines) {
    const QString path = "/work/station/Program/Tools/VeluraEdit5/VeluraEdit";
    const QString text = "No external audio editor is set up: VeluraEdit could not be found in '" + path +
                         "'.\n\nSet Location in section [Tools] to the folder that holds it.";
    const QString kept = MessageBoxFit::KeepPathsWhole(text);
    // Only joiners were added: the text reads the same.
    QString shown = kept;
    shown.remove(QChar(MessageBoxFit::WordJoiner));
    EXPECT_EQ(shown, text);
    const qsizetype pathStart = kept.indexOf("in '") + 4;
    const qsizetype pathLength = kept.indexOf("'.") - pathStart;
    bool plainBroke = false;
    // Every width from one where the path fits on its own line to the whole text's.
    for (int width = 400; width <= 900; width += 5) {
        SCOPED_TRACE(width);
        EXPECT_FALSE(BrokenInside(kept, pathStart, pathLength, width));
        plainBroke = plainBroke || BrokenInside(text, text.indexOf(path), path.size(), width);
    }
    // The same layouts of the text as given do break the path somewhere.
    EXPECT_TRUE(plainBroke);
    // Words without a slash are left alone.
    EXPECT_EQ(MessageBoxFit::KeepPathsWhole("You cannot Jump while a Break is playing"),
              "You cannot Jump while a Break is playing");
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

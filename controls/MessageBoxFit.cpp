// Message boxes whose titles and paths stand whole.
#include "controls/MessageBoxFit.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QScreen>
#include <QSpacerItem>

#include <algorithm>

namespace {

// A window manager's title bar holds the window's icon and three buttons beside the title:
// some 150 pixels in the common themes at 96 dpi. Qt's own allowance (50) left the title cut.
constexpr int kTitleBarDecorations = 160;
// The box keeps this much of its screen free beside it.
constexpr int kScreenMargin = 40;

} // namespace

namespace MessageBoxFit {

QString KeepPathsWhole(const QString& text) {
    QString kept;
    kept.reserve(text.size());
    qsizetype wordStart = 0;
    const auto flush = [&](qsizetype end) {
        const QString word = text.mid(wordStart, end - wordStart);
        if (!word.contains('/')) {
            kept += word;
            return;
        }
        for (qsizetype i = 0; i < word.size(); ++i) {
            if (word[i] == '/' && i > 0) {
                kept += QChar(WordJoiner);
            }
            kept += word[i];
            if (word[i] == '/' && i + 1 < word.size()) {
                kept += QChar(WordJoiner);
            }
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isSpace()) {
            flush(i);
            kept += text[i];
            wordStart = i + 1;
        }
    }
    flush(text.size());
    return kept;
}

int TitleBarWidth(const QString& title) {
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    if (font.pointSizeF() > 0) {
        font.setPointSizeF(font.pointSizeF() * 1.15);
    }
    return QFontMetrics(font).horizontalAdvance(title) + kTitleBarDecorations;
}

void Fit(QMessageBox& box) {
    box.setText(KeepPathsWhole(box.text()));
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr) {
        return;
    }
    int width = TitleBarWidth(box.windowTitle());
    if (const QScreen* screen = box.screen()) {
        width = std::min(width, screen->availableGeometry().width() - kScreenMargin);
    }
    // The box sizes itself to its layout's least width when it is shown: a row of that width
    // under its buttons holds it open.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  std::max(1, grid->columnCount()));
}

} // namespace MessageBoxFit

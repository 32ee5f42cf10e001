// Message boxes whose titles and paths stand whole.
#include "controls/MessageBoxFit.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QScreen>
#include <QSpacerItem>

#include <algorithm>
#include <vector>

namespace {

// A window manager's title bar holds the window's icon and three buttons beside the title:
// some 150 pixels in the common themes at 96 dpi. Qt's own allowance (50) left the title cut.
constexpr int kTitleBarDecorations = 160;
// The box keeps this much of its screen free beside it.
constexpr int kScreenMargin = 40;

} // namespace

namespace MessageBoxFit {

QString KeepPathsWhole(const QString& text) {
    const qsizetype length = text.size();
    // Which characters belong to a path: a quoted one from its opening quote to its closing
    // one, blanks and all (a folder may be named "Lumora Network"), and any run without blanks
    // that holds a slash, with the quotes and stops around it.
    std::vector<bool> inPath(static_cast<std::size_t>(length), false);
    const auto mark = [&inPath](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            inPath[static_cast<std::size_t>(i)] = true;
        }
    };
    for (qsizetype i = 0; i + 1 < length; ++i) {
        const QChar quote = text[i];
        if ((quote != '\'' && quote != '"') || text[i + 1] != '/' ||
            (i > 0 && text[i - 1].isLetterOrNumber())) {
            continue;
        }
        // The closing quote is the first of its kind that no letter or digit follows, on the
        // same line ("it's" inside a path is no end of it).
        qsizetype lineEnd = i + 2;
        bool closed = false;
        for (; lineEnd < length && text[lineEnd] != '\n'; ++lineEnd) {
            if (text[lineEnd] == quote && (lineEnd + 1 == length || !text[lineEnd + 1].isLetterOrNumber())) {
                mark(i, lineEnd + 1);
                closed = true;
                break;
            }
        }
        if (closed) {
            i = lineEnd;
            continue;
        }
        // Not closed on its line (a report that names its file last and leaves the quote open):
        // the path runs to the end of the line's last word that holds a slash, its blanks and all.
        const qsizetype lastSlash = text.lastIndexOf('/', lineEnd - 1);
        qsizetype end = lastSlash;
        while (end < lineEnd && !text[end].isSpace()) {
            ++end;
        }
        mark(i, end);
        i = end;
    }
    qsizetype wordStart = 0;
    for (qsizetype i = 0; i <= length; ++i) {
        if (i == length || text[i].isSpace()) {
            if (text.mid(wordStart, i - wordStart).contains('/')) {
                mark(wordStart, i);
            }
            wordStart = i + 1;
        }
    }
    // A joiner between every two characters of a path: the line breaker would otherwise break
    // it after a slash or a hyphen. A blank in it becomes a no-break space, as Qt's layout
    // breaks at a blank whatever joins it to its neighbours.
    QString kept;
    kept.reserve(length * 2);
    for (qsizetype i = 0; i < length; ++i) {
        kept += inPath[static_cast<std::size_t>(i)] && text[i] == ' ' ? QChar(NoBreakSpace) : text[i];
        if (i + 1 < length && inPath[static_cast<std::size_t>(i)] &&
            inPath[static_cast<std::size_t>(i + 1)]) {
            kept += QChar(WordJoiner);
        }
    }
    return kept;
}

QString AsWritten(const QString& kept) {
    QString written;
    written.reserve(kept.size());
    const auto joinerAt = [&kept](qsizetype i) {
        return i >= 0 && i < kept.size() && kept[i] == QChar(WordJoiner);
    };
    for (qsizetype i = 0; i < kept.size(); ++i) {
        if (kept[i] == QChar(WordJoiner)) {
            continue;
        }
        // A no-break space of a path stands between joiners; one of the text's own is kept.
        const bool pathBlank = kept[i] == QChar(NoBreakSpace) && (joinerAt(i - 1) || joinerAt(i + 1));
        written += pathBlank ? QChar(' ') : kept[i];
    }
    return written;
}

void CopyAsWritten() {
    // The clipboard of the application now living: watched once.
    static QPointer<QClipboard> watched;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr || watched == clipboard) {
        return;
    }
    watched = clipboard;
    // Put right once the copy that set it has returned: the widget copying may still hold the
    // data it gave the clipboard while the change is announced.
    QObject::connect(
        clipboard, &QClipboard::changed, clipboard,
        [clipboard](QClipboard::Mode mode) {
            const QString text = OwnText(*clipboard, mode);
            if (text.contains(QChar(WordJoiner))) {
                clipboard->setText(AsWritten(text), mode);
            }
        },
        Qt::QueuedConnection);
}

QString OwnText(const QClipboard& clipboard, QClipboard::Mode mode) {
    // Qt announces a change also when another program takes the clipboard or the selection
    // (every mouse selection on the desktop does), and reading what another program holds waits
    // for that program to answer, seconds when it does not. Whether the program itself holds
    // it, Qt knows without asking anyone. The clipboard of a platform without a display (the
    // offscreen one) lives in the program alone and holds nothing but the program's own, though
    // Qt says the program owns none of it.
    const bool inProgramOnly = QGuiApplication::platformName() == QStringLiteral("offscreen") ||
                               QGuiApplication::platformName() == QStringLiteral("minimal");
    const bool own = inProgramOnly || (mode == QClipboard::Clipboard   ? clipboard.ownsClipboard()
                                       : mode == QClipboard::Selection ? clipboard.ownsSelection()
                                                                       : false);
    if (!own) {
        return {};
    }
    // Taken by another program since: what Qt hands back then is its stand-in for the other
    // program's data, which would ask that program as it is read.
    const QMimeData* data = clipboard.mimeData(mode);
    if (data == nullptr || data->inherits("QInternalMimeData")) {
        return {};
    }
    return data->text();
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
    // A path a message names can be selected and copied, whatever the style allows by itself.
    box.setTextInteractionFlags(box.textInteractionFlags() | Qt::TextSelectableByMouse);
    CopyAsWritten();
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

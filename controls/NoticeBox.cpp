// A notice's box: icon, text that scrolls where the screen is too low for it, and OK.
#include "controls/NoticeBox.h"

#include "controls/MessageBoxFit.h"
#include "controls/NoticePlacement.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace {

// A line a reader takes in at one glance, and the most of the screen a box may take.
constexpr int kNoticeReadableWidth = 500;
constexpr int kNoticeScreenMargin = 40;

QPixmap IconPicture(QMessageBox::Icon icon, const QWidget& widget) {
    QStyle::StandardPixmap standard = QStyle::SP_CustomBase;
    switch (icon) {
    case QMessageBox::Information:
        standard = QStyle::SP_MessageBoxInformation;
        break;
    case QMessageBox::Warning:
        standard = QStyle::SP_MessageBoxWarning;
        break;
    case QMessageBox::Critical:
        standard = QStyle::SP_MessageBoxCritical;
        break;
    case QMessageBox::Question:
        standard = QStyle::SP_MessageBoxQuestion;
        break;
    case QMessageBox::NoIcon:
        return {};
    }
    const int size = widget.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &widget);
    return widget.style()->standardIcon(standard, nullptr, &widget).pixmap(size, size);
}

// The widest run of the text that the line breaker keeps together: a word, or a path with the
// joiners that keep it whole.
int WidestWord(const QString& text, const QFontMetrics& metrics) {
    int widest = 0;
    for (const QString& line : text.split('\n')) {
        for (const QString& word : line.split(' ', Qt::SkipEmptyParts)) {
            widest = std::max(widest, metrics.horizontalAdvance(word));
        }
    }
    return widest;
}

} // namespace

NoticeBox::NoticeBox(QMessageBox::Icon icon, const QString& title, const QString& text, QWidget* parent)
    : QDialog(parent), m_icon(icon), m_text(text) {
    setWindowTitle(title);
    setObjectName("notice");
    m_iconLabel = new QLabel(this);
    m_iconLabel->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    m_label = new QLabel(this);
    m_label->setObjectName("noticeText");
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_area = new QScrollArea(this);
    m_area->setFrameShape(QFrame::NoFrame);
    m_area->setWidgetResizable(true);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_area->setWidget(m_label);
    m_area->setBackgroundRole(QPalette::Window);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* grid = new QGridLayout(this);
    grid->addWidget(m_iconLabel, 0, 0, Qt::AlignTop);
    grid->addWidget(m_area, 0, 1);
    grid->addWidget(buttons, 1, 0, 1, 2);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    SetIcon(icon);
    SetText(text);
}

void NoticeBox::SetIcon(QMessageBox::Icon icon) {
    m_icon = icon;
    const QPixmap picture = IconPicture(icon, *this);
    m_iconLabel->setPixmap(picture);
    m_iconLabel->setVisible(!picture.isNull());
}

void NoticeBox::SetText(const QString& text) {
    m_text = text;
    m_label->setText(MessageBoxFit::KeepPathsWhole(text));
    MessageBoxFit::CopyAsWritten();
    Fit();
}

int NoticeBox::TextWidth(int naturalWidth, int widestWord, int screenWidth) {
    const int most = std::max(1, screenWidth - 2 * kNoticeScreenMargin);
    const int readable = std::min(naturalWidth, kNoticeReadableWidth);
    return std::min(most, std::max(readable, widestWord));
}

void NoticeBox::Fit() {
    const QScreen* shown = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    const QRect free = shown != nullptr ? shown->availableGeometry() : QRect(0, 0, 1280, 720);
    const QFontMetrics metrics(m_label->font());
    const QString shownText = m_label->text();
    int natural = 0;
    for (const QString& line : shownText.split('\n')) {
        natural = std::max(natural, metrics.horizontalAdvance(line));
    }
    // The box is never narrower than its title bar needs, less what stands beside the text.
    const int beside = m_iconLabel->isVisible() ? m_iconLabel->sizeHint().width() : 0;
    const QMargins margins = layout()->contentsMargins();
    const int around = beside + layout()->spacing() + margins.left() + margins.right();
    const int titled = MessageBoxFit::TitleBarWidth(windowTitle()) - around;
    int width =
        TextWidth(std::max(natural + 1, titled), WidestWord(shownText, metrics), free.width() - around);
    const int textHeight = m_label->heightForWidth(width);
    // What the box needs beside its text: the button row and the margins, and the window
    // manager's frame around it.
    const int buttonRow = m_ok->sizeHint().height() + layout()->spacing();
    const int room =
        free.height() - NoticePlacement::FrameHeight - margins.top() - margins.bottom() - buttonRow;
    int height = textHeight;
    if (textHeight > room) {
        // The text scrolls: its bar stands beside it.
        height = std::max(metrics.height(), room);
        width += m_area->verticalScrollBar()->sizeHint().width();
    }
    m_area->setFixedSize(width, height);
    adjustSize();
}

// The about box on screen.
#include "mainwindow/ui/frmAbout.h"

#include "controls/ControlUnits.h"
#include "controls/uHoverButton.h"
#include "platform/AppInfo.h"
#include "platform/TextCodec.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QProcess>
#include <QStyle>
#include <QUrl>

#include <algorithm>

namespace {

// The size is set in fractional points, since an integer size could not hold 8.25. The underlined
// variant is for the two links.
QFont Tahoma(bool underline = false) {
    QFont font(ControlUnits::FontFamily("Tahoma"));
    font.setPointSizeF(8.25);
    font.setUnderline(underline);
    return font;
}

// A line is a plain child widget filled with its Window colour; without autoFillBackground the
// colour would not be painted. The caller sets the geometry, and the parent deletes the widget.
QWidget* NewLine(QWidget* parent, int32_t colour) {
    auto* line = new QWidget(parent);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, ControlUnits::ToQColor(colour));
    line->setPalette(palette);
    line->setAutoFillBackground(true);
    return line;
}

} // namespace

// The order matters: the font is set before Form_Load because the labels inherit it and NewLabel
// measures their text with it, and the hooks are in place before the first button or link exists
// to use them.
frmAbout::frmAbout(QWidget* owner) : QDialog(owner) {
    // A fixed dialog border, no minimise or maximise button, no taskbar entry of its own.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    setFont(Tahoma());
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ControlUnits::ToQColor(ControlUnits::SystemWindow));
    setPalette(palette);
    setAutoFillBackground(true);
    // At 96 dpi a pixel is 15 twips, so the 6300 by 5430 twips become 420 by 362 pixels.
    setFixedSize(Px(DesignWidth), Px(DesignHeight));

    m_box.OpenLink = [](const std::string& url) {
        // The shell's failures to open a link are not reported.
        QDesktopServices::openUrl(QUrl(TextCodec::ToQString(url)));
    };
    m_box.StartProgram = [](const std::string& program) {
        // The program alone, no shell and no arguments: the path is a setting, not a command line.
        return QProcess::startDetached(TextCodec::ToQString(program), QStringList());
    };
    // Qt keeps override cursors on a stack, so each SetBusy(true) needs its SetBusy(false), or the
    // wait cursor stays over the whole program.
    m_box.SetBusy = [](bool busy) {
        if (busy) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
        } else {
            QApplication::restoreOverrideCursor();
        }
    };
    Form_Load();
}

frmAbout::~frmAbout() = default;

int32_t frmAbout::Px(double twips) const {
    return ControlUnits::TwipsToPixels(twips, logicalDpiX());
}

QLabel* frmAbout::NewLabel(const QString& text, int32_t left, int32_t top, int32_t width) {
    auto* label = new QLabel(text, this);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->move(Px(left), Px(top));
    // A positive width, in twips, fixes the column and takes just the height from the text; 0 lets
    // the label shrink to its text.
    if (width > 0) {
        label->resize(Px(width), label->sizeHint().height());
    } else {
        label->adjustSize();
    }
    return label;
}

void frmAbout::Form_Load() {
    setWindowTitle(TextCodec::ToQString(cAboutBox::Caption()));
    m_lblProductNameDesc = NewLabel(TextCodec::ToQString(AppInfo::ProductName()), 660, 420, 4605);
    m_lblVersion = NewLabel(TextCodec::ToQString(m_box.VersionLabel()), 660, 720, 4605);
    m_lblCopyright = NewLabel(TextCodec::ToQString(AppInfo::LegalNotice()), 660, 1020, 4605);
    m_lblWarning =
        NewLabel(QStringLiteral("Warning: this computer program is protected by copyright law and "
                                "international treaties. Unauthorised reproduction or distribution "
                                "of this program, or any portion of it, may result in severe civil "
                                "and criminal penalties, and will be prosecuted to the maximum "
                                "extent possible under the law."),
                 660, 1320, 4575);
    m_lblWarning->setWordWrap(true);
    // Replaces the height from NewLabel, which was measured before word wrap was on. 3885 - 1320 -
    // 120 = 2445 twips reach from the label's top to 120 twips above the etched line.
    m_lblWarning->resize(Px(4575), Px(3885 - 1320 - 120));

    // The etched line: grey, with a white line two pixels high below it.
    NewLine(this, ControlUnits::System3DShadow)->setGeometry(Px(660), Px(3885), Px(RightMargin - 660), 1);
    NewLine(this, 0xFFFFFF)->setGeometry(Px(660), Px(3900), Px(RightMargin - 660), 2);

    const QLabel* webCaption = NewLabel(QStringLiteral("Support Website:"), 660, 4020, 0);
    const QLabel* emailCaption = NewLabel(QStringLiteral("Support e-mail:"), 660, 4260, 0);
    m_lblSupportWeb = NewLabel(TextCodec::ToQString(m_box.SupportWeb), 1980, 4020, 0);
    m_lblSupportEmail = NewLabel(TextCodec::ToQString(m_box.SupportEmail), 1980, 4260, 0);
    // The font standing in for Tahoma runs wider: the links keep clear of their captions.
    const int32_t linksLeft = std::max(
        Px(1980), std::max(webCaption->geometry().right(), emailCaption->geometry().right()) + Px(90));
    for (QLabel* link : {m_lblSupportWeb, m_lblSupportEmail}) {
        // Worked at 96 dpi: Px(1980) is 132 and Px(90) is 6, so captions ending at pixel 140 push
        // both links to 146, while captions ending at 110 leave them at 132. The vertical place is
        // kept.
        link->move(linksLeft, link->y());
        link->setFont(Tahoma(true));
        QPalette linkPalette = link->palette();
        linkPalette.setColor(QPalette::WindowText, ControlUnits::ToQColor(LinkColour));
        link->setPalette(linkPalette);
        link->setCursor(Qt::PointingHandCursor);
        link->adjustSize();
        // A QLabel has no clicked signal, so eventFilter turns the mouse releases on the two links
        // into clicks.
        link->installEventFilter(this);
    }

    m_cmdSysInfo = new uHoverButton(this);
    m_cmdSysInfo->SetPicture(style()->standardIcon(QStyle::SP_ComputerIcon));
    m_cmdSysInfo->setToolTip(QStringLiteral("System Information"));
    m_cmdSysInfo->setGeometry(Px(120), Px(4800), Px(495), Px(495));
    QObject::connect(m_cmdSysInfo, &QAbstractButton::clicked, this, [this] { m_box.StartSysInfo(); });

    m_cmdOK = new uHoverButton(this);
    m_cmdOK->SetCaption("OK");
    // The left edge is at 6150 - 1275 = 4875 twips, so that the button ends at RightMargin like
    // the etched line.
    m_cmdOK->setGeometry(Px(RightMargin - 1275), Px(4920), Px(1275), Px(375));
    QObject::connect(m_cmdOK, &QAbstractButton::clicked, this, [this] { accept(); });
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event) {
    // Only a left release on one of the two links counts, and returning true ends its handling
    // there. Other events go on to the base class and from there to the label.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == m_lblSupportWeb) {
            m_box.lblSupportWeb_Click();
            return true;
        }
        if (watched == m_lblSupportEmail) {
            m_box.lblSupportEmail_Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

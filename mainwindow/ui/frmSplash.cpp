// The start-up splash window on screen.
#include "mainwindow/ui/frmSplash.h"

#include "controls/ControlUnits.h"
#include "platform/TextCodec.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace {

QFont Arial(double points, bool bold = false) {
    QFont font(ControlUnits::FontFamily("Arial"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// Works on a copy of the label's palette and hands it back, so only the text colour changes and
// its other colours stay. The fade calls this again on each step.
void SetTextColour(QLabel& label, uint32_t colour) {
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, ControlUnits::ToQColor(static_cast<int32_t>(colour)));
    label.setPalette(palette);
}

// The label belongs to the given parent, and Qt deletes it with that parent, so no code here frees
// it.
QLabel* NewLabel(QWidget* parent, const QFont& font, Qt::Alignment alignment) {
    auto* label = new QLabel(parent);
    label->setFont(font);
    label->setAlignment(alignment);
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

// A step picture: a disc with the step's letter, grey while the step waits and green once
// it is done ("...on").
QPixmap StepPicture(int32_t size, QChar letter, bool on) {
    QPixmap picture(size, size);
    // A new pixmap's content is undefined, so it is cleared first; the corners outside the disc
    // would otherwise show garbage.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor face = on ? QColor(0x2E, 0xA0, 0x43) : QColor(0xB8, 0xB8, 0xB8);
    painter.setPen(QPen(face.darker(130), 1.5));
    painter.setBrush(face);
    // The inset leaves room for the outline. At size 32 the circle runs from 1.5 to 30.5, and the
    // 1.5-wide pen reaches 0.75 further, still inside the picture.
    painter.drawEllipse(QRectF(1.5, 1.5, size - 3.0, size - 3.0));
    QFont font = Arial(10, true);
    // The pixel size replaces the 10 points, so the letter follows the disc and not the screen's
    // resolution: size 32 gives 16 pixels, size 12 gives the minimum of 8.
    font.setPixelSize(std::max(8, size / 2));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QString(letter));
    return picture;
}

} // namespace

// Builds the labels and pictures once, then lays them out through Form_Load. The order matters:
// Form_Load reaches every label made here and looks up the step pictures.
frmSplash::frmSplash(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFont(Arial(8.25));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);
    setFixedSize(Px(cSplashLayout::InnerWidth), Px(cSplashLayout::InnerHeight));

    m_imgLogo = new QLabel(this);
    m_lblProductName = NewLabel(this, Arial(21.75, true), Qt::AlignRight | Qt::AlignVCenter);
    m_lblVersion = NewLabel(this, Arial(14.25), Qt::AlignRight | Qt::AlignVCenter);
    m_lblStatus = NewLabel(this, Arial(8.25), Qt::AlignRight | Qt::AlignVCenter);
    m_lblStatus->setText(QStringLiteral("Loading"));

    m_picCompany = new QWidget(this);
    m_picCompany->setAutoFillBackground(true);
    m_picCompany->setPalette(palette);
    m_imgBars = new QLabel(m_picCompany);
    // The maker's name in two words on one baseline, the second bold in the maker's magenta.
    m_lblCompanyFirst = NewLabel(m_picCompany, Arial(9.75), Qt::AlignLeft | Qt::AlignBottom);
    m_lblCompanyFirst->setText(QStringLiteral("Quill"));
    m_lblCompanySecond = NewLabel(m_picCompany, Arial(9.75, true), Qt::AlignLeft | Qt::AlignBottom);
    m_lblCompanySecond->setText(QStringLiteral("marsh"));
    SetTextColour(*m_lblCompanySecond, cSplashLayout::MakerMagenta);
    // Fits both labels to their text now, because picCompany_Resize uses the first one's width and
    // height to place the pair.
    m_lblCompanyFirst->adjustSize();
    m_lblCompanySecond->adjustSize();

    BuildImageList();
    m_tmrFade.setInterval(FadeIntervalMs);
    // The result of tmrFade_Timer is dropped here; the handler stops the timer itself when the
    // fade ends.
    QObject::connect(&m_tmrFade, &QTimer::timeout, this, [this] { tmrFade_Timer(); });
    Form_Load();
}

frmSplash::~frmSplash() {
    m_tmrFade.stop();
}

// A twip is 1/1440 inch, so at 96 dpi 15 twips make one pixel. The horizontal resolution serves
// for heights too, which keeps proportions equal.
int32_t frmSplash::Px(double twips) const {
    return ControlUnits::TwipsToPixels(twips, logicalDpiX());
}

void frmSplash::SetGeometryTwips(QWidget& widget, const TwipsRect& place) const {
    // Sizes below zero are raised to zero; the position may still be negative.
    widget.setGeometry(Px(place.Left), Px(place.Top), std::max(0, Px(place.Width)),
                       std::max(0, Px(place.Height)));
}

// ---- Pictures ----

void frmSplash::BuildImageList() {
    const int32_t icon = Px(cSplashLayout::IconSize);
    const std::pair<const char*, QChar> steps[] = {
        {"local", 'L'}, {"playout", 'A'}, {"security", 'S'}, {"opendatabase", 'D'}, {"validate", 'V'},
    };
    for (const auto& [key, letter] : steps) {
        // Each step is stored under two keys, such as "local" for waiting and "localon" for done.
        // ShowIcons finds them by the picture name that the layout gives.
        m_imgIconList[key] = StepPicture(icon, letter, false);
        m_imgIconList[std::string(key) + "on"] = StepPicture(icon, letter, true);
    }
    m_imgIconList["lt"] = StepPicture(icon, QChar(0x25B8), false);

    // The logo: the product's name over a sweep, the word "Network" set into its foot.
    const QSize logoSize(Px(m_layout.Logo().Width), Px(m_layout.Logo().Height));
    QPixmap logo(logoSize);
    logo.fill(Qt::white);
    {
        // The inner block ends the painter before the pixmap is handed to its label; a pixmap
        // should not be copied while it is being painted on.
        QPainter painter(&logo);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath sweep;
        sweep.moveTo(0, logoSize.height() * 0.62);
        sweep.cubicTo(logoSize.width() * 0.35, logoSize.height() * 0.30, logoSize.width() * 0.70,
                      logoSize.height() * 0.95, logoSize.width(), logoSize.height() * 0.55);
        painter.setPen(
            QPen(ControlUnits::ToQColor(cSplashLayout::MakerMagenta), Px(60), Qt::SolidLine, Qt::RoundCap));
        painter.drawPath(sweep);
        QFont font = Arial(40, true);
        font.setPixelSize(Px(1000));
        painter.setFont(font);
        painter.setPen(QColor(0x2B, 0x2B, 0x2B));
        painter.drawText(QRect(0, 0, logoSize.width(), logoSize.height() / 2 + Px(200)),
                         Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("Lumora"));
    }
    m_imgLogo->setPixmap(logo);

    const int32_t barsSize = Px(cSplashLayout::BarsSize);
    QPixmap bars(barsSize, barsSize);
    bars.fill(Qt::white);
    {
        QPainter painter(&bars);
        const QColor colours[] = {QColor(0xB8, 0xB8, 0xB8),
                                  ControlUnits::ToQColor(cSplashLayout::MakerMagenta)};
        // The bars fill the picture's left part; the maker's name stands over the rest.
        const int32_t count = 5;
        // Each bar takes one width plus an equal gap, within three fifths of the picture. For 100
        // pixels, 60 / 10 gives bars 6 wide starting at 3, 15, 27, 39 and 51, with heights from 20
        // to 100. Below 17 pixels the integer division gives width 0.
        const int32_t width = barsSize * 3 / 5 / (2 * count);
        for (int32_t i = 0; i < count; ++i) {
            const int32_t height = barsSize * (i + 1) / count;
            painter.fillRect(i * 2 * width + width / 2, barsSize - height, width, height, colours[i % 2]);
        }
    }
    m_imgBars->setPixmap(bars);
}

// An unknown key gives a null pixmap, which leaves the icon's label without a picture.
QPixmap frmSplash::Picture(const std::string& key) const {
    const auto found = m_imgIconList.find(key);
    return found != m_imgIconList.end() ? found->second : QPixmap();
}

// ---- Loading and showing ----

void frmSplash::Form_Load() {
    // The layout must be loaded first, since the places and the name's colour below are read from
    // it.
    m_layout.Load();
    SetGeometryTwips(*m_imgLogo, m_layout.Logo());
    SetGeometryTwips(*m_lblProductName, m_layout.ProductName());
    SetTextColour(*m_lblProductName, m_layout.ProductNameColour());
    m_lblProductName->setText(QStringLiteral("Network"));
    m_lblVersion->setText(TextCodec::ToQString(cSplashLayout::VersionText()));
    m_lblVersion->adjustSize();
    m_lblVersion->move(Px(m_layout.VersionLeft()), Px(m_layout.VersionTop()));
    SetGeometryTwips(*m_lblStatus, m_layout.Status());
    ShowIcons();
}

// Loads and centres only on the first call after construction or Unload; later calls just bring
// the window forward where it stands.
void frmSplash::Show() {
    if (!m_loaded) {
        Form_Load();
        m_loaded = true;
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            // For a screen area of 1920 x 1040 at the origin and a 400 x 300 window, this is (959,
            // 519) - (199, 149), so the corner goes to (760, 370).
            move(area.center() - rect().center());
        }
    }
    show();
    raise();
    // Painted now: the start-up keeps the thread busy until its first wait.
    repaint();
}

// Resets the layout and hides the window but keeps its widgets, so the next Show loads and centres
// afresh.
void frmSplash::Unload() {
    m_tmrFade.stop();
    m_layout.Unload();
    ShowIcons();
    hide();
    m_loaded = false;
}

void frmSplash::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Starting a running timer would begin its interval again, so it is started only when idle. A
    // finished fade is not repeated when the window is shown again.
    if (!m_layout.FadeDone() && !m_tmrFade.isActive()) {
        m_tmrFade.start();
    }
}

void frmSplash::SetFloating(bool floating) {
    m_floating = floating;
    // Read before the flag changes, because afterwards the window is already hidden.
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, floating);
    // Changing a window's flags hides it; it comes back where it was, without taking the focus.
    if (shown) {
        show();
    }
}

// Advances the fade by one step and returns whether it goes on. When the layout reports no further
// step, the timer stops and the colour stays as last set.
bool frmSplash::tmrFade_Timer() {
    if (!m_layout.FadeStep()) {
        m_tmrFade.stop();
        return false;
    }
    SetTextColour(*m_lblProductName, m_layout.ProductNameColour());
    return true;
}

// ---- Status line and step icons ----

void frmSplash::SetCurrentAction(const std::string& action) {
    m_lblStatus->setText(TextCodec::ToQString(action));
    if (m_lblStatus->isVisible()) {
        // Painted at once, since a busy thread would not get round to a queued paint before the
        // next action.
        m_lblStatus->repaint();
    }
}

void frmSplash::SetNumberIcons(int16_t numberIcons) {
    m_layout.SetNumberIcons(numberIcons);
    ShowIcons();
}

void frmSplash::SetIconInfo(int16_t iconIndex, const std::string& iconReference,
                            const std::string& iconDescription) {
    m_layout.SetIconInfo(iconIndex, iconReference, iconDescription);
    ShowIcons();
    // Only this step's picture is painted at once. An index outside the icons made so far gives
    // null and is passed over.
    if (QLabel* icon = IconImage(iconIndex); icon != nullptr && icon->isVisible()) {
        icon->repaint();
    }
}

// Steps count from 1. With six entries, 1 to 5 are valid, while 0, 6 and negative numbers give
// null; testing the lower bound first keeps a negative index from turning into a huge unsigned
// one.
QLabel* frmSplash::IconImage(int16_t i) const {
    return i >= 1 && static_cast<std::size_t>(i) < m_imgIcon.size() ? m_imgIcon[static_cast<std::size_t>(i)]
                                                                    : nullptr;
}

QLabel* frmSplash::IconDescription(int16_t i) const {
    return i >= 1 && static_cast<std::size_t>(i) < m_lblIconDescription.size()
               ? m_lblIconDescription[static_cast<std::size_t>(i)]
               : nullptr;
}

// Brings the labels into line with the layout's icons, so it is called after each change to the
// layout and may be repeated freely.
void frmSplash::ShowIcons() {
    const std::vector<cSplashLayout::StepIcon>& icons = m_layout.Icons();
    // Icons once made stay while the window lives, hidden when not in use.
    while (m_imgIcon.size() < icons.size()) {
        auto* image = new QLabel(this);
        image->setAlignment(Qt::AlignCenter);
        auto* caption = NewLabel(this, Arial(8.25), Qt::AlignHCenter | Qt::AlignTop);
        caption->setWordWrap(true);
        SetTextColour(*caption, 0x000000);
        // Both lists grow together, so one index always finds a picture and its caption. Entry 0
        // gets a pair only to keep the indexes equal to the step numbers; the loop below starts at
        // 1.
        m_imgIcon.push_back(image);
        m_lblIconDescription.push_back(caption);
    }
    for (std::size_t i = 1; i < icons.size(); ++i) {
        const cSplashLayout::StepIcon& icon = icons[i];
        QLabel& image = *m_imgIcon[i];
        QLabel& caption = *m_lblIconDescription[i];
        image.setPixmap(Picture(icon.Picture));
        caption.setText(TextCodec::ToQString(icon.Caption));
        SetGeometryTwips(image, icon.Icon);
        SetGeometryTwips(caption, icon.Label);
        image.setVisible(icon.Visible);
        caption.setVisible(icon.Visible);
    }
    SetGeometryTwips(*m_picCompany, m_layout.Company());
    picCompany_Resize();
}

void frmSplash::picCompany_Resize() {
    const TwipsRect bars = m_layout.Bars();
    SetGeometryTwips(*m_imgBars, bars);
    // The layout reckons in twips, so the label's pixel height is converted for it and the answer
    // converted back.
    const int32_t labelHeight = ControlUnits::PixelsToTwips(m_lblCompanyFirst->height(), logicalDpiX());
    const int32_t top = Px(m_layout.NameLabelsTop(labelHeight));
    // The name starts just past the part that the bars fill: with the picture at 0 and 100 pixels
    // wide, at 96 dpi this is 60 + 2 = 62. The bars must therefore be placed first.
    const int32_t left = m_imgBars->x() + m_imgBars->width() * 3 / 5 + Px(30);
    m_lblCompanyFirst->move(left, top);
    m_lblCompanySecond->move(left + m_lblCompanyFirst->width(), top);
}

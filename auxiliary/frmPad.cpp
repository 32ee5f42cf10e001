// The cart pad window.
#include "auxiliary/frmPad.h"

#include "auxiliary/PadWidget.h"
#include "controls/ControlUnits.h"
#include "controls/VirtualKeys.h"
#include "controls/uHWndGrab.h"
#include "coordinator/LumoraNet4ZE_FN.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/IMainWindowServices.h"
#include "platform/GeneralHelper.h"
#include "playout/Directory.h"
#include "split/AdvertLog_FN.h"

#include <QApplication>
#include <QKeyEvent>

#include <cmath>

namespace {

constexpr int32_t DesignBackColour = 0xFFC0C0;

} // namespace

frmPad::frmPad(MediaPreview* preview, QWidget* parent) : QMdiSubWindow(parent) {
    setWindowTitle(QStringLiteral("Pad"));
    // Closing destroys the pad, so a pointer to it must not be kept in use after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    m_inner = new QWidget;
    m_inner->setAutoFillBackground(true);
    m_inner->setFont(ControlUnits::MakeFont("Arial", 8));
    ctlPad = new PadWidget(preview, m_inner);
    ctlPad->BrowseForCart = [this](std::string& reference) { ctlPad_BrowseForCart(reference); };
    setWidget(m_inner);
    m_inner->installEventFilter(this);
    // Runs after setWidget, which brings m_inner and the control into this window's tree, where
    // findChildren reaches them.
    PreviewKeysOf(*this);
    QPalette colours = m_inner->palette();
    colours.setColor(QPalette::Window, ControlUnits::ToQColor(DesignBackColour));
    m_inner->setPalette(colours);
    HWndGrab1 = new uHWndGrab(*this);
    HWndGrab1->setminheight(3675);
    HWndGrab1->setminwidth(3480);
    HWndGrab1->setmaxheight(20000);
    HWndGrab1->setmaxwidth(4575);
    HWndGrab1->setlimitsize(true);
    // Needs HWndGrab1, whose limits it applies: 3315 is raised to the minimum width of 3480, while
    // 5355 lies between 3675 and 20000 and stays. At 96 dpi that is 232 by 357 pixels.
    ResizeTwips(3315, 5355);
}

void frmPad::Load() {
    // Without the main window's services the design colour from the constructor stays.
    if (MainWindowServices != nullptr) {
        QPalette colours = m_inner->palette();
        colours.setColor(QPalette::Window, ControlUnits::ToQColor(MainWindowServices->RendererPanelColour(
                                               IMainWindowServices::Renderer::Default)));
        m_inner->setPalette(colours);
    }
    // Only the width goes back to the minimum; the height is read from the window as it stands and
    // kept within the limits.
    ResizeTwips(HWndGrab1->minwidth(), ToTwips(height()));
    ctlPad->SetMediaLibrary(MediaDatabase);
    // Taking the window into the MDI area drops the filter it set on itself: set it again.
    PreviewKeysOf(*this);
    if (UserDirectory != nullptr && UserDirectory->CurrentUser() != nullptr) {
        ctlPad->SetUser(UserDirectory->CurrentUser());
    }
}

void frmPad::Form_Resize() {
    if (isMinimized()) {
        return;
    }
    const QRect place = PadRectTwips();
    ctlPad->setGeometry(ToPixels(place.left()), ToPixels(place.top()), ToPixels(place.width()),
                        ToPixels(place.height()));
}

QRect frmPad::PadRectTwips() const {
    // At 96 dpi an inside 232 pixels wide is 3480 twips, which leaves 3360 for the control: 224
    // pixels, with 4 on either side. An inside smaller than 120 twips gives 0 instead of a
    // negative size.
    return {Margin, Margin, std::max(0, InnerWidthTwips() - 2 * Margin),
            std::max(0, InnerHeightTwips() - 2 * Margin)};
}

void frmPad::ctlPad_BrowseForCart(std::string& reference) {
    if (!BrowseModal) {
        return;
    }
    const double number = std::nearbyint(AdvertLog_FN::LeadingNumber(BrowseModal()));
    // A result that rounds to 0 or does not fit int32_t leaves the reference untouched; the size
    // is tested first because such a cast is undefined. A leading number of 1234 comes back as
    // "1234", without anything that followed it.
    if (number != 0 && std::abs(number) <= 2147483647.0) {
        reference = std::to_string(static_cast<int32_t>(number));
    }
}

int32_t frmPad::InnerWidthTwips() const {
    return ToTwips(m_inner->width());
}

int32_t frmPad::InnerHeightTwips() const {
    return ToTwips(m_inner->height());
}

int32_t frmPad::WidthTwips() const {
    return ToTwips(width());
}

void frmPad::ResizeTwips(int32_t width, int32_t height) {
    // The twips asked for are not stored: WidthTwips() reads the size back from whole pixels, so
    // it can differ slightly from the argument.
    resize(ToPixels(GeneralHelper::ClampLong(width, HWndGrab1->minwidth(), HWndGrab1->maxwidth())),
           ToPixels(GeneralHelper::ClampLong(height, HWndGrab1->minheight(), HWndGrab1->maxheight())));
}

int32_t frmPad::ToPixels(int32_t twips) const {
    return ControlUnits::TwipsToPixels(twips, logicalDpiX());
}

int32_t frmPad::ToTwips(int32_t pixels) const {
    return ControlUnits::PixelsToTwips(pixels, logicalDpiX());
}

void frmPad::PreviewKeysOf(QWidget& widget) {
    widget.installEventFilter(this);
    for (QWidget* child : widget.findChildren<QWidget*>()) {
        child->installEventFilter(this);
    }
}

bool frmPad::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Resize:
        // Form_Resize resizes the control, which is watched too. Reacting to the inner widget
        // alone keeps the layout from triggering itself.
        if (watched == m_inner) {
            Form_Resize();
        }
        break;
    case QEvent::KeyPress: {
        QWidget* focus = QApplication::focusWidget();
        const bool receiver =
            focus != nullptr && (focus == this || isAncestorOf(focus)) ? watched == focus : watched == this;
        // Copies of the key on its way up through the parents are not handled again, but still
        // reach QMdiSubWindow's own filter below.
        if (!receiver) {
            break;
        }
        const auto& key = static_cast<const QKeyEvent&>(*event);
        const int16_t code = VirtualKeys::KeyCode(key);
        // The shortcuts the routine takes are swallowed; the rest reach the pad's controls.
        if (code != 0 && LumoraNet4ZE_FN::ProcessShortcutKey(code, VirtualKeys::Shift(key), "", true) == 0) {
            event->accept();
            return true;
        }
        // Escape alone closes the pad as its close box does; with Ctrl and Alt it stays the
        // routine's, which stops every output.
        if (key.key() == Qt::Key_Escape && (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            event->accept();
            // Qt defers the deletion that WA_DeleteOnClose asks for to the event loop, so the
            // window still exists when this filter returns.
            close();
            return true;
        }
        break;
    }
    case QEvent::ChildAdded:
        if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) {
            PreviewKeysOf(*child);
        }
        break;
    default:
        break;
    }
    return QMdiSubWindow::eventFilter(watched, event);
}

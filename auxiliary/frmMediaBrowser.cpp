// The media browser window.
#include "auxiliary/frmMediaBrowser.h"

#include "auxiliary/MediaBrowserModes.h"
#include "auxiliary/MediaBrowserWidget.h"
#include "controls/ControlUnits.h"
#include "controls/VirtualKeys.h"
#include "controls/uHWndGrab.h"
#include "coordinator/LumoraNet4ZE_FN.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/twGeneral.h"
#include "platform/GeneralHelper.h"
#include "platform/MessageService.h"
#include "platform/TextCodec.h"
#include "playout/Directory.h"
#include "playout/MediaLibrary.h"
#include "split/AdvertLog_FN.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>

#include <cmath>

namespace {

constexpr int16_t EscapeKey = 27;
constexpr int32_t FormBackColour = 0xFFC0C0;

// The number a reference starts with, halves to even; 0 when it starts with none.
int32_t MediaIdOf(const std::string& reference) {
    // nearbyint rounds by the current floating-point mode, so by default a leading number of 2.5
    // gives 2 and 3.5 gives 4.
    const double value = std::nearbyint(AdvertLog_FN::LeadingNumber(reference));
    // The range is tested before the cast, since converting a double outside int32_t is undefined.
    // 3000000000 becomes 0, which ctlBrowser_ImportItem then turns away.
    return value >= -2147483648.0 && value <= 2147483647.0 ? static_cast<int32_t>(value) : 0;
}

} // namespace

frmMediaBrowser::frmMediaBrowser(MediaPreview* preview, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(QString::fromLatin1(DefaultCaption));
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, ControlUnits::ToQColor(FormBackColour));
    setPalette(colours);
    HWndGrab1 = new uHWndGrab(*this);
    HWndGrab1->setminheight(2000);
    HWndGrab1->setminwidth(5610);
    HWndGrab1->setmaxheight(90000);
    HWndGrab1->setmaxwidth(90000);
    HWndGrab1->setlimitsize(true);
    ctlBrowser = new MediaBrowserWidget(preview, this);
    ctlBrowser->SendToPad = [this](const MediaItemListPtr& items) { ctlBrowser_SendToPad(items); };
    ctlBrowser->ModeChanged = [this](int32_t mode) { ModeChange(mode); };
    ctlBrowser->EditItem = [this](int32_t mediaId) { ctlBrowser_EditItem(mediaId); };
    ctlBrowser->ImportItem = [this](int32_t) { ctlBrowser_ImportItem(); };
    ctlBrowser->ItemChosen = [this](int32_t) { ctlBrowser_ItemChosen(); };
    // The window sees every key before the control does.
    PreviewKeysOf(*this);
    // Comes last because resizeEvent uses ctlBrowser. ResizeTwips does not clamp: the initial
    // m_widthTwips of 5430 stays below the minimum of 5610 until Load or ModeChange raises it.
    ResizeTwips(m_widthTwips, m_heightTwips);
}

frmMediaBrowser::~frmMediaBrowser() {
    Hidden = nullptr;
}

std::string frmMediaBrowser::HDReference() const {
    return ctlBrowser->HDReference();
}

void frmMediaBrowser::SetHDReference(const std::string& reference) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ctlBrowser->SetHDReference(reference);
    QApplication::restoreOverrideCursor();
}

void frmMediaBrowser::SetDescription(const std::string& description) {
    m_description = description;
    setWindowTitle(description.empty() ? QString::fromLatin1(DefaultCaption)
                                       : TextCodec::ToQString(description));
}

void frmMediaBrowser::Load() {
    ResizeTwips(HWndGrab1->minwidth(), m_heightTwips);
    ctlBrowser->SetOptionA(true);
    ctlBrowser->SetOptionB(true);
    // Whether editing and importing are offered is read from the two callbacks at this moment, so
    // whoever opens the window must set them before calling Load.
    ctlBrowser->SetRequestsOffered(static_cast<bool>(EditAudioExternally),
                                   static_cast<bool>(ImportFileToMediaId));
    ctlBrowser->SetDisplayMode(2);
    ctlBrowser->SetMediaLibrary(MediaDatabase);
    if (UserDirectory != nullptr && UserDirectory->CurrentUser() != nullptr) {
        ctlBrowser->SetUser(UserDirectory->CurrentUser());
        ctlBrowser->LoadSettings(SettingsApplication, SettingsSection);
    }
    ctlBrowser->Initialise();
}

void frmMediaBrowser::ModeChange(int32_t mode) {
    // A mode without limits of its own keeps the previous ones. The size is clamped either way:
    // under the constructor's limits a width of 5430 becomes 5610, while a height of 5535 lies
    // within 2000 to 90000 and stays.
    if (const auto limits = MediaBrowserModes::LimitsOf(mode)) {
        HWndGrab1->setminwidth(limits->MinWidth);
        HWndGrab1->setminheight(limits->MinHeight);
        HWndGrab1->setmaxwidth(limits->MaxWidth);
        HWndGrab1->setmaxheight(limits->MaxHeight);
    }
    ResizeTwips(GeneralHelper::ClampLong(m_widthTwips, HWndGrab1->minwidth(), HWndGrab1->maxwidth()),
                GeneralHelper::ClampLong(m_heightTwips, HWndGrab1->minheight(), HWndGrab1->maxheight()));
}

void frmMediaBrowser::QueryUnload() {
    if (m_unloaded) {
        return;
    }
    twGeneral::DebugLog("Start frmMediaBrowser:Form_QueryUnload", 10, 1);
    if (ctlBrowser->Busy()) {
        ctlBrowser->EndBusy();
    }
    // The settings are stored before Terminate and while the user is still set, as Load reads them
    // only after SetUser.
    ctlBrowser->SaveSettings(SettingsApplication, SettingsSection);
    ctlBrowser->Terminate();
    ctlBrowser->SetMediaLibrary(nullptr);
    ctlBrowser->SetUser(nullptr);
    twGeneral::DebugLog("Finish frmMediaBrowser:Form_QueryUnload", 10, 2);
}

void frmMediaBrowser::Unload() {
    if (m_unloaded) {
        return;
    }
    // Set before hide(), because hiding runs the Hidden callback: Unloaded() is already true
    // there, and a close() made from it passes through QueryUnload and Unload without effect.
    // Nothing sets the flag back to false.
    m_unloaded = true;
    twGeneral::DebugLog("Start frmMediaBrowser:Form_Unload", 10, 1);
    twGeneral::DebugLog("Finish frmMediaBrowser:Form_Unload", 10, 2);
    hide();
}

void frmMediaBrowser::ctlBrowser_SendToPad(const MediaItemListPtr& items) {
    if (items != nullptr && SendToPad) {
        SendToPad(items);
    }
}

void frmMediaBrowser::ctlBrowser_EditItem(int32_t mediaId) {
    if (MediaDatabase == nullptr || MediaDatabase->GetItem(std::to_string(mediaId), 3, 0) == nullptr) {
        return;
    }
    if (EditAudioExternally) {
        EditAudioExternally(mediaId);
    }
}

void frmMediaBrowser::ctlBrowser_ImportItem() {
    // The id comes from the current selection; the one the control sends with the request is
    // dropped by the constructor's lambda.
    const int32_t mediaId = MediaIdOf(HDReference());
    // An import into media id 0 (or below) would make a cart nobody can name in a log.
    if (mediaId <= 0) {
        MessageService::Show(NoMediaIdText, MessageService::Buttons::OK, MessageService::Icon::Exclamation);
        return;
    }
    if (ImportFileToMediaId) {
        ImportFileToMediaId(mediaId);
    }
}

void frmMediaBrowser::ctlBrowser_ItemChosen() {
    // Set before hide(), whose Hidden callback may read it. A later close() sets it to true, so
    // the caller reads it first.
    Cancelled = false;
    // Hidden, not unloaded: the caller reads the choice before the window goes.
    hide();
}

void frmMediaBrowser::ResizeTwips(int32_t width, int32_t height) {
    // The twips are stored before resize(), so that resizeEvent finds the pixels already matching
    // and leaves the stored values alone.
    m_widthTwips = width;
    m_heightTwips = height;
    resize(ToPixels(width), ToPixels(height));
}

int32_t frmMediaBrowser::ToPixels(int32_t twips) const {
    return ControlUnits::TwipsToPixels(twips, logicalDpiX());
}

int32_t frmMediaBrowser::ToTwips(int32_t pixels) const {
    return ControlUnits::PixelsToTwips(pixels, logicalDpiX());
}

// findChildren walks the whole tree below the widget. A widget may pass through here twice: Qt
// moves a filter that is already installed to the front and does not call it twice.
void frmMediaBrowser::PreviewKeysOf(QWidget& widget) {
    widget.installEventFilter(this);
    for (QWidget* child : widget.findChildren<QWidget*>()) {
        child->installEventFilter(this);
    }
}

bool frmMediaBrowser::Form_KeyDown(int16_t keyCode, int16_t shift) {
    // The routine's answer decides, not the key pressed: 0 means it took the key, 27 closes the
    // window, and other codes go on to the control.
    const int16_t code = LumoraNet4ZE_FN::ProcessShortcutKey(keyCode, shift, HDReference(), false);
    if (code == EscapeKey) {
        close();
        return true;
    }
    return code == 0;
}

bool frmMediaBrowser::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        // A key goes to the focus widget and then up through its parents: it is taken once,
        // where it arrives first.
        QWidget* focus = QApplication::focusWidget();
        // With the focus inside this window only the focus widget's copy of the event counts;
        // otherwise only the window's own. Copies passed up to parents are ignored, so one press
        // cannot run a shortcut twice.
        const bool receiver =
            focus != nullptr && (focus == this || isAncestorOf(focus)) ? watched == focus : watched == this;
        if (receiver) {
            const auto& key = static_cast<const QKeyEvent&>(*event);
            const int16_t code = VirtualKeys::KeyCode(key);
            if (code != 0 && Form_KeyDown(code, VirtualKeys::Shift(key))) {
                event->accept();
                return true;
            }
        }
    } else if (event->type() == QEvent::ChildAdded) {
        // Widgets created later join the preview here, at any depth, since each watched widget
        // reports its own new children.
        if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) {
            PreviewKeysOf(*child);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmMediaBrowser::changeEvent(QEvent* event) {
    // The constructor's title and palette calls raise change events before ctlBrowser exists; the
    // type test keeps them off the null pointer. After closing, m_unloaded stops a late activation
    // from waking the control or resetting Cancelled.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !m_unloaded) {
        if (ctlBrowser->DisplayMode() != 3) {
            ctlBrowser->Activate();
        }
        Cancelled = false;
    }
    QWidget::changeEvent(event);
}

void frmMediaBrowser::closeEvent(QCloseEvent* event) {
    // Escape and the close box leave without a choice: nothing is handed back.
    Cancelled = true;
    // QueryUnload has to precede Unload: once m_unloaded is set it returns at once, and the
    // settings would not be stored.
    QueryUnload();
    Unload();
    event->accept();
}

void frmMediaBrowser::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (Hidden) {
        Hidden();
    }
}

void frmMediaBrowser::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The size in twips follows the user's drag; a size set in twips stays as set.
    if (width() != ToPixels(m_widthTwips)) {
        // Converting back on every resize would lose precision: at 96 dpi a pixel is 15 twips, so
        // 5435 twips shown as 362 pixels would read back as 5430.
        m_widthTwips = ToTwips(width());
    }
    if (height() != ToPixels(m_heightTwips)) {
        m_heightTwips = ToTwips(height());
    }
    ctlBrowser->setGeometry(0, 0, width(), height());
}

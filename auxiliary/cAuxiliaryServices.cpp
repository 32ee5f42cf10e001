/*
 * Opens the media browser, the support-file window and the cart pad on behalf of the main window.
 * A browse shows the browser and waits in a nested event loop until it is hidden, then returns the
 * chosen reference, or an empty string after a cancel. Items the browser sends go to one pad,
 * which is made on first need, placed around the split windows' parts, and can start a modal
 * browse of its own. Browsers and pad borrow the same media preview, so it has to outlive them.
 */
#include "auxiliary/cAuxiliaryServices.h"

#include "auxiliary/MediaBrowserWidget.h"
#include "auxiliary/MediaPreview.h"
#include "auxiliary/PadPlacement.h"
#include "auxiliary/PadWidget.h"
#include "auxiliary/SupportFileGenerator.h"
#include "auxiliary/frmMediaBrowser.h"
#include "auxiliary/frmPad.h"
#include "auxiliary/frmPersonalDetails.h"
#include "auxiliary/frmSupportFile.h"
#include "controls/ControlUnits.h"
#include "controls/uHWndGrab.h"
#include "controls/uPanel.h"
#include "foundation/twGeneral.h"
#include "platform/TextCodec.h"
#include "splitdisplay/LogView.h"
#include "splitdisplay/ProgressView.h"
#include "splitdisplay/frmSplitDisplay.h"
#include "splitdisplay/uCGPlayer.h"
#include "splitdisplay/uLogPlayer.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidget>

namespace {

// Strips spaces at both ends; tabs and line breaks stay. For "  12 " the first non-space is at 2
// and the last at 3, so 3 - 2 + 1 = 2 characters are taken, giving "12". Text of nothing but
// spaces gives "".
std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace

cAuxiliaryServices::cAuxiliaryServices() : m_preview(std::make_unique<MediaPreview>()) {}

// The pad holds a plain pointer to the preview and a callback into this object, so it goes before
// the members do. If the pad was already destroyed elsewhere, the QPointer is null and the delete
// does nothing.
cAuxiliaryServices::~cAuxiliaryServices() {
    delete m_pad.data();
}

// Works on a copy, because the other overload trims its argument in place and this caller's string
// is const.
std::string cAuxiliaryServices::BrowseForCart(const std::string& InitialHDRef, bool ShowModal) {
    std::string reference = InitialHDRef;
    return BrowseForCart(reference, ShowModal ? 1 : 0);
}

std::string cAuxiliaryServices::BrowseForCart(std::string& InitialHDRef, int32_t ShowModal) {
    twGeneral::DebugLog("Start AudioManipulation_FN:BrowseForCart InitialHDRef=" + InitialHDRef +
                            ",ShowModal=" + std::to_string(ShowModal),
                        10, 1);
    InitialHDRef = Trimmed(InitialHDRef);
    // Opened from a modal dialog (the break editor), the browser belongs to that dialog and is
    // modal over it: a window of its own would open behind the main window with every click
    // on it swallowed by the dialog's modality. The dialog outlives this call, which returns
    // before the dialog's own loop can end.
    QWidget* modalOwner = QApplication::activeModalWidget();
    frmMediaBrowser window(m_preview.get(), modalOwner);
    window.SendToPad = [this](const MediaItemListPtr& items) { SendToPad(items); };
    // Copies taken now: rewiring these callbacks later does not reach a browser that is already
    // open.
    window.EditAudioExternally = EditAudioExternally;
    window.ImportFileToMediaId = ImportFileToMediaId;
    window.Load();
    if (window.Browser().DisplayMode() == 3) {
        window.Browser().SetDisplayMode(2);
    }
    if (!InitialHDRef.empty()) {
        window.SetHDReference(InitialHDRef);
    }

    // One wait for both forms: a modal window only blocks the other windows' input meanwhile.
    // Safe as a nested loop: the window belongs to this call and is never deleted inside it,
    // and a second browse started meanwhile waits in its own loop and returns first.
    QEventLoop wait;
    window.Hidden = [&wait] { wait.quit(); };
    window.setWindowModality(ShowModal == 1 || modalOwner != nullptr ? Qt::ApplicationModal : Qt::NonModal);
    window.show();
    if (BrowserShown) {
        BrowserShown(window);
    }
    // The callback above may already have hidden the window. A quit sent before exec has no effect
    // on the loop, so waiting then would never end.
    if (window.isVisible()) {
        wait.exec();
    }
    // The loop is declared after the window and so is destroyed first. Clearing the callback keeps
    // a later hide, from the close below or the window's destruction, from reaching it.
    window.Hidden = nullptr;
    if (window.isVisible()) {
        // Only the program's end stops the wait with the window still up: it closes unchosen.
        window.close();
    }

    std::string result;
    if (window.Cancelled) {
        twGeneral::DebugLog("Cancelled", 10, 0);
    } else {
        result = window.HDReference();
        twGeneral::DebugLog("Selected " + result, 10, 0);
    }
    window.QueryUnload();
    window.Unload();
    twGeneral::DebugLog("Finish AudioManipulation_FN:BrowseForCart", 10, 2);
    return result;
}

// The generator is declared before the window that uses it, so it is destroyed after it. The
// callbacks copy the owner pointer and write the edited details back only when the dialog is
// accepted.
void cAuxiliaryServices::ShowSupportFile() {
    QWidget* owner = QApplication::activeWindow();
    SupportFileGenerator generator;
    generator.EditDetails = [owner](SupportFileGenerator::PersonalDetails& details, uint32_t backColour) {
        frmPersonalDetails dialog(details.Name, details.EMail, backColour, owner);
        if (dialog.exec() != QDialog::Accepted) {
            return false;
        }
        details.Name = dialog.Name();
        details.EMail = dialog.EMail();
        return true;
    };
    generator.AskSaveFileName = [owner](const std::string& suggestedName) {
        const QString chosen =
            QFileDialog::getSaveFileName(owner, QStringLiteral("Save Support File"),
                                         QDir::home().filePath(TextCodec::ToQString(suggestedName)),
                                         QStringLiteral("Support files (*.zip)"));
        return TextCodec::FromQString(chosen);
    };
    frmSupportFile window(generator, owner);
    window.exec();
}

// Uses show instead of exec, so the call returns at once, and wires no dialogs to the generator.
// False means the picture could not be written.
bool cAuxiliaryServices::SaveSupportFilePicture(const std::string& file) const {
    SupportFileGenerator generator;
    frmSupportFile window(generator, QApplication::activeWindow());
    window.show();
    return window.grab().save(QString::fromStdString(file), "PNG");
}

// Items are counted from 1, and the pad's two closing calls run once, after the last item. An
// empty list still opens the pad, while a null one leaves everything as it is.
void cAuxiliaryServices::SendToPad(const MediaItemListPtr& items) {
    if (items == nullptr) {
        return;
    }
    frmPad& pad = LoadPad();
    for (int32_t i = 1; i <= items->Count(); ++i) {
        pad.Pad().AddItem(items->Item(i)->Item, false);
    }
    pad.Pad().CompleteAdd();
    pad.Pad().FinishAdd();
}

// The pointer turns null when the pad is destroyed, so the next use builds a new one. Placing
// happens once per pad, after it has joined the area and before it is shown, so it does not jump
// on screen and later moves by the user are kept.
frmPad& cAuxiliaryServices::LoadPad() {
    if (m_pad == nullptr) {
        m_pad = new frmPad(m_preview.get());
        m_pad->BrowseModal = [this] { return BrowseForCart("", true); };
        if (PadArea != nullptr) {
            PadArea->addSubWindow(m_pad);
        }
        m_pad->Load();
        PlacePad(*m_pad);
        m_pad->show();
    }
    return *m_pad;
}

// Collects the rectangles of the visible parts of each split window, all in viewport coordinates,
// and lets PadPlacement choose a spot from them. Other sub-windows fail the cast and are passed
// over.
void cAuxiliaryServices::PlacePad(frmPad& pad) const {
    if (PadArea == nullptr) {
        return;
    }
    QWidget* viewport = PadArea->viewport();
    std::vector<PadPlacement::Part> parts;
    for (QMdiSubWindow* window : PadArea->subWindowList()) {
        const auto* split = dynamic_cast<const frmSplitDisplay*>(window->widget());
        if (split == nullptr || window->isHidden()) {
            continue;
        }
        // Each part shown, where it stands in the area.
        const auto inArea = [viewport](const QWidget& widget, const QRect& inWidget) {
            // With a widget at (200,100) in the viewport, a part at (10,5) lands at (210,105). An
            // empty rectangle stays empty and gains no position, which is how a part without text
            // is passed on.
            return inWidget.isEmpty() ? QRect()
                                      : QRect(widget.mapTo(viewport, inWidget.topLeft()), inWidget.size());
        };
        const auto add = [&](PadPlacement::Kind kind, const QWidget& widget, const QRect& inWidget,
                             const QRect& text = {}) {
            // Visibility is judged relative to the split window, so parts hidden inside it are
            // left out even though their rectangles have a size.
            if (widget.isVisibleTo(split) && !inWidget.isEmpty()) {
                parts.push_back({kind, inArea(widget, inWidget), inArea(widget, text)});
            }
        };
        const auto addWhole = [&](PadPlacement::Kind kind, const QWidget& widget) {
            add(kind, widget, widget.rect());
        };
        using Kind = PadPlacement::Kind;
        const uPanel& title = split->SplitNamePanel();
        add(Kind::Title, title, title.CaptionRect());
        const LogView& log = split->Log();
        addWhole(Kind::LogView, log);
        add(Kind::LogColumn, log, log.TimeColumn());
        add(Kind::LogColumn, log, log.CartColumn());
        addWhole(Kind::LogList, split->LogPlayer().ItemsList());
        const ProgressView& bar = split->LogPlayer().ProgressBar();
        addWhole(Kind::Bar, bar);
        add(Kind::BarTime, bar, bar.RightTextArea());
        for (int16_t tile = 1; tile <= split->GroupPlayersLoaded(); ++tile) {
            addWhole(Kind::GroupTile, *split->GroupPlayer(tile));
        }
        const uPanel& future = split->FutureLogPanel();
        add(Kind::StatusPanel, future, future.rect(), future.CaptionRect());
        addWhole(Kind::OtherPanel, split->KVTStatusPanel());
        addWhole(Kind::OtherPanel, split->StatusPanel("remotestatus"));
    }
    // The limit is in twips, 1440 to the inch, while the placement works in pixels: at 96 DPI,
    // 1440 twips become 96 pixels.
    const int least = ControlUnits::TwipsToPixels(pad.Limits().minheight(), pad.logicalDpiY());
    const QRect place = PadPlacement::Place(viewport->size(), pad.size(), least, parts);
    // An area lower than the pad's least height leaves it where the area puts it.
    if (!place.isEmpty()) {
        pad.setGeometry(place);
    }
}

// The auxiliary windows as the main window opens them: the media browser and the support-file
// window. The program makes one and wires it into the menu commands.
#pragma once

#include "auxiliary/frmPad.h"
#include "mainwindow/IAuxiliaryServices.h"
#include "playout/MediaItemList.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QMdiArea;
class MediaPreview;
class frmMediaBrowser;

class cAuxiliaryServices : public IAuxiliaryServices {
public:
    cAuxiliaryServices();
    ~cAuxiliaryServices() override;
    cAuxiliaryServices(const cAuxiliaryServices&) = delete;
    cAuxiliaryServices& operator=(const cAuxiliaryServices&) = delete;

    // ---- Wiring ----
    // The main window's MDI area, where the cart pad opens; without one nothing reaches a pad.
    QMdiArea* PadArea = nullptr;
    // The external audio editor and the audio import for a media id; the browser's requests
    // do nothing while they are not wired.
    std::function<void(int32_t mediaId)> EditAudioExternally;
    std::function<void(int32_t mediaId)> ImportFileToMediaId;
    // Called with each browser window once it is shown, before the call waits on it.
    std::function<void(frmMediaBrowser& window)> BrowserShown;

    std::string BrowseForCart(const std::string& InitialHDRef, bool ShowModal) override;
    // The same, trimming the caller's starting reference in place; ShowModal 1 modal, 0
    // modeless.
    std::string BrowseForCart(std::string& InitialHDRef, int32_t ShowModal);
    void ShowSupportFile() override;
    // A picture of the support-file window as it opens, for the README's screenshots.
    bool SaveSupportFilePicture(const std::string& file) const;

    // Adds the items to the pad, in order, loading and showing the pad first when it is not
    // open, where it covers no split window's title. A null list does nothing.
    void SendToPad(const MediaItemListPtr& items);
    // The open pad, null when none.
    frmPad* Pad() const { return m_pad.data(); }
    MediaPreview& Preview() { return *m_preview; }

private:
    frmPad& LoadPad();
    // Moves the new pad clear of the titles of the split windows in the area.
    void PlacePad(frmPad& pad) const;

    std::unique_ptr<MediaPreview> m_preview;
    QPointer<frmPad> m_pad;
};

// The media browser window "Media Browser": our browser control filling a top-level window,
// its size held within the limits of the control's display mode, the system's shortcut keys,
// and the control's requests passed on (to the cart pad, the external editor, the import).
#pragma once

#include "playout/MediaItemList.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

class MediaBrowserWidget;
class MediaPreview;
class uHWndGrab;

class frmMediaBrowser : public QWidget {
public:
    static constexpr const char* DefaultCaption = "Media Browser";
    // The names the control's own settings are stored under.
    static constexpr const char* SettingsApplication = "Vuvavirez3";
    static constexpr const char* SettingsSection = "AudioBrowser";
    static constexpr const char* NoMediaIdText =
        "The selected cart has no media number, so no audio file can be imported into it.";

    explicit frmMediaBrowser(MediaPreview* preview = nullptr, QWidget* parent = nullptr);
    ~frmMediaBrowser() override;

    // ---- Where the control's requests go (set by whoever opens the window) ----
    std::function<void(const MediaItemListPtr& items)> SendToPad;
    std::function<void(int32_t mediaId)> EditAudioExternally;
    std::function<void(int32_t mediaId)> ImportFileToMediaId;
    // Called whenever the window is hidden (chosen, closed), for the caller's wait.
    std::function<void()> Hidden;

    // True when the window was left without choosing a cart.
    bool Cancelled = false;
    // The control's selected reference; setting it moves the selection there.
    std::string HDReference() const;
    void SetHDReference(const std::string& reference);
    // The caption, "Media Browser" while the description is empty.
    const std::string& Description() const { return m_description; }
    void SetDescription(const std::string& description);

    // Gives the control its library (and user), sets display mode 2 and reads the library.
    void Load();
    // Ends the control's preview, stores its settings and lets go of the library; runs once,
    // however the window is left.
    void QueryUnload();
    void Unload();
    bool Unloaded() const { return m_unloaded; }

    // The control's mode-changed event: the limits of the mode, the size clamped into them.
    void ModeChange(int32_t mode);
    // The request handlers, as the control raises them.
    void ctlBrowser_SendToPad(const MediaItemListPtr& items);
    void ctlBrowser_EditItem(int32_t mediaId);
    void ctlBrowser_ImportItem();
    void ctlBrowser_ItemChosen();

    // The window's size in twips, as the limits hold it.
    int32_t WidthTwips() const { return m_widthTwips; }
    int32_t HeightTwips() const { return m_heightTwips; }
    void ResizeTwips(int32_t width, int32_t height);
    const uHWndGrab& Limits() const { return *HWndGrab1; }
    MediaBrowserWidget& Browser() const { return *ctlBrowser; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void PreviewKeysOf(QWidget& widget);
    // KeyDown: the shortcut keys; True when the key was taken.
    bool Form_KeyDown(int16_t keyCode, int16_t shift);
    int32_t ToPixels(int32_t twips) const;
    int32_t ToTwips(int32_t pixels) const;

    uHWndGrab* HWndGrab1 = nullptr;
    MediaBrowserWidget* ctlBrowser = nullptr;
    std::string m_description;
    bool m_unloaded = false;
    int32_t m_widthTwips = 5430;
    int32_t m_heightTwips = 5535;
};

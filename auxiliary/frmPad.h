// The cart pad window "Pad": our pad control inside a window of the main window's MDI area,
// kept 60 twips inside its edges, with the system's shortcut keys and the pad's browse request
// answered by the media browser opened modally.
#pragma once

#include <QMdiSubWindow>

#include <cstdint>
#include <functional>
#include <string>

class MediaPreview;
class PadWidget;
class uHWndGrab;

class frmPad : public QMdiSubWindow {
public:
    // The control's distance from every edge of the window's inside, in twips.
    static constexpr int32_t Margin = 60;

    explicit frmPad(MediaPreview* preview = nullptr, QWidget* parent = nullptr);

    // Opens the media browser and gives the chosen reference; "" when nothing was chosen.
    std::function<std::string()> BrowseModal;

    // The back colour of the shared renderer, the width of the limiter's minimum, the library.
    void Load();
    // Lays the control out with the margin; nothing while the window is minimised.
    void Form_Resize();
    // The pad's browse request: the argument becomes the chosen cart's number, or stays as
    // it is when nothing with a number was chosen.
    void ctlPad_BrowseForCart(std::string& reference);

    PadWidget& Pad() const { return *ctlPad; }
    const uHWndGrab& Limits() const { return *HWndGrab1; }
    // The inside of the window and the control's place in it, in twips.
    int32_t InnerWidthTwips() const;
    int32_t InnerHeightTwips() const;
    QRect PadRectTwips() const;
    int32_t WidthTwips() const;
    void ResizeTwips(int32_t width, int32_t height);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PreviewKeysOf(QWidget& widget);
    int32_t ToPixels(int32_t twips) const;
    int32_t ToTwips(int32_t pixels) const;

    uHWndGrab* HWndGrab1 = nullptr;
    QWidget* m_inner = nullptr;
    PadWidget* ctlPad = nullptr;
};

// The main window's logic as one object: its parts wired together and its services.
#include "mainwindow/cMainWindow.h"

#include "platform/GeneralHelper.h"

cMainWindow::cMainWindow() {
    ScrollRepeat.ScrollUp = [this] { PlayoutButtons.ScrollDisplayUp(); };
    ScrollRepeat.ScrollDown = [this] { PlayoutButtons.ScrollDisplayDown(); };
}

void cMainWindow::SetNetwork(IMainWindowNetwork* network) {
    Pages.Network = network;
    StatusBar.Network = network;
}

void cMainWindow::SetCartGroupButtonHighlighted(int16_t index, bool highlighted) {
    Pages.SetCartGroupButtonHighlighted(index, highlighted);
}

bool cMainWindow::SetDisplayCartGroupRangeBase(int16_t newBase, bool notifyNetwork) {
    return Pages.SetDisplayCartGroupRangeBase(newBase, notifyNetwork);
}

namespace {

int32_t RendererBase(IMainWindowServices::Renderer renderer) {
    switch (renderer) {
    case IMainWindowServices::Renderer::Red:
        return cMainWindow::RedRendererBase;
    case IMainWindowServices::Renderer::Green:
        return cMainWindow::GreenRendererBase;
    case IMainWindowServices::Renderer::Advert:
        return cMainWindow::AdvertRendererBase;
    case IMainWindowServices::Renderer::Default:
        break;
    }
    return cMainWindow::DefaultRendererBase;
}

} // namespace

int32_t cMainWindow::RendererBackColour(Renderer renderer) const {
    return RendererBase(renderer);
}

int32_t cMainWindow::RendererPanelColour(Renderer renderer) const {
    return static_cast<int32_t>(GeneralHelper::ShadeColour(static_cast<uint32_t>(RendererBase(renderer))));
}

void cMainWindow::PopupBreakMenu(float seconds) {
    EditLogBreakSeconds = seconds;
    if (ShowBreakMenu) {
        ShowBreakMenu();
    }
}

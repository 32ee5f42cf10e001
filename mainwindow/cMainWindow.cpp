// The main window's logic as one object: its parts wired together and its services.
#include "mainwindow/cMainWindow.h"

#include "platform/BackgroundWriter.h"
#include "platform/GeneralHelper.h"

// Wires the window's parts to each other and passes outside calls on to the part that does the
// work. The constructor connects the scroll repeat to the playout buttons and the background
// writer to the status bar; the destructor undoes the second link. Renderer colours are worked out
// here from one base per renderer.
cMainWindow::cMainWindow() {
    ScrollRepeat.ScrollUp = [this] { PlayoutButtons.ScrollDisplayUp(); };
    ScrollRepeat.ScrollDown = [this] { PlayoutButtons.ScrollDisplayDown(); };
    // A file written beside the playout thread that fails or stalls, or goes on again, is told on
    // the logging panel at once.
    BackgroundWriter::SetTroubleListener([this] { StatusBar.UpdateLoggingCaption(); });
}

cMainWindow::~cMainWindow() {
    // The listener holds this, so it is removed before the members are destroyed and can no longer
    // reach StatusBar.
    BackgroundWriter::SetTroubleListener(nullptr);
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

int32_t cMainWindow::RendererBase(Renderer renderer) const {
    switch (renderer) {
    case Renderer::Red:
        return RedRendererBase;
    case Renderer::Green:
        return GreenRendererBase;
    case Renderer::Advert:
        return AdvertRendererBase;
    case Renderer::Default:
        break;
    }
    // Reached for the default renderer, whose base is the one that can change at run time.
    return m_defaultRendererBase;
}

void cMainWindow::SetDefaultRendererBase(int32_t base) {
    // Setting the same base again returns here, so the windows are not re-coloured for nothing.
    if (base == m_defaultRendererBase) {
        return;
    }
    m_defaultRendererBase = base;
    if (FactorsChanged) {
        FactorsChanged();
    }
}

int32_t cMainWindow::RendererBackColour(Renderer renderer) const {
    return RendererBase(renderer);
}

int32_t cMainWindow::RendererPanelColour(Renderer renderer) const {
    return static_cast<int32_t>(GeneralHelper::ShadeColour(static_cast<uint32_t>(RendererBase(renderer))));
}

void cMainWindow::PopupBreakMenu(const MenuBreak& Break) {
    // Stored before the menu opens, because the menu's commands act on it while ShowBreakMenu is
    // still running.
    EditLogBreak = Break;
    if (ShowBreakMenu) {
        ShowBreakMenu();
    }
}

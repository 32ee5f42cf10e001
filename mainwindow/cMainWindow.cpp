// The main window's logic as one object: its parts wired together and its services.
#include "mainwindow/cMainWindow.h"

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

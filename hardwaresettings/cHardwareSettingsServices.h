// The hardware settings as the main window's menu opens them: the dialog loaded on the program's
// cards and hardware manager, shown modally and unloaded. The program makes one and wires it in.
#pragma once

#include "mainwindow/IHardwareSettingsServices.h"

#include <functional>

class cHardwareManager3;
class frmHardwareSettings3;
class QWidget;

class cHardwareSettingsServices : public IHardwareSettingsServices {
public:
    // The manager is the program's running hardware manager; owner the window the dialog
    // stands over (may be null).
    cHardwareSettingsServices(cHardwareManager3* manager, QWidget* owner);

    void ShowHardwareSettings(bool EnableLumoraSettings, bool EnableLumoraNetworkSettings) override;

    // Called with the dialog once it is loaded, just before it is shown modally (the tests
    // reach it there).
    std::function<void(frmHardwareSettings3&)> DialogLoaded;

private:
    cHardwareManager3* m_manager;
    QWidget* m_owner;
};

// The hardware settings as the main window opens them.
#include "hardwaresettings/cHardwareSettingsServices.h"

#include "foundation/FoundationGlobals.h"
#include "hardwaresettings/cHardwareSettingsLayer.h"
#include "hardwaresettings/frmHardwareSettings3.h"
#include "playout/Playout.h"

cHardwareSettingsServices::cHardwareSettingsServices(cHardwareManager3* manager, QWidget* owner)
    : m_manager(manager), m_owner(owner) {}

void cHardwareSettingsServices::ShowHardwareSettings(bool EnableLumoraSettings,
                                                     bool EnableLumoraNetworkSettings) {
    cHardwareSettingsLayer layer(m_manager);
    HardwareSettingsModel model(layer, ProfileName);
    std::vector<std::string> commandNames;
    if (PlayoutSystem != nullptr) {
        commandNames = PlayoutSystem->CommandNames();
    }
    frmHardwareSettings3 dialog(model, commandNames, m_owner);
    dialog.Load();
    model.SetEnableLumoraSettings(EnableLumoraSettings);
    model.SetEnableLumoraNetworkSettings(EnableLumoraNetworkSettings);
    if (DialogLoaded) {
        DialogLoaded(dialog);
    }
    // The modal loop may run timers (the hardware poll among them); the model and the dialog
    // live on this stack until it has returned.
    dialog.exec();
    model.Unload();
}

// What the main window's menu opens of the hardware settings: the card settings dialog. The
// hardware settings folder implements it and the main window wires its one instance in;
// while none is wired the command does nothing.
#pragma once

class IHardwareSettingsServices {
public:
    virtual ~IHardwareSettingsServices() = default;

    // Loads the dialog, sets which action groups it offers (the playout system's and this
    // system's network actions), shows it modally and unloads it when it closes.
    virtual void ShowHardwareSettings(bool EnableLumoraSettings, bool EnableLumoraNetworkSettings) = 0;
};

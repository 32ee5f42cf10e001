// The modal settings dialogs that the settings store and the split engine open. The
// settings window folder implements it and the main window wires its one instance into
// SettingsDialogs at start-up.
#pragma once

class cSettings;
class cSplit;

class ISettingsDialogs {
public:
    virtual ~ISettingsDialogs() = default;

    // Shows the general settings dialog ("General Settings:") modally and unloads it. True
    // when it was left with OK: its fields were then validated and copied into the settings
    // and their network settings. False when cancelled or closed: nothing was copied.
    virtual bool ShowGeneralSettings(cSettings& settings) = 0;
    // Shows the settings dialog of one split ("Split Settings : Split " + number) modally.
    // True when confirmed, after storing the fields back into the split; False when
    // cancelled, changing nothing.
    virtual bool ShowSplitSettings(cSplit& split) = 0;
};

// The modal settings dialogs that the settings store and the split engine open. The
// settings window folder implements it and the main window wires its one instance into
// SettingsDialogs at start-up.
#pragma once

#include <functional>
#include <string>

class cSettings;
class cSplit;

class ISettingsDialogs {
public:
    virtual ~ISettingsDialogs() = default;

    // Shows the general settings dialog ("General Settings: every split") modally and unloads it. OK
    // validates the fields, copies them into the settings and their network settings and
    // calls Save, which writes them: when it succeeds the dialog closes and True is returned;
    // when it fails the dialog puts the values in force back, shows the problem and stays
    // open with the edits. Cancel or the close box returns False: nothing stays copied.
    virtual bool ShowGeneralSettings(cSettings& settings,
                                     const std::function<bool(std::string& problem)>& Save) = 0;
    // Shows the settings dialog of one split ("Split Settings : Split " + number) modally.
    // OK stores the fields back into the split and calls Save, which writes them: when it
    // succeeds the dialog closes and True is returned; when it fails it has put the split's
    // own values back and says why in problem, and the dialog shows that and stays open with
    // the edits. Cancel returns False, changing nothing.
    virtual bool ShowSplitSettings(cSplit& split, const std::function<bool(std::string& problem)>& Save) = 0;
};

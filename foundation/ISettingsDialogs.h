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

    // Said once a save that OK started is over: whether the settings were written, and where
    // they were not, why (the file and the reason, as the dialog shows it).
    using SaveDone = std::function<void(bool saved, const std::string& problem)>;
    // Shows the general settings dialog ("General Settings: every split") modally and unloads it. OK
    // validates the fields, copies them into the settings and their network settings and
    // calls StartSave, which starts their write beside the playout thread and returns at once;
    // the dialog stands, the playout going on, until the write says it is over. When it was
    // written the dialog closes and True is returned; when it was not the dialog puts the values
    // in force back, shows the problem and stays open with the edits. Cancel or the close box
    // returns False: nothing stays copied (once a save is under way they close the dialog when
    // it is over, as it ended).
    virtual bool ShowGeneralSettings(cSettings& settings, const std::function<void(SaveDone)>& StartSave) = 0;
    // Shows the settings dialog of one split ("Split Settings : Split " + number) modally.
    // OK stores the fields back into the split and calls Save, which writes them: when it
    // succeeds the dialog closes and True is returned; when it fails it has put the split's
    // own values back and says why in problem, and the dialog shows that and stays open with
    // the edits. Cancel returns False, changing nothing.
    virtual bool ShowSplitSettings(cSplit& split, const std::function<bool(std::string& problem)>& Save) = 0;
};

// Fake of the settings dialogs: records each opening and answers as the test chooses,
// applying the test's edits when the dialog is confirmed.
#pragma once

#include "foundation/ISettingsDialogs.h"

#include <functional>
#include <string>
#include <vector>

class FakeSettingsDialogs : public ISettingsDialogs {
public:
    // "General" or "Split" for each dialog shown.
    std::vector<std::string> Calls;
    bool ConfirmGeneral = true;
    bool ConfirmSplit = true;
    // Run on confirmation, as the dialog copies its fields into the object.
    std::function<void(cSettings&)> EditGeneral;
    std::function<void(cSplit&)> EditSplit;

    bool ShowGeneralSettings(cSettings& settings) override {
        Calls.push_back("General");
        if (ConfirmGeneral && EditGeneral) {
            EditGeneral(settings);
        }
        return ConfirmGeneral;
    }
    // The problem of each save that failed, in order.
    std::vector<std::string> SaveProblems;
    // After a failed save, as the user who read the problem: True presses OK again (the
    // edits are applied again first), False or unset cancels.
    std::function<bool()> RetryAfterFailedSave;

    bool ShowSplitSettings(cSplit& split, const std::function<bool(std::string&)>& Save) override {
        Calls.push_back("Split");
        if (!ConfirmSplit) {
            return false;
        }
        for (;;) {
            if (EditSplit) {
                EditSplit(split);
            }
            std::string problem;
            if (!Save || Save(problem)) {
                return true;
            }
            SaveProblems.push_back(problem);
            if (!RetryAfterFailedSave || !RetryAfterFailedSave()) {
                return false;
            }
        }
    }
};

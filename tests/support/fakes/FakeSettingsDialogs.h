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
    bool ShowSplitSettings(cSplit& split) override {
        Calls.push_back("Split");
        if (ConfirmSplit && EditSplit) {
            EditSplit(split);
        }
        return ConfirmSplit;
    }
};

// Fake of the settings dialogs: records each opening and answers as the test chooses,
// applying the test's edits when the dialog is confirmed.
#pragma once

#include "foundation/ISettingsDialogs.h"
#include "platform/BackgroundJobs.h"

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

    // The problem of each save that failed, in order.
    std::vector<std::string> SaveProblems;
    // After a failed save, as the user who read the problem: True presses OK again (the
    // edits are applied again first), False or unset cancels.
    std::function<bool()> RetryAfterFailedSave;

    // The save OK starts runs beside, as in the program; the dialog waits for it as its own
    // loop would, the worker's take-ins run meanwhile (tests run no event loop).
    bool ShowGeneralSettings(cSettings& settings, const std::function<void(SaveDone)>& StartSave) override {
        Calls.push_back("General");
        const auto save = [&StartSave](std::string& problem) {
            if (!StartSave) {
                return true;
            }
            bool over = false;
            bool saved = false;
            StartSave([&](bool written, const std::string& said) {
                over = true;
                saved = written;
                problem = said;
            });
            while (!over && BackgroundJobs::PendingCount() > 0) {
                BackgroundJobs::FinishAll();
            }
            return over && saved;
        };
        return ConfirmGeneral && Confirm(settings, EditGeneral, save);
    }

    bool ShowSplitSettings(cSplit& split, const std::function<bool(std::string&)>& Save) override {
        Calls.push_back("Split");
        return ConfirmSplit && Confirm(split, EditSplit, Save);
    }

private:
    // OK pressed: the edits, then the save, pressed again while the test says so.
    template <typename Object>
    bool Confirm(Object& object, const std::function<void(Object&)>& Edit,
                 const std::function<bool(std::string&)>& Save) {
        for (;;) {
            if (Edit) {
                Edit(object);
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

// The settings dialogs opened modally, one fresh dialog a showing.
#include "settingsui/cSettingsDialogs.h"

#include "foundation/FoundationGlobals.h"
#include "foundation/cSettings.h"
#include "network/cNetworkControl.h"
#include "platform/MessageService.h"
#include "settingsui/frmSettings.h"
#include "settingsui/frmSplitSettings.h"
#include "split/cSplit.h"

namespace {

// Runs the caller's save; a failure is shown, and the dialog stays open with the edits.
bool Saved(const std::function<bool(std::string&)>& Save) {
    std::string problem;
    if (!Save || Save(problem)) {
        return true;
    }
    MessageService::Show(problem, MessageService::Buttons::OK, MessageService::Icon::Exclamation);
    return false;
}

} // namespace

bool cSettingsDialogs::ShowGeneralSettings(cSettings& settings,
                                           const std::function<void(SaveDone)>& StartSave) {
    auto* network = dynamic_cast<cNetworkControl*>(settings.NetworkControl.get());
    if (network == nullptr) {
        return false;
    }
    // A fresh dialog each time, so a showing after Cancel starts from the stored values.
    frmSettings dialog(m_owner);
    dialog.Load(settings, *network, MediaDatabase.get(), ToolDataFolder);
    dialog.Store = [&StartSave](std::function<void(bool)> saved) {
        if (!StartSave) {
            saved(true);
            return;
        }
        StartSave([saved = std::move(saved)](bool written, const std::string& problem) {
            if (!written) {
                MessageService::Show(problem, MessageService::Buttons::OK, MessageService::Icon::Exclamation);
            }
            saved(written);
        });
    };
    // A loop ended by a stop, not by OK, confirms nothing.
    return dialog.exec() == QDialog::Accepted && !dialog.Cancelled;
}

bool cSettingsDialogs::ShowSplitSettings(cSplit& split, const std::function<bool(std::string&)>& Save) {
    frmSplitSettings dialog(m_owner);
    AudioSettings* audio = split.Players() != nullptr ? split.Players()->Settings().get() : nullptr;
    dialog.Load(split, audio);
    // The edits reach the split, and its file, only from OK; one that cannot be saved leaves
    // the dialog open with them.
    dialog.Store = [&dialog, &split, &Save] {
        dialog.CurrentForm().Commit(split);
        return Saved(Save);
    };
    // The split outlives the dialog's loop: settings that waited for a break, which may
    // release splits, are not applied while a modal window is open, and a stop releases
    // nothing below a nested loop. A loop ended by a stop, not by OK, confirms nothing.
    return dialog.exec() == QDialog::Accepted && !dialog.Cancelled;
}

// The settings dialogs opened modally, one fresh dialog a showing.
#include "settingsui/cSettingsDialogs.h"

#include "foundation/FoundationGlobals.h"
#include "foundation/cSettings.h"
#include "network/cNetworkControl.h"
#include "settingsui/frmSettings.h"
#include "settingsui/frmSplitSettings.h"
#include "split/cSplit.h"

bool cSettingsDialogs::ShowGeneralSettings(cSettings& settings) {
    auto* network = dynamic_cast<cNetworkControl*>(settings.NetworkControl.get());
    if (network == nullptr) {
        return false;
    }
    // A fresh dialog each time, so a showing after Cancel starts from the stored values.
    frmSettings dialog(m_owner);
    dialog.Load(settings, *network, MediaDatabase.get(), ToolDataFolder);
    dialog.exec();
    return !dialog.Cancelled;
}

bool cSettingsDialogs::ShowSplitSettings(cSplit& split) {
    frmSplitSettings dialog(m_owner);
    AudioSettings* audio = split.Players() != nullptr ? split.Players()->Settings().get() : nullptr;
    dialog.Load(split, audio);
    dialog.exec();
    if (dialog.Cancelled) {
        return false;
    }
    dialog.CurrentForm().Commit(split);
    return true;
}

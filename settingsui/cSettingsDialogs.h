// The settings dialogs as the settings store and the splits open them: each showing builds
// its dialog afresh, shows it modally over the main window and lets it go.
#pragma once

#include "foundation/ISettingsDialogs.h"

#include <functional>
#include <string>

class QWidget;

class cSettingsDialogs : public ISettingsDialogs {
public:
    explicit cSettingsDialogs(QWidget* owner = nullptr) : m_owner(owner) {}

    bool ShowGeneralSettings(cSettings& settings, const std::function<void(SaveDone)>& StartSave) override;
    bool ShowSplitSettings(cSplit& split, const std::function<bool(std::string& problem)>& Save) override;

private:
    QWidget* m_owner;
};

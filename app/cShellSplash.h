// The splash window of the program until the real one exists: the start-up's current step as
// text on a plain splash screen. The step icons come with the real window.
#pragma once

#include "foundation/ISplashServices.h"

#include <QSplashScreen>

#include <memory>

class cShellSplash : public ISplashServices {
public:
    void Show() override;
    bool IsLoaded() const override { return m_splash != nullptr; }
    void Unload() override;
    void SetCurrentAction(const std::string& action) override;
    void SetNumberIcons(int16_t) override {}
    void SetIconInfo(int16_t, const std::string&, const std::string&) override {}

private:
    std::unique_ptr<QSplashScreen> m_splash;
};

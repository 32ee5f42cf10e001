// Recording fake of the splash window: each call is noted as one text in order.
#pragma once

#include "foundation/ISplashServices.h"

#include <string>
#include <vector>

// Notes the calls that change the splash window as texts in Calls, while Show and Unload also
// switch the loaded state that IsLoaded reports without being noted.
class FakeSplashServices : public ISplashServices {
public:
    std::vector<std::string> Calls;
    // A test can set this directly to start with the window already loaded, with no "Show" in
    // Calls.
    bool Loaded = false;

    void Show() override {
        Loaded = true;
        Calls.push_back("Show");
    }
    bool IsLoaded() const override { return Loaded; }
    void Unload() override {
        Loaded = false;
        Calls.push_back("Unload");
    }
    void SetCurrentAction(const std::string& action) override {
        Calls.push_back("SetCurrentAction " + action);
    }
    void SetNumberIcons(int16_t numberIcons) override {
        Calls.push_back("SetNumberIcons " + std::to_string(numberIcons));
    }
    void SetIconInfo(int16_t iconIndex, const std::string& iconReference,
                     const std::string& iconDescription) override {
        // Index 2 with "a" and "b" gives "SetIconInfo 2 a b".
        Calls.push_back("SetIconInfo " + std::to_string(iconIndex) + " " + iconReference + " " +
                        iconDescription);
    }
};

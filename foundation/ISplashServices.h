// What the tool start-up shows on the splash window while the program starts. The main
// window implements it and wires its one instance into SplashServices at start-up.
#pragma once

#include <cstdint>
#include <string>

class ISplashServices {
public:
    virtual ~ISplashServices() = default;

    // Loads the splash window and shows it without waiting.
    virtual void Show() = 0;
    virtual bool IsLoaded() const = 0;
    // Unloads the window; errors are ignored.
    virtual void Unload() = 0;
    // The text of the status line.
    virtual void SetCurrentAction(const std::string& action) = 0;
    // Lays out that many step icons in equal slots; 0 clears and hides them all.
    virtual void SetNumberIcons(int16_t numberIcons) = 0;
    // Step icon iconIndex (1..NumberIcons; others are ignored) shows the picture stored under
    // iconReference ("local", "localon", "playout", "playouton", "security", "securityon")
    // with the caption iconDescription.
    virtual void SetIconInfo(int16_t iconIndex, const std::string& iconReference,
                             const std::string& iconDescription) = 0;
};

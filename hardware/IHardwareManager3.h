// What the hardware profile reader and writer need of the hidden hardware manager window
// and the device code behind it.
#pragma once

struct HardwareCard;

// The hardware manager window (which opens the cards, polls them and hosts the device
// controls) implements it and is wired into HardwareManager at start-up. While nothing is
// wired, the profile is still read and written: the cards are simply not opened, and a
// card's line counts are those of its type without asking its device.
class IHardwareManager3 {
public:
    virtual ~IHardwareManager3() = default;

    // Loads the window without showing it; the device counts below use its controls.
    virtual void LoadManager() = 0;
    // Asks the card's device for its line counts, after they were set to those of the card
    // type (called for Advantech and joystick cards only). May change any of the four counts;
    // False when the device did not answer (reported unless silent), the counts then as left.
    virtual bool CountDeviceLines(HardwareCard& card, bool silent) = 0;
    // Closes and reopens every card of Cards and starts the poll with checking set as given.
    virtual void LoadSettings(bool enableChecking) = 0;
    // The busy (hourglass) mouse pointer on while the profile is written, and off again.
    virtual void ShowBusyPointer(bool busy) = 0;
};

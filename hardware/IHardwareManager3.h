// What the hardware profile reader and writer need of the hidden hardware manager window
// and the device controls it hosts.
#pragma once

#include <cstdint>

class IDAQNaviControl;

// The hardware manager window (which opens the cards, polls them and hosts the device
// controls) implements it and is wired into HardwareManager at start-up. While nothing is
// wired, the profile is still read and written: the cards are simply not opened, and a
// card's line counts are those of its type without asking its device.
class IHardwareManager3 {
public:
    virtual ~IHardwareManager3() = default;

    // Loads the window without showing it; the device counts below use its controls.
    virtual void LoadManager() = 0;
    // The DAQNavi controls it hosts: index 0 the input and output control shared for finding
    // and testing devices, 1..3 the controls of cards 1..3. Null for any other index.
    virtual IDAQNaviControl* DAQInput(int16_t index) = 0;
    virtual IDAQNaviControl* DAQOutput(int16_t index) = 0;
    // Closes and reopens every card of Cards and starts the poll with checking set as given.
    virtual void LoadSettings(bool enableChecking) = 0;
    // The busy (hourglass) mouse pointer on while the profile is written, and off again.
    virtual void ShowBusyPointer(bool busy) = 0;
};

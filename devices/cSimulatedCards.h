// The simulated digital I/O cards of <data root>/ProgramData/SimulatedCards.ini: one section
// [Device<n>] a device number, read again whenever the file changes, and the output bytes the
// program drives written back into it.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class IniFile;

// One simulated card as the file describes it now.
struct SimulatedCard {
    static constexpr int16_t MaxPorts = 16;

    int32_t DeviceNumber = 0;
    int32_t BoardId = 0;
    std::string Description;
    int32_t InputChannels = 16;
    int32_t OutputChannels = 16;
    // Port configurations from port 0 (PortConfigurations); ports not listed have none.
    std::vector<int16_t> PortConfigurations;
    // Advantech inputs are active-low unless the profile says otherwise ("ActiveLow", 1 when
    // missing): a missing or invalid "Input<p>" reads as every line off at this polarity.
    bool ActiveLow = true;
    // Levels of the ports' channels as the file gives them ("Input<p>", "Output<p>").
    std::array<uint8_t, MaxPorts> Inputs{};
    std::array<uint8_t, MaxPorts> Outputs{};
    // Injected failures, 0 for none: DriverError an errno value (the driver cannot be called
    // for the device, or the DAQNavi selection raises it); the others the code the named
    // call gives.
    int32_t DriverError = 0;
    int32_t OpenError = 0;
    int32_t CloseError = 0;
    int32_t FeaturesError = 0;
    int32_t ConfigError = 0;
    int32_t ReadError = 0;
    int32_t WriteError = 0;
    int32_t CurrentOutputError = 0;

    // The board port that is the p-th port driving outputs, on a board whose ports are
    // configured one by one; p itself on any other board. -1 when there is no such port.
    int16_t OutputPortNumber(int16_t p) const;
};

class cSimulatedCards {
public:
    // <data root>/ProgramData/SimulatedCards.ini
    static std::string FilePath();

    // The card of the device number as the file says now; False when no section names it.
    bool Find(int32_t deviceNumber, SimulatedCard& card);
    bool Exists(int32_t deviceNumber);
    // Stores the port's output byte ("Output<p>") in the card's section; the file keeps every
    // other line. False when the file could not be written.
    bool WriteOutput(int32_t deviceNumber, int16_t port, uint8_t value);

private:
    void Refresh();
    void Load(const IniFile& file);

    std::string m_path;
    bool m_loaded = false;
    bool m_exists = false;
    std::string m_text; // the file as last read
    std::map<int32_t, SimulatedCard> m_cards;
    // The section each card was read from, spelt as the file spells it ("Device02"), so its
    // outputs are written where they are read back.
    std::map<int32_t, std::string> m_sections;
};

// Fake of the comedilib calls: comedi devices made of subdevices whose channels have a
// direction and a level, for the comedi driver's mapping without a card.
#pragma once

#include "devices/ComediCalls.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// Answers the comedi calls from devices held in memory, so a driver given the table from Calls()
// reads and writes the test's own data. Open hands out the address of a Device in the map as the
// handle, and the other device calls turn it back with Of(). The test fills Devices first, then
// reads Levels, Open and Log, or sets the error fields to make a call fail. The table's functions
// keep a pointer to this object, so it must outlive them and stay where it is.
class FakeComedi {
public:
    // Directions needs an entry for each channel, as a query beyond its end throws. Levels has
    // room for 64 channels.
    struct Subdevice {
        int Type = COMEDI_SUBD_DIO;
        int Channels = 0;
        std::vector<unsigned int> Directions; // COMEDI_INPUT or COMEDI_OUTPUT a channel
        uint64_t Levels = 0;                  // bit n: channel n
        int BitfieldError = 0;                // the errno a bitfield call fails with, 0 none
        int ConfigError = 0;                  // the errno a direction query fails with, 0 none
    };
    struct Device {
        std::string BoardName = "fake";
        std::vector<Subdevice> Subdevices;
        int CloseError = 0;
        bool Open = false;
    };

    // Devices by path; a path not here fails to open with OpenError.
    std::map<std::string, Device> Devices;
    // Reported through Errno() after an open that failed; such an open is not logged.
    int OpenError = ENOENT;
    // "open <path>", "close <path>", "bits <subdevice>,<mask>,<bits>,<base>" for writes.
    std::vector<std::string> Log;

    // Gives all channels the same direction and leaves them low; a test wanting a mix changes
    // Directions afterwards.
    static Subdevice Digital(int type, int channels, unsigned int direction = COMEDI_INPUT) {
        Subdevice subdevice;
        subdevice.Type = type;
        subdevice.Channels = channels;
        subdevice.Directions.assign(static_cast<std::size_t>(channels), direction);
        return subdevice;
    }

    // Throws std::out_of_range for a path the test has not added, rather than creating an empty
    // device.
    Device& At(const std::string& path) { return Devices.at(path); }

    ComediCalls Calls() {
        ComediCalls calls;
        calls.Open = [this](const char* path) -> comedi_t* {
            const auto found = Devices.find(path);
            if (found == Devices.end()) {
                m_errno = OpenError;
                return nullptr;
            }
            found->second.Open = true;
            Log.push_back(std::string("open ") + path);
            // A std::map keeps its elements in place when others are added, so the handle holds
            // until this device is erased.
            return reinterpret_cast<comedi_t*>(&found->second);
        };
        calls.Close = [this](comedi_t* handle) {
            Device& device = Of(handle);
            device.Open = false;
            // The handle carries no path, so the entry is found by its address.
            for (const auto& [path, each] : Devices) {
                if (&each == &device) {
                    Log.push_back("close " + path);
                }
            }
            // A close told to fail has still marked the device closed and logged it; only the
            // result and the errno differ.
            m_errno = device.CloseError;
            return device.CloseError == 0 ? 0 : -1;
        };
        calls.Errno = [this] { return m_errno; };
        calls.StrError = [](int number) { return std::strerror(number); };
        calls.BoardName = [](comedi_t* handle) { return Of(handle).BoardName.c_str(); };
        calls.FindSubdeviceByType = [](comedi_t* handle, int type, unsigned int start) {
            const Device& device = Of(handle);
            // The start index is itself searched, so a caller looking for the next match passes
            // the last one plus 1.
            for (std::size_t k = start; k < device.Subdevices.size(); ++k) {
                if (device.Subdevices[k].Type == type) {
                    return static_cast<int>(k);
                }
            }
            return -1;
        };
        calls.ChannelCount = [](comedi_t* handle, unsigned int subdevice) {
            return Of(handle).Subdevices.at(subdevice).Channels;
        };
        calls.DioGetConfig = [this](comedi_t* handle, unsigned int subdevice, unsigned int channel,
                                    unsigned int* direction) {
            const Subdevice& sub = Of(handle).Subdevices.at(subdevice);
            if (sub.ConfigError != 0) {
                m_errno = sub.ConfigError;
                return -1;
            }
            *direction = sub.Directions.at(channel);
            return 0;
        };
        // Bit k of the mask and of the bits stands for channel base + k. With base 8, mask 5 and
        // bits 1, channel 8 goes high, channel 10 goes low, channel 9 keeps its level, and the log
        // gets "bits <subdevice>,5,1,8".
        calls.DioBitfield2 = [this](comedi_t* handle, unsigned int subdevice, unsigned int writeMask,
                                    unsigned int* bits, unsigned int base) {
            Subdevice& sub = Of(handle).Subdevices.at(subdevice);
            if (sub.BitfieldError != 0) {
                m_errno = sub.BitfieldError;
                return -1;
            }
            // A pure read has mask 0 and leaves no entry, so the log shows writes alone.
            if (writeMask != 0) {
                Log.push_back("bits " + std::to_string(subdevice) + "," + std::to_string(writeMask) + "," +
                              std::to_string(*bits & writeMask) + "," + std::to_string(base));
            }
            unsigned int read = 0;
            for (unsigned int k = 0; k < 32; ++k) {
                const unsigned int channel = base + k;
                // Bits past the last channel are neither written nor read back; they come back as
                // 0.
                if (channel >= static_cast<unsigned int>(sub.Channels)) {
                    break;
                }
                if ((writeMask >> k) & 1u) {
                    sub.Levels = ((*bits >> k) & 1u) ? sub.Levels | (1ull << channel)
                                                     : sub.Levels & ~(1ull << channel);
                }
                // Taken after the write to the same channel, so the caller gets the new level
                // back.
                read |= static_cast<unsigned int>((sub.Levels >> channel) & 1u) << k;
            }
            *bits = read;
            return 0;
        };
        return calls;
    }

private:
    static Device& Of(comedi_t* handle) { return *reinterpret_cast<Device*>(handle); }
    // Keeps the last failure's number until another failure or a close replaces it; a close that
    // succeeds sets it to 0.
    int m_errno = 0;
};

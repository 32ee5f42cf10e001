// The few comedilib calls the comedi driver makes, as a table, so that tests can put a fake
// device behind them.
#pragma once

#include <comedilib.h>

#include <functional>

struct ComediCalls {
    std::function<comedi_t*(const char* path)> Open;
    std::function<int(comedi_t* device)> Close;
    // The error of the last call that failed (an errno value or one of comedi's own).
    std::function<int()> Errno;
    std::function<const char*(int errorNumber)> StrError;
    std::function<const char*(comedi_t* device)> BoardName;
    // The first subdevice of the type at or after start; -1 when none.
    std::function<int(comedi_t* device, int type, unsigned int start)> FindSubdeviceByType;
    std::function<int(comedi_t* device, unsigned int subdevice)> ChannelCount;
    // COMEDI_INPUT or COMEDI_OUTPUT into direction.
    std::function<int(comedi_t* device, unsigned int subdevice, unsigned int channel,
                      unsigned int* direction)>
        DioGetConfig;
    // Writes the bits of the mask, then reads every channel, from baseChannel on.
    std::function<int(comedi_t* device, unsigned int subdevice, unsigned int writeMask, unsigned int* bits,
                      unsigned int baseChannel)>
        DioBitfield2;

    // The table of comedilib itself.
    static ComediCalls System();
};

// The comedilib calls of the comedi driver.
#include "devices/ComediCalls.h"

// Builds a table in which each entry passes its arguments unchanged to one comedilib function and
// hands back that function's result. Errors are therefore not translated here: a caller sees
// comedilib's own return values and asks Errno and StrError for the cause.
ComediCalls ComediCalls::System() {
    ComediCalls calls;
    calls.Open = [](const char* path) { return comedi_open(path); };
    calls.Close = [](comedi_t* device) { return comedi_close(device); };
    calls.Errno = [] { return comedi_errno(); };
    calls.StrError = [](int errorNumber) { return comedi_strerror(errorNumber); };
    calls.BoardName = [](comedi_t* device) { return comedi_get_board_name(device); };
    calls.FindSubdeviceByType = [](comedi_t* device, int type, unsigned int start) {
        return comedi_find_subdevice_by_type(device, type, start);
    };
    calls.ChannelCount = [](comedi_t* device, unsigned int subdevice) {
        return comedi_get_n_channels(device, subdevice);
    };
    calls.DioGetConfig = [](comedi_t* device, unsigned int subdevice, unsigned int channel,
                            unsigned int* direction) {
        return comedi_dio_get_config(device, subdevice, channel, direction);
    };
    // The bits go both ways: values to write come in, channel states come back. A mask of 0 only
    // reads.
    calls.DioBitfield2 = [](comedi_t* device, unsigned int subdevice, unsigned int writeMask,
                            unsigned int* bits, unsigned int baseChannel) {
        return comedi_dio_bitfield2(device, subdevice, writeMask, bits, baseChannel);
    };
    return calls;
}

// Tests of the comedi mapping of the legacy driver calls, on a fake of the comedilib calls.
#include "devices/cComediDioDriver.h"
#include "support/TestDataRoot.h"
#include "support/fakes/FakeComedi.h"

#include <gmock/gmock.h>

namespace {

using ::testing::ElementsAre;

// Checks how comedi subdevices appear as numbered eight-channel ports of the legacy calls. A test
// describes a card as a list of subdevices, stores it in the fake under a path such as
// /dev/comedi2 and opens device number 2 through a driver built on the fake's calls. Reads, writes
// and configuration queries then go through the handle, and the results are compared with the
// fake's log, levels and open flag. A handle is valid until its close; a later call with it gives
// InvalidHandle.
class cComediDioDriverTest : public PlatformTest {
protected:
    // The checks are EXPECT because GoogleTest's ASSERT macros return without a value and so need
    // a void function. After a failed open the test goes on with the handle it got.
    int32_t Open(cComediDioDriver& driver, int32_t deviceNumber) {
        int32_t handle = 0;
        EXPECT_EQ(driver.DRV_DeviceOpen(deviceNumber, handle), 0);
        EXPECT_NE(handle, 0);
        return handle;
    }

    FakeComedi Comedi;
};

TEST_F(cComediDioDriverTest, AnIsolatedCardHasItsInputAndOutputPortsEachFromZero) {
    FakeComedi::Device card;
    // The counter comes first, so the digital subdevices sit at indices 1 and 2 and have to be
    // found by type. The leading 2 in the logged "bits" entries is the index of the output
    // subdevice.
    card.Subdevices = {FakeComedi::Digital(COMEDI_SUBD_COUNTER, 3), FakeComedi::Digital(COMEDI_SUBD_DI, 16),
                       FakeComedi::Digital(COMEDI_SUBD_DO, 12, COMEDI_OUTPUT)};
    card.Subdevices[1].Levels = 0xA55A; // port 0 0x5A, port 1 0xA5
    Comedi.Devices["/dev/comedi2"] = card;
    cComediDioDriver driver(Comedi.Calls());
    const int32_t handle = Open(driver, 2);

    DeviceFeatures features;
    ASSERT_EQ(driver.DRV_DeviceGetFeatures(handle, features), 0);
    EXPECT_EQ(features.BoardId, cComediDioDriver::BoardIdSeparatePorts);
    EXPECT_FALSE(LegacyBoardHasConfiguredPorts(features.BoardId));
    EXPECT_EQ(features.MaxDIChannels, 16);
    EXPECT_EQ(features.MaxDOChannels, 12);
    std::array<int16_t, 10> configurations{};
    EXPECT_EQ(driver.DRV_DioGetConfig(handle, configurations), LegacyDriverErrors::NotConfigurable);

    int16_t value = -1;
    ASSERT_EQ(driver.DRV_DioReadPortByte(handle, 0, value), 0);
    EXPECT_EQ(value, 0x5A);
    ASSERT_EQ(driver.DRV_DioReadPortByte(handle, 1, value), 0);
    EXPECT_EQ(value, 0xA5);
    EXPECT_EQ(driver.DRV_DioReadPortByte(handle, 2, value), LegacyDriverErrors::InvalidPort);
    EXPECT_EQ(driver.DRV_DioReadPortByte(handle, -1, value), LegacyDriverErrors::InvalidPort);

    // Output port 1 has four channels: only they are written, and only where the mask says.
    ASSERT_EQ(driver.DRV_DioWritePortByte(handle, 1, 0xFF, 0xF9), 0);
    // Here the caller's mask does the cutting: 0xF3 under 0x0F leaves 3, written from channel 0.
    // On port 1 the full mask shrank to 15, so 0xF9 became 9, written from channel 8. Together
    // they make 0x903.
    ASSERT_EQ(driver.DRV_DioWritePortByte(handle, 0, 0x0F, 0xF3), 0);
    EXPECT_THAT(Comedi.Log, ElementsAre("open /dev/comedi2", "bits 2,15,9,8", "bits 2,15,3,0"));
    EXPECT_EQ(Comedi.At("/dev/comedi2").Subdevices[2].Levels, 0x903u);
    ASSERT_EQ(driver.DRV_DioGetCurrentDOByte(handle, 1, value), 0);
    EXPECT_EQ(value, 9);
    ASSERT_EQ(driver.DRV_DioGetCurrentDOByte(handle, 0, value), 0);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(driver.DRV_DioWritePortByte(handle, 2, 0xFF, 1), LegacyDriverErrors::InvalidPort);

    EXPECT_EQ(driver.DRV_DeviceClose(handle), 0);
    EXPECT_FALSE(Comedi.At("/dev/comedi2").Open);
    EXPECT_EQ(driver.DRV_DeviceClose(handle), LegacyDriverErrors::InvalidHandle);
    EXPECT_EQ(driver.DRV_DioReadPortByte(handle, 0, value), LegacyDriverErrors::InvalidHandle);
}

TEST_F(cComediDioDriverTest, AnInputReadGivesOnlyTheSubdevicesOwnChannels) {
    FakeComedi::Device card;
    card.Subdevices = {FakeComedi::Digital(COMEDI_SUBD_DI, 12),
                       FakeComedi::Digital(COMEDI_SUBD_DO, 8, COMEDI_OUTPUT)};
    Comedi.Devices["/dev/comedi2"] = card;
    // A driver that sets every bit of the word it returns, channels it lacks included.
    ComediCalls calls = Comedi.Calls();
    // The call is replaced in the table before the driver is built from it. Returning 0 reports
    // success, so the driver gets no sign that the bits above channel 11 mean nothing.
    calls.DioBitfield2 = [](comedi_t*, unsigned int, unsigned int, unsigned int* bits, unsigned int) {
        *bits = 0xFFFFFFFFu;
        return 0;
    };
    cComediDioDriver driver(calls);
    const int32_t handle = Open(driver, 2);

    int16_t value = -1;
    ASSERT_EQ(driver.DRV_DioReadPortByte(handle, 0, value), 0);
    EXPECT_EQ(value, 0xFF);
    ASSERT_EQ(driver.DRV_DioReadPortByte(handle, 1, value), 0);
    EXPECT_EQ(value, 0x0F) << "channels 8 to 11 only, no phantom inputs";
    EXPECT_EQ(driver.DRV_DioReadPortByte(handle, 2, value), LegacyDriverErrors::InvalidPort);
}

TEST_F(cComediDioDriverTest, AConfigurableCardReportsEachPortsConfigurationFromItsChannels) {
    FakeComedi::Device card;
    FakeComedi::Subdevice dio = FakeComedi::Digital(COMEDI_SUBD_DIO, 48);
    const auto drive = [&](int first, int count) {
        for (int channel = first; channel < first + count; ++channel) {
            dio.Directions[static_cast<std::size_t>(channel)] = COMEDI_OUTPUT;
        }
    };
    drive(8, 8);  // port 1 output
    drive(20, 4); // port 2: low four in, high four out
    drive(24, 4); // port 3: low four out, high four in
    // Channel 33 alone drives an output, which fits neither half pattern, so port 4 reports 2 and
    // adds nothing to either channel count.
    drive(33, 1); // port 4 mixed otherwise
    drive(40, 8); // port 5 output
    // Port n starts at bit 8n, so 0xC3 is port 5, 0x60 is port 2 and 0x81 is port 0. The shift by
    // 40 needs the 64-bit type.
    dio.Levels = 0xC3ull << 40 | 0x60ull << 16 | 0x81;
    card.Subdevices = {dio};
    Comedi.Devices["/dev/comedi0"] = card;
    cComediDioDriver driver(Comedi.Calls());
    const int32_t handle = Open(driver, 0);

    std::array<int16_t, 10> configurations{};
    ASSERT_EQ(driver.DRV_DioGetConfig(handle, configurations), 0);
    // The codes are 0 for all inputs, 1 for all outputs, 3 for low half in and high half out, 4
    // for the reverse and 2 for another mix. The entries past the card's sixth port are -1.
    EXPECT_THAT(configurations, ElementsAre(0, 1, 3, 4, 2, 1, -1, -1, -1, -1));
    DeviceFeatures features;
    ASSERT_EQ(driver.DRV_DeviceGetFeatures(handle, features), 0);
    EXPECT_EQ(features.BoardId, cComediDioDriver::BoardIdConfiguredPorts);
    EXPECT_TRUE(LegacyBoardHasConfiguredPorts(features.BoardId));
    EXPECT_EQ(features.MaxDIChannels, 16); // ports 0, 2 and 3
    EXPECT_EQ(features.MaxDOChannels, 24); // ports 1, 2, 3 and 5

    // Ports are numbered across the subdevice for reading and writing...
    int16_t value = -1;
    ASSERT_EQ(driver.DRV_DioReadPortByte(handle, 0, value), 0);
    EXPECT_EQ(value, 0x81);
    ASSERT_EQ(driver.DRV_DioWritePortByte(handle, 1, 0xFF, 0x24), 0);
    EXPECT_EQ(driver.DRV_DioReadPortByte(handle, 6, value), LegacyDriverErrors::InvalidPort);
    // ...while the current output byte counts the ports that drive outputs.
    const struct {
        int16_t port;
        int16_t value;
    } outputs[] = {{0, 0x24}, {1, 0x60}, {2, 0x00}, {3, 0xC3}};
    // Indices 0 to 3 stand for ports 1, 2, 3 and 5, since port 0 is all input and port 4 is the
    // irregular mix. 0x24 is the byte just written; the others come from the initial levels.
    for (const auto& output : outputs) {
        ASSERT_EQ(driver.DRV_DioGetCurrentDOByte(handle, output.port, value), 0) << output.port;
        EXPECT_EQ(value, output.value) << output.port;
    }
    EXPECT_EQ(driver.DRV_DioGetCurrentDOByte(handle, 4, value), LegacyDriverErrors::InvalidPort);
}

TEST_F(cComediDioDriverTest, FailuresGiveCodesWhoseTextsSayWhatHappened) {
    cComediDioDriver driver(Comedi.Calls());
    int32_t handle = 99;
    // No such device file: the card cannot be found.
    EXPECT_EQ(driver.DRV_DeviceOpen(4, handle), LegacyDriverErrors::DeviceNotFound);
    EXPECT_EQ(handle, 0);
    EXPECT_EQ(driver.DRV_DeviceOpen(-1, handle), LegacyDriverErrors::DeviceNotFound);
    EXPECT_EQ(cComediDioDriver::DevicePath(4), "/dev/comedi4");

    Comedi.OpenError = EACCES;
    const int32_t denied = driver.DRV_DeviceOpen(4, handle);
    // The errno is added to ComediBase, so DRV_GetErrorMessage can take it back out of the code
    // and give the system's text for it.
    EXPECT_EQ(denied, LegacyDriverErrors::ComediBase + EACCES);
    EXPECT_EQ(driver.DRV_GetErrorMessage(denied), "comedi: Permission denied");
    EXPECT_EQ(driver.DRV_GetErrorMessage(LegacyDriverErrors::DeviceNotFound), "");

    // A card without digital I/O is closed again at once.
    FakeComedi::Device analogue;
    analogue.Subdevices = {FakeComedi::Digital(COMEDI_SUBD_AI, 8)};
    Comedi.Devices["/dev/comedi1"] = analogue;
    EXPECT_EQ(driver.DRV_DeviceOpen(1, handle), LegacyDriverErrors::NoDigitalIO);
    EXPECT_FALSE(Comedi.At("/dev/comedi1").Open);

    FakeComedi::Device card;
    card.Subdevices = {FakeComedi::Digital(COMEDI_SUBD_DIO, 24)};
    // The two errors tell the paths apart: port reads and writes meet BitfieldError, while the
    // configuration and feature queries meet ConfigError, because a configurable card's channel
    // counts depend on its channels' directions.
    card.Subdevices[0].BitfieldError = EIO;
    card.Subdevices[0].ConfigError = EINVAL;
    card.CloseError = EBADF;
    Comedi.Devices["/dev/comedi3"] = card;
    handle = Open(driver, 3);
    int16_t value = 0;
    EXPECT_EQ(driver.DRV_DioReadPortByte(handle, 0, value), LegacyDriverErrors::ComediBase + EIO);
    EXPECT_EQ(driver.DRV_DioWritePortByte(handle, 0, 0xFF, 1), LegacyDriverErrors::ComediBase + EIO);
    std::array<int16_t, 10> configurations{};
    EXPECT_EQ(driver.DRV_DioGetConfig(handle, configurations), LegacyDriverErrors::ComediBase + EINVAL);
    DeviceFeatures features;
    EXPECT_EQ(driver.DRV_DeviceGetFeatures(handle, features), LegacyDriverErrors::ComediBase + EINVAL);
    // A close that fails still uses up the handle, so the second close gives InvalidHandle and not
    // EBADF again.
    EXPECT_EQ(driver.DRV_DeviceClose(handle), LegacyDriverErrors::ComediBase + EBADF);
    EXPECT_EQ(driver.DRV_DeviceClose(handle), LegacyDriverErrors::InvalidHandle);
}

TEST_F(cComediDioDriverTest, DevicesLeftOpenAreClosedWithTheDriver) {
    FakeComedi::Device card;
    card.Subdevices = {FakeComedi::Digital(COMEDI_SUBD_DI, 8), FakeComedi::Digital(COMEDI_SUBD_DO, 8)};
    Comedi.Devices["/dev/comedi0"] = card;
    {
        // The block ends the driver's life with the device still open and no DRV_DeviceClose, so
        // only its destruction can clear the flag checked below.
        cComediDioDriver driver(Comedi.Calls());
        Open(driver, 0);
        EXPECT_TRUE(Comedi.At("/dev/comedi0").Open);
    }
    EXPECT_FALSE(Comedi.At("/dev/comedi0").Open);
}

} // namespace

// Tests of the DAQNavi control stand-in: simulated cards bind, any other device cannot be
// reached.
#include "devices/cDAQNaviControl.h"
#include "support/TestDataRoot.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// Checks a device control against cards described in SimulatedCards.ini, with one control for
// input and one for output. A test writes the file, binds a control with SelectDevice and then
// reads or writes ports by number. The file stays the card's state: written outputs appear in it,
// and a bound control notices when its section is gone.
class cDAQNaviControlTest : public PlatformTest {
protected:
    void Simulate(const std::string& text) { WriteFile("ProgramData/SimulatedCards.ini", text); }

    cDAQNaviControl Input{cDAQNaviControl::Direction::Input};
    cDAQNaviControl Output{cDAQNaviControl::Direction::Output};
};

TEST_F(cDAQNaviControlTest, ASimulatedCardBindsAndIsReadAndWrittenByPort) {
    Simulate(
        "[Device2]\r\nDescription=USB-4750,BID#0\r\nInputChannels=32\r\nOutputChannels=8\r\nInput1=66\r\n");
    ASSERT_EQ(Input.SelectDevice(2, IDAQNaviControl::ModeRead), 0);
    ASSERT_EQ(Output.SelectDevice(2, IDAQNaviControl::ModeWrite), 0);
    EXPECT_TRUE(Input.Initialized());

    int32_t number = -1;
    std::string description;
    ASSERT_EQ(Input.ReadSelection(number, description), 0);
    EXPECT_EQ(number, 2);
    EXPECT_EQ(description, "USB-4750,BID#0");
    int32_t count = 0;
    ASSERT_EQ(Input.ChannelCount(count), 0);
    EXPECT_EQ(count, 32);
    ASSERT_EQ(Output.ChannelCount(count), 0);
    EXPECT_EQ(count, 8);

    uint8_t data = 0;
    int32_t code = -1;
    // Two results come back: the return value says whether the control could be reached and does
    // the operation, and code carries the port's own outcome. Port 16 below therefore returns 0
    // with ParameterOutOfRange in code.
    ASSERT_EQ(Input.ReadPort(1, data, code), 0);
    EXPECT_EQ(code, DAQNaviErrors::Success);
    EXPECT_EQ(data, 66);
    ASSERT_EQ(Input.ReadPort(16, data, code), 0);
    EXPECT_EQ(code, DAQNaviErrors::ParameterOutOfRange);
    ASSERT_EQ(Output.WritePort(0, 0x81, code), 0);
    EXPECT_EQ(code, DAQNaviErrors::Success);
    EXPECT_NE(ReadFile("ProgramData/SimulatedCards.ini").find("Output0=129"), std::string::npos);
    // Each control does only its own direction.
    EXPECT_EQ(Input.WritePort(0, 1, code), EOPNOTSUPP);
    EXPECT_EQ(Output.ReadPort(0, data, code), EOPNOTSUPP);

    ASSERT_EQ(Input.Release(), 0);
    EXPECT_FALSE(Input.Initialized());
    // After the release the selection can still be read, and gives -1 and an empty description.
    ASSERT_EQ(Input.ReadSelection(number, description), 0);
    EXPECT_EQ(number, -1);
    EXPECT_EQ(description, "");
}

TEST_F(cDAQNaviControlTest, AnyOtherDeviceCannotBeReachedAndLeavesTheControlUnbound) {
    Simulate("[Device1]\r\n[Device4]\r\nDriverError=5\r\nReadError=&HE0000015\r\n");
    // An empty section is enough to bind. Binding first matters: the failed selection of device 3
    // then shows that the earlier binding is dropped, not kept.
    ASSERT_EQ(Input.SelectDevice(1, IDAQNaviControl::ModeRead), 0);
    EXPECT_EQ(Input.SelectDevice(3, IDAQNaviControl::ModeRead), ENODEV);
    EXPECT_FALSE(Input.Initialized());
    EXPECT_EQ(Input.SelectDevice(-1, IDAQNaviControl::ModeRead), ENODEV);
    EXPECT_EQ(Input.SelectDevice(4, IDAQNaviControl::ModeRead), 5);
    EXPECT_FALSE(Input.Initialized());

    int32_t count = 0;
    uint8_t data = 0;
    int32_t code = 0;
    EXPECT_EQ(Input.ChannelCount(count), ENODEV);
    EXPECT_EQ(Input.ReadPort(0, data, code), ENODEV);
    EXPECT_EQ(Output.WritePort(0, 1, code), ENODEV);

    // An injected read error comes back as the port's DAQNavi code.
    Simulate("[Device4]\r\nReadError=&HE0000015\r\n");
    // Without DriverError the same card binds, as ReadError does not touch the selection and shows
    // only when a port is read.
    ASSERT_EQ(Input.SelectDevice(4, IDAQNaviControl::ModeRead), 0);
    ASSERT_EQ(Input.ReadPort(0, data, code), 0);
    EXPECT_EQ(code, DAQNaviErrors::DeviceNotExist);
    // A bound card taken out of the file has gone away.
    Simulate("");
    EXPECT_EQ(Input.ReadPort(0, data, code), ENODEV);
}

} // namespace

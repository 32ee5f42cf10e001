// Tests of the legacy driver: the simulated cards of SimulatedCards.ini, the comedi cards
// behind every other device number, and the texts of the error codes.
#include "devices/cLegacyDioDriver.h"
#include "devices/cSimulatedCards.h"
#include "platform/BackgroundWriter.h"
#include "platform/FileHelper.h"
#include "support/TestDataRoot.h"
#include "support/fakes/FakeComedi.h"

#include <gmock/gmock.h>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class cLegacyDioDriverTest : public PlatformTest {
protected:
    void Simulate(const std::string& text) { WriteFile("ProgramData/SimulatedCards.ini", text); }
    std::string Stored() const { return ReadFile("ProgramData/SimulatedCards.ini"); }
    int32_t Open(int32_t deviceNumber) {
        int32_t handle = 0;
        EXPECT_EQ(Driver.DRV_DeviceOpen(deviceNumber, handle), 0);
        return handle;
    }

    FakeComedi Comedi;
    cLegacyDioDriver Driver{Comedi.Calls()};
};

TEST_F(cLegacyDioDriverTest, ASimulatedCardIsWhatItsSectionSays) {
    Simulate("; studio A's card\r\n"
             "[Device3]\r\n"
             "BoardId=8\r\n"
             "InputChannels=12\r\n"
             "OutputChannels=12\r\n"
             "PortConfiguration=0, 1, 3\r\n"
             "Input0=129\r\n"
             "Input2=7\r\n"
             "Output1=5\r\n");
    const int32_t handle = Open(3);
    DeviceFeatures features;
    ASSERT_EQ(Driver.DRV_DeviceGetFeatures(handle, features), 0);
    EXPECT_EQ(features.BoardId, 8);
    EXPECT_EQ(features.MaxDIChannels, 12);
    EXPECT_EQ(features.MaxDOChannels, 12);
    std::array<int16_t, 10> configurations{};
    ASSERT_EQ(Driver.DRV_DioGetConfig(handle, configurations), 0);
    EXPECT_THAT(configurations, ElementsAre(0, 1, 3, -1, -1, -1, -1, -1, -1, -1));

    int16_t value = -1;
    const struct {
        int16_t port;
        int16_t value;
    } inputs[] = {{0, 129}, {1, 255}, {2, 7}}; // port 1 has no level: at rest, all high
    for (const auto& input : inputs) {
        ASSERT_EQ(Driver.DRV_DioReadPortByte(handle, input.port, value), 0);
        EXPECT_EQ(value, input.value) << input.port;
    }
    // The ports that drive outputs are board ports 1 and 2.
    ASSERT_EQ(Driver.DRV_DioGetCurrentDOByte(handle, 0, value), 0);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(Driver.DRV_DioGetCurrentDOByte(handle, 2, value), LegacyDriverErrors::InvalidPort);
    EXPECT_EQ(Driver.DRV_DioReadPortByte(handle, 16, value), LegacyDriverErrors::InvalidPort);
    EXPECT_THAT(Comedi.Log, ::testing::IsEmpty());
}

TEST_F(cLegacyDioDriverTest, DefaultsMakeASixteenInSixteenOutCard) {
    Simulate("[device0]\r\n");
    const int32_t handle = Open(0);
    DeviceFeatures features;
    ASSERT_EQ(Driver.DRV_DeviceGetFeatures(handle, features), 0);
    EXPECT_EQ(features.BoardId, 0);
    EXPECT_EQ(features.MaxDIChannels, 16);
    EXPECT_EQ(features.MaxDOChannels, 16);
    std::array<int16_t, 10> configurations{};
    ASSERT_EQ(Driver.DRV_DioGetConfig(handle, configurations), 0);
    EXPECT_THAT(configurations, ElementsAre(0, 0, 1, 1, -1, -1, -1, -1, -1, -1));
}

TEST_F(cLegacyDioDriverTest, OutputsAreWrittenIntoTheFileAndEditedInputsAreReadAtTheNextCall) {
    Simulate("[Device1]\r\n; outputs below\r\nOutput0=240\r\n[Device2]\r\nInput0=1\r\n");
    const int32_t handle = Open(1);
    ASSERT_EQ(Driver.DRV_DioWritePortByte(handle, 0, 0x0F, 0x05), 0);
    ASSERT_EQ(Driver.DRV_DioWritePortByte(handle, 1, 0xFF, 0x81), 0);
    EXPECT_EQ(Stored(),
              "[Device1]\r\n; outputs below\r\nOutput0=245\r\nOutput1=129\r\n[Device2]\r\nInput0=1\r\n");
    int16_t value = 0;
    ASSERT_EQ(Driver.DRV_DioGetCurrentDOByte(handle, 1, value), 0);
    EXPECT_EQ(value, 129);

    // A person toggles input 0 of the card by editing one line.
    ASSERT_EQ(Driver.DRV_DioReadPortByte(handle, 0, value), 0);
    EXPECT_EQ(value, 255);
    Simulate("[Device1]\r\nInput0=4\r\n");
    ASSERT_EQ(Driver.DRV_DioReadPortByte(handle, 0, value), 0);
    EXPECT_EQ(value, 4);

    // Taking the section away is taking the card out.
    Simulate("[Device2]\r\n");
    EXPECT_EQ(Driver.DRV_DioReadPortByte(handle, 0, value), LegacyDriverErrors::DeviceNotFound);
    EXPECT_EQ(Driver.DRV_DeviceClose(handle), 0);
    EXPECT_EQ(Driver.OpenDeviceCount(), 0);
}

// However the file spells a card's section, its outputs go into that section and come back
// from it when the file is read again; no second section appears.
TEST_F(cLegacyDioDriverTest, OutputsGoIntoTheSectionAsTheFileSpellsIt) {
    const struct {
        const char* section;
        int32_t device;
    } cases[] = {{"Device02", 2}, {"DEVICE3", 3}, {"device0010", 10}, {"Device4", 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        Simulate(std::string("[") + c.section + "]\r\nOutput0=1\r\n");
        {
            cLegacyDioDriver driver{Comedi.Calls()};
            int32_t handle = 0;
            ASSERT_EQ(driver.DRV_DeviceOpen(c.device, handle), 0);
            ASSERT_EQ(driver.DRV_DioWritePortByte(handle, 1, 0xFF, 0x42), 0);
            EXPECT_EQ(driver.DRV_DeviceClose(handle), 0);
        }
        EXPECT_EQ(Stored(), std::string("[") + c.section + "]\r\nOutput0=1\r\nOutput1=66\r\n");
        cSimulatedCards reread;
        SimulatedCard card;
        ASSERT_TRUE(reread.Find(c.device, card));
        EXPECT_EQ(card.Outputs[1], 0x42);
    }
}

// A card's output is set as a break starts: the file is written beside the playout thread, so a
// disk that does not take it holds no break. The level set is the card's at once, and the file
// gets it once the disk takes it again.
TEST_F(cLegacyDioDriverTest, AnOutputTheFileDoesNotTakeYetIsTheCardsLevelAndStoredOnceItDoes) {
    Simulate("[Device1]\r\nOutput0=3\r\n");
    const int32_t handle = Open(1);
    FileHelper::FailWritesForTests("SimulatedCards");
    EXPECT_EQ(Driver.DRV_DioWritePortByte(handle, 0, 0xFF, 0x42), 0);
    BackgroundWriter::SettleAllForTests();
    int16_t value = -1;
    ASSERT_EQ(Driver.DRV_DioGetCurrentDOByte(handle, 0, value), 0);
    EXPECT_EQ(value, 0x42);
    EXPECT_THAT(Stored(), HasSubstr("Output0=3"));
    FileHelper::FailWritesForTests("");
    BackgroundWriter::RetryAll();
    EXPECT_EQ(Stored(), "[Device1]\r\nOutput0=66\r\n");
    ASSERT_EQ(Driver.DRV_DioGetCurrentDOByte(handle, 0, value), 0);
    EXPECT_EQ(value, 0x42);
    // What a store past the bound of the writes held is called.
    EXPECT_EQ(Driver.DRV_GetErrorMessage(LegacyDriverErrors::StoreNotWritten),
              "The simulated card's file could not be written");
}

// A start sets every output to 0, which the file of a station that ran before already holds:
// setting a level the file holds writes nothing, and only a level the file lacks is written.
TEST_F(cLegacyDioDriverTest, ALevelTheFileAlreadyHoldsNeedsNoWrite) {
    const struct {
        const char* stored;
        int16_t state;
        const char* after; // the file once the disk takes writes again
        int16_t level;     // port 0's level as the driver then gives it
    } cases[] = {
        {"[Device1]\r\nOutput0=0\r\n", 0, "[Device1]\r\nOutput0=0\r\n", 0}, // as the file holds it
        {"[Device1]\r\nOutput0 = \"66\"\r\n", 0x42, "[Device1]\r\nOutput0 = \"66\"\r\n", 66}, // quoted
        {"[Device1]\r\nOutput0=0\r\n", 1, "[Device1]\r\nOutput0=1\r\n", 1},                   // a new level
        {"[Device1]\r\n", 0, "[Device1]\r\nOutput0=0\r\n", 0}, // a line it lacks
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << " set to " << c.state);
        Simulate(c.stored);
        cLegacyDioDriver driver{Comedi.Calls()};
        int32_t handle = 0;
        ASSERT_EQ(driver.DRV_DeviceOpen(1, handle), 0);
        // A write the file does not take would stand out: it is named as the writer's trouble.
        FileHelper::FailWritesForTests("SimulatedCards");
        EXPECT_EQ(driver.DRV_DioWritePortByte(handle, 0, 0xFF, c.state), 0);
        BackgroundWriter::SettleAllForTests();
        EXPECT_EQ(BackgroundWriter::TroubledWriters().empty(), std::string(c.after) == c.stored);
        FileHelper::FailWritesForTests("");
        BackgroundWriter::RetryAll();
        EXPECT_EQ(Stored(), c.after);
        int16_t value = -1;
        ASSERT_EQ(driver.DRV_DioGetCurrentDOByte(handle, 0, value), 0);
        EXPECT_EQ(value, c.level);
        EXPECT_EQ(driver.DRV_DeviceClose(handle), 0);
    }
}

TEST_F(cLegacyDioDriverTest, InjectedFailuresComeFromTheCallsTheyName) {
    Simulate("[Device5]\r\nDriverError=2\r\nOpenError=0x10\r\n"
             "[Device6]\r\nFeaturesError=11\r\nConfigError=12\r\nReadError=13\r\nWriteError=14\r\n"
             "CurrentOutputError=15\r\nCloseError=&H10\r\n");
    EXPECT_EQ(Driver.DriverLoadError(5), 2);
    EXPECT_EQ(Driver.DriverLoadError(6), 0);
    EXPECT_EQ(Driver.DriverLoadError(7), 0);
    int32_t handle = 0;
    EXPECT_EQ(Driver.DRV_DeviceOpen(5, handle), 16);
    EXPECT_EQ(handle, 0);

    handle = Open(6);
    DeviceFeatures features;
    std::array<int16_t, 10> configurations{};
    int16_t value = 0;
    EXPECT_EQ(Driver.DRV_DeviceGetFeatures(handle, features), 11);
    EXPECT_EQ(Driver.DRV_DioGetConfig(handle, configurations), 12);
    EXPECT_EQ(Driver.DRV_DioReadPortByte(handle, 0, value), 13);
    EXPECT_EQ(Driver.DRV_DioWritePortByte(handle, 0, 0xFF, 1), 14);
    EXPECT_EQ(Driver.DRV_DioGetCurrentDOByte(handle, 0, value), 15);
    EXPECT_EQ(Driver.DRV_DeviceClose(handle), 16);
    // A failed close still closes.
    EXPECT_EQ(Driver.OpenDeviceCount(), 0);
    EXPECT_EQ(Driver.DRV_DeviceClose(handle), LegacyDriverErrors::InvalidHandle);
}

TEST_F(cLegacyDioDriverTest, OtherDeviceNumbersAreComediCardsWithHandlesOfTheirOwn) {
    Simulate("[Device1]\r\n");
    FakeComedi::Device card;
    card.Subdevices = {FakeComedi::Digital(COMEDI_SUBD_DI, 8), FakeComedi::Digital(COMEDI_SUBD_DO, 8)};
    card.Subdevices[0].Levels = 0x42;
    Comedi.Devices["/dev/comedi2"] = card;

    const int32_t simulated = Open(1);
    const int32_t comedi = Open(2);
    EXPECT_NE(simulated, comedi);
    EXPECT_EQ(Driver.OpenDeviceCount(), 2);
    int16_t value = 0;
    ASSERT_EQ(Driver.DRV_DioReadPortByte(comedi, 0, value), 0);
    EXPECT_EQ(value, 0x42);
    EXPECT_EQ(Driver.DRV_DeviceClose(comedi), 0);
    EXPECT_FALSE(Comedi.At("/dev/comedi2").Open);
    EXPECT_EQ(Driver.DRV_DioReadPortByte(comedi, 0, value), LegacyDriverErrors::InvalidHandle);
    EXPECT_EQ(Driver.DRV_DeviceClose(simulated), 0);

    int32_t handle = 0;
    EXPECT_EQ(Driver.DRV_DeviceOpen(9, handle), LegacyDriverErrors::DeviceNotFound);
    EXPECT_EQ(Driver.OpenDeviceCount(), 0);
}

TEST_F(cLegacyDioDriverTest, EveryCodeHasAText) {
    const struct {
        int32_t code;
        std::string text;
    } cases[] = {
        {LegacyDriverErrors::DeviceNotFound, "The device was not found"},
        {LegacyDriverErrors::InvalidHandle, "The device handle is not valid"},
        {LegacyDriverErrors::InvalidPort, "The port number is out of range"},
        {LegacyDriverErrors::NoDigitalIO, "The device has no digital input or output"},
        {LegacyDriverErrors::NotConfigurable, "The device's ports cannot be configured"},
        {LegacyDriverErrors::ComediBase + ENODEV, "comedi: No such device"},
        {77, "Unknown error code 77"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Driver.DRV_GetErrorMessage(c.code), c.text) << c.code;
    }
}

} // namespace

// Tests of the hardware profile: reading and writing Cards through the registry store.
#include "FakeHardwareManager.h"
#include "HardwareTest.h"

#include "platform/GeneralHelper.h"
#include "platform/IniRegistryHelper.h"

#include <gmock/gmock.h>

namespace {

using IniRegistryHelper::Hive;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The tests fill the registry store or the global Cards, call ReadHardwareSettings or
// WriteHardwareSettings on a profile key, and compare cards, stored values, trace texts and
// recorded driver calls. A profile is a tree: a CardN key holds Type and Reference, and LineM keys
// below it hold the lines worth storing. The fixture builds these paths itself, so a changed
// layout in the hardware layer shows up as a failing test. Reader and writer share Cards, which is
// why the round trip resets it between the two calls.
const std::string kProfileKey = "SOFTWARE\\Tarnwell\\Hardware\\Profiles\\Studio A";

class Hardware3_FNProfileTest : public HardwareTest {
protected:
    // The base set-up resets Hardware3_FN, so the manager is hooked in after it; the round-trip
    // test sets the pointer again after its own reset for the same reason.
    void SetUp() override {
        HardwareTest::SetUp();
        HardwareManager = &Manager;
    }

    // Numbers are not padded: LineKey(1, 20) ends in "\Card1\Line20".
    static std::string LineKey(int card, int line) {
        return kProfileKey + "\\Card" + std::to_string(card) + "\\Line" + std::to_string(line);
    }
    static std::string CardKey(int card) { return kProfileKey + "\\Card" + std::to_string(card); }
    // Only the two card values are written and keys of lines stay as they are, so a test can call
    // this again to change the type under existing lines.
    static void WriteCard(int card, int32_t type, int32_t reference) {
        IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, CardKey(card), "Type", type);
        IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, CardKey(card), "Reference", reference);
    }
    // Presence of "Type" stands for a line written by WriteHardwareSettings. A line key made by
    // hand with only a colour or a description gives false here.
    static bool LineStored(int card, int line) {
        return IniRegistryHelper::RegistryValueExists(Hive::LocalMachine, LineKey(card, line), "Type");
    }

    // The base TearDown, which resets Hardware3_FN, runs before the fixture's members are
    // destroyed, so the manager outlives its use as HardwareManager.
    FakeHardwareManager Manager;
};

// Differences between the stored configuration of two lines, empty when they agree.
std::string ConfigurationDifferences(const HardwareLine& a, const HardwareLine& b) {
    // Each mismatch adds the field's name and a blank, so a differing colour and action give
    // "Colour Action ". State, PreviousState, Flash and PulseEnd are left out because they are not
    // part of the stored configuration.
    std::string differences;
    const auto note = [&](bool same, const char* field) {
        if (!same) {
            differences += std::string(field) + " ";
        }
    };
    note(a.Type == b.Type, "Type");
    note(a.ActiveLow == b.ActiveLow, "ActiveLow");
    note(a.Description == b.Description, "Description");
    note(a.Colour == b.Colour, "Colour");
    note(a.Action == b.Action, "Action");
    // The parameters count from 1 to 4. The name carries no index, so two differing slots give
    // "ActionData " twice.
    for (std::size_t k = 1; k <= 4; ++k) {
        note(a.ActionData(k) == b.ActionData(k), "ActionData");
        note(a.StringData(k) == b.StringData(k), "StringData");
    }
    return differences;
}

TEST_F(Hardware3_FNProfileTest, ThreeCardsOfHundredLinesRoundTripEveryField) {
    // A joystick (direction stored, inputs by default), a legacy Advantech card and a DAQNavi
    // card (directions by position, active-low by default), each with 100 lines.
    Joysticks.Joysticks[2] = {96, true, {}};
    // The counts are chosen so that every card reaches 100 lines: 48 + 52 on device 7 and 50 + 50
    // on device 1, while the joystick has 96 buttons plus four hat directions.
    SimulateCards(Card(7, "InputChannels=48\r\nOutputChannels=52\r\n") +
                  Card(1, "InputChannels=50\r\nOutputChannels=50\r\n"));
    const int32_t types[] = {Hardware3_FN::CardTypeJoystick, Hardware3_FN::CardTypeAdvantech,
                             Hardware3_FN::CardTypeDAQNavi};
    const int32_t references[] = {2, 7, 1};
    for (int16_t n = 1; n <= 3; ++n) {
        HardwareCard& card = Cards(n);
        card.Type = types[n - 1];
        card.Reference = references[n - 1];
        // Type and Reference must be set before this call, which derives the counts from them, and
        // the loop below needs NumberOfInputs to choose directions.
        ASSERT_TRUE(Hardware3_FN::GetNumberHardwareLines(card, true));
        ASSERT_EQ(card.NumberOfLines, 100);
        for (int16_t m = 1; m <= 100; ++m) {
            HardwareLine& line = card.Lines(m);
            // The seed differs for every line of every card: card 1 ends at 1100 and card 2 starts
            // at 2001. A value that lands on the wrong line or card therefore cannot match by
            // accident.
            const int32_t seed = n * 1000 + m;
            if (card.Type == Hardware3_FN::CardTypeJoystick) {
                line.Type = m % 3; // none, input and output in turn
            } else {
                line.Type = m <= card.NumberOfInputs ? 1 : 2;
            }
            // Both polarities occur on every card. On cards 2 and 3 the odd lines go against the
            // active-low default, so their false has to come from the store.
            line.ActiveLow = m % 2 == 0;
            // Awkward bytes the store must carry: separators, quotes, percent, Windows-1252
            // letters and blanks at the ends.
            line.Description = " Line \"" + std::to_string(seed) + "\" = 50% ;[x]\xE9\xFC ";
            // Every fifth line holds -1, so a negative number has to survive the trip through a
            // registry DWORD.
            line.Colour = m % 5 == 0 ? -1 : 0xC0FFFF + seed;
            // Every seventh line has no action, yet it is still stored because its description is
            // not blank.
            line.Action = m % 7 == 0 ? 0 : 100 + m;
            for (std::size_t k = 1; k <= 4; ++k) {
                line.ActionData(k) =
                    m % 11 == 0 ? -static_cast<int32_t>(k) : seed * 10 + static_cast<int32_t>(k);
                line.StringData(k) =
                    k == 4 && m % 13 == 0 ? "" : "S" + std::to_string(k) + "\\" + std::to_string(seed);
            }
            // Run-time state is never stored.
            line.State = true;
            line.PreviousState = true;
            line.Flash = true;
            line.PulseEnd = SDate{46370, 12.0f};
        }
        // A non-zero level is set here so that the 0 expected after reading shows that analogue
        // values are not carried over.
        card.AnalogueValue(3) = 2;
    }
    // Lines that hold only defaults are not stored, and must read back the same.
    Cards(1).Lines(10) = HardwareLine{};
    // Input and not active-low is what a joystick line reads as when its key is missing, so
    // nothing is lost by leaving it out.
    Cards(1).Lines(10).Type = Hardware3_FN::LineTypeInput;
    Cards(2).Lines(60) = HardwareLine{};
    Cards(2).Lines(60).Type = Hardware3_FN::LineTypeOutput;
    Cards(2).Lines(60).ActiveLow = true;
    // This is a copy by value, since the reset below clears Cards and the comparison needs the
    // values as they were.
    const NumberedArray<HardwareCard, 3> written = Cards;

    ASSERT_TRUE(Hardware3_FN::WriteHardwareSettings(kProfileKey));
    EXPECT_FALSE(LineStored(1, 10));
    EXPECT_FALSE(LineStored(2, 60));
    EXPECT_TRUE(LineStored(3, 100));

    // Without the reset the cards would still hold what was written, and a reader that did nothing
    // would pass.
    Hardware3_FN::ResetForTests();
    HardwareManager = &Manager;
    ASSERT_TRUE(Hardware3_FN::ReadHardwareSettings(kProfileKey, false));
    for (int16_t n = 1; n <= 3; ++n) {
        EXPECT_EQ(Cards(n).Type, written(n).Type);
        EXPECT_EQ(Cards(n).Reference, written(n).Reference);
        EXPECT_EQ(Cards(n).NumberOfLines, 100);
        EXPECT_EQ(Cards(n).NumberOfInputs, written(n).NumberOfInputs);
        EXPECT_EQ(Cards(n).NumberOfAnalogue, written(n).NumberOfAnalogue);
        EXPECT_EQ(Cards(n).NumberOfOutputs, written(n).NumberOfOutputs);
        EXPECT_EQ(Cards(n).AnalogueValue(3), 0);
        for (int16_t m = 1; m <= 100; ++m) {
            const HardwareLine& line = Cards(n).Lines(m);
            // Comparing the text with "" rather than testing a bool makes a failure name the
            // fields that differ.
            EXPECT_EQ(ConfigurationDifferences(line, written(n).Lines(m)), "")
                << "card " << n << " line " << m;
            EXPECT_FALSE(line.State);
            EXPECT_FALSE(line.PreviousState);
            EXPECT_FALSE(line.Flash);
            EXPECT_EQ(line.PulseEnd.Day, 0);
        }
    }
}

TEST_F(Hardware3_FNProfileTest, ReadAndWriteAskTheManagerInOrder) {
    // The level is raised before the first call, because the whole trace of the read and the write
    // is compared further down.
    GeneralHelper::SetDebugLevel(10);
    SimulateCards(Card(7, "InputChannels=16\r\n"));
    WriteCard(1, Hardware3_FN::CardTypeAdvantech, 7);
    // Card 2 is left out of the store on purpose. It reads as type 0, which gives the 4,0,3 in the
    // manager's call and "HWCard 2: 0,0" in the trace.
    WriteCard(3, Hardware3_FN::CardTypeSerial, 2);
    ASSERT_TRUE(Hardware3_FN::ReadHardwareSettings(kProfileKey, true));
    // The entry already carries the types 4, 0 and 3, so the cards are filled before the manager
    // is told to load its settings.
    EXPECT_THAT(Manager.Calls, ElementsAre("LoadManager", "LoadSettings 1 4,0,3"));
    // Only the Advantech card touches the legacy driver, once, and the handle is closed again. The
    // disabled and the serial card are counted without a device.
    EXPECT_THAT(Recorder->Calls, ElementsAre("LoadError 7", "Open 7", "Features", "Close"));

    // Both records are emptied so that the write's calls are seen alone.
    Manager.Calls.clear();
    Recorder->Calls.clear();
    ASSERT_TRUE(Hardware3_FN::WriteHardwareSettings(kProfileKey));
    // The writer marks the manager busy when it starts and releases it when it is done; a missing
    // "Busy 0" would leave it marked.
    EXPECT_THAT(Manager.Calls, ElementsAre("Busy 1", "Busy 0"));
    EXPECT_THAT(Recorder->Calls, ElementsAre("LoadError 7", "Open 7", "Features", "Close"));

    // Counting the Advantech card leaves the same three texts in the read and in the write, so
    // they are kept once and inserted twice.
    const std::vector<std::string> counting = {
        "Start GetNumberHardwareLines", "Hardware Card Type : Advantech", "Finish GetNumberHardwareLines"};
    std::vector<std::string> expected = {"Start ReadHardwareSettings: " + kProfileKey + ",True",
                                         "Load Hardware Manager", "HWCard 1: 4,7"};
    expected.insert(expected.end(), counting.begin(), counting.end());
    // The reader counts a disabled card as well, so card 2 has its own Start and Finish pair here.
    // The writer's list below has none for it.
    for (const char* line : {"HWCard 2: 0,0", "Start GetNumberHardwareLines", "Hardware Card Type : Disabled",
                             "Finish GetNumberHardwareLines", "HWCard 3: 3,2", "Start GetNumberHardwareLines",
                             "Hardware Card Type : Serial", "Finish GetNumberHardwareLines",
                             "Calling HardwareManager3.LoadSettings", "Finish ReadHardwareSettings"}) {
        expected.push_back(line);
    }
    expected.push_back("Start WriteHardwareSettings: " + kProfileKey);
    expected.push_back("HWCard 1: 4,7");
    expected.insert(expected.end(), counting.begin(), counting.end());
    for (const char* line :
         {"HWCard 2: Disabled", "HWCard 3: 3,2", "Start GetNumberHardwareLines",
          "Hardware Card Type : Serial", "Finish GetNumberHardwareLines", "Finish WriteHardwareSettings"}) {
        expected.push_back(line);
    }
    // The complete list is compared, so an extra, missing or reordered trace line fails the test.
    EXPECT_EQ(TraceTexts(), expected);
    EXPECT_THAT(Messages.Messages, IsEmpty());

    // The reader counts silently, as it was told; the writer never does.
    SimulateCards("");
    // An Advantech card that no longer answers does not make the read fail; it still returns true.
    ASSERT_TRUE(Hardware3_FN::ReadHardwareSettings(kProfileKey, true));
    EXPECT_THAT(Messages.Messages, IsEmpty());
    ASSERT_TRUE(Hardware3_FN::WriteHardwareSettings(kProfileKey));
    ASSERT_EQ(Messages.Messages.size(), 1u);
    // rfind with position 0 tests for a prefix, which leaves the rest of the message open.
    EXPECT_EQ(Messages.Messages[0].Text.rfind("There was a problem connecting to the Advantech Card", 0), 0u);
}

TEST_F(Hardware3_FNProfileTest, AnEmptyKeyIsRefusedAndChangesNothing) {
    GeneralHelper::SetDebugLevel(5);
    // The card and its line get values first, so a refusal that cleared anything would be noticed.
    Cards(1).Type = Hardware3_FN::CardTypeSerial;
    Cards(1).Lines(1).Description = "kept";
    EXPECT_FALSE(Hardware3_FN::ReadHardwareSettings("", false));
    EXPECT_FALSE(Hardware3_FN::WriteHardwareSettings(""));
    EXPECT_EQ(Cards(1).Type, Hardware3_FN::CardTypeSerial);
    EXPECT_EQ(Cards(1).Lines(1).Description, "kept");
    EXPECT_THAT(Manager.Calls, IsEmpty());
    // No key directly below the hive's root means that the refused write created nothing under an
    // empty path.
    EXPECT_THAT(IniRegistryHelper::RegistrySubKeys(Hive::LocalMachine, ""), IsEmpty());
    // The Start text comes before the key is checked, and the Exit text takes the place of a
    // Finish.
    EXPECT_THAT(TraceTexts(),
                ElementsAre("Start ReadHardwareSettings: ,False",
                            "Exit ReadHardwareSettings : No RegistryKey",
                            "Start WriteHardwareSettings: ", "Exit WriteHardwareSettings : No RegistryKey"));
}

TEST_F(Hardware3_FNProfileTest, AMissingProfileReadsAsDisabledCardsWithLinesCleared) {
    Cards(2).Type = Hardware3_FN::CardTypeSerial;
    Cards(2).NumberOfLines = 8;
    // The reference stays valid across the read because the lines are cleared in place, so the
    // checks at the end look at the same line.
    HardwareLine& line = Cards(2).Lines(3);
    line.Type = 1;
    line.ActiveLow = true;
    line.Description = "Studio door";
    line.Colour = 255;
    line.Action = 5;
    line.ActionData(2) = 1;
    line.StringData(3) = "x";
    line.State = true;
    line.Flash = true;
    line.PulseEnd = SDate{46370, 3.0f};

    // A key that does not exist counts as a profile of disabled cards, unlike an empty key: the
    // result is true.
    EXPECT_TRUE(Hardware3_FN::ReadHardwareSettings(kProfileKey + "\\Nowhere", false));
    for (int16_t n = 1; n <= 3; ++n) {
        EXPECT_EQ(Cards(n).Type, 0);
        EXPECT_EQ(Cards(n).NumberOfLines, 0);
    }
    EXPECT_EQ(ConfigurationDifferences(line, HardwareLine{}), "");
    // Only the configuration is cleared; the line's run-time state stays.
    EXPECT_TRUE(line.State);
    EXPECT_TRUE(line.Flash);
    EXPECT_EQ(line.PulseEnd.Day, 46370);
}

TEST_F(Hardware3_FNProfileTest, MissingValuesReadAsTheDefaultsOfTheCardType) {
    // Line keys that exist but hold only a colour.
    for (int card = 1; card <= 3; ++card) {
        // All three cards get 32 line keys whatever their count, so that the serial card's 8 and
        // the joystick's 4 lines have stored values beyond them.
        for (int line = 1; line <= 32; ++line) {
            IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, LineKey(card, line), "Colour", 9);
        }
    }
    WriteCard(1, Hardware3_FN::CardTypeSerial, 1);
    WriteCard(2, Hardware3_FN::CardTypeJoystick, 0);
    WriteCard(3, Hardware3_FN::CardTypeAdvantech, 0);
    // No device is set up for the joystick or the Advantech card, so they fall back on 4 lines and
    // on 16 inputs plus 16 outputs.
    ASSERT_TRUE(Hardware3_FN::ReadHardwareSettings(kProfileKey, false));

    const struct {
        int card;
        int line;
        int32_t type;
        bool activeLow;
    } cases[] = {
        {1, 1, 2, false}, {1, 8, 2, false}, {2, 1, 1, false}, {2, 4, 1, false},
        {3, 1, 1, true},  {3, 16, 1, true}, {3, 17, 2, true}, {3, 32, 2, true},
    };
    for (const auto& c : cases) {
        const HardwareLine& line = Cards(c.card).Lines(c.line);
        EXPECT_EQ(line.Type, c.type) << c.card << "-" << c.line;
        EXPECT_EQ(line.ActiveLow, c.activeLow) << c.card << "-" << c.line;
        EXPECT_EQ(line.Colour, 9) << c.card << "-" << c.line;
        EXPECT_EQ(line.Description, "");
    }
    // Beyond each card's count the lines are cleared, stored values or not.
    EXPECT_EQ(Cards(1).Lines(9).Colour, 0);
    EXPECT_EQ(Cards(1).Lines(9).Type, 0);
    EXPECT_EQ(Cards(2).Lines(5).Colour, 0);
    EXPECT_EQ(Cards(3).Lines(32).Colour, 9);
    EXPECT_EQ(Cards(3).Lines(33).Colour, 0);
}

TEST_F(Hardware3_FNProfileTest, AdvantechLinesTakeTheirDirectionFromPositionNotFromTheStore) {
    WriteCard(1, Hardware3_FN::CardTypeAdvantech, 3);
    WriteCard(2, Hardware3_FN::CardTypeDAQNavi, 4);
    for (int card = 1; card <= 2; ++card) {
        IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, LineKey(card, 1), "Type", 2);
        IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, LineKey(card, 17), "Type", 1);
    }
    ASSERT_TRUE(Hardware3_FN::ReadHardwareSettings(kProfileKey, false));
    for (int16_t card = 1; card <= 2; ++card) {
        EXPECT_EQ(Cards(card).Lines(1).Type, Hardware3_FN::LineTypeInput) << card;
        EXPECT_EQ(Cards(card).Lines(17).Type, Hardware3_FN::LineTypeOutput) << card;
    }
}

TEST_F(Hardware3_FNProfileTest, AnyNonZeroActiveLowReadsAsActiveLowAndIsWrittenAsOne) {
    WriteCard(1, Hardware3_FN::CardTypeSerial, 1);
    // The value 5 tells a test for non-zero from a comparison with 1.
    IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, LineKey(1, 2), "ActiveLow", 5);
    ASSERT_TRUE(Hardware3_FN::ReadHardwareSettings(kProfileKey, false));
    EXPECT_TRUE(Cards(1).Lines(2).ActiveLow);
    ASSERT_TRUE(Hardware3_FN::WriteHardwareSettings(kProfileKey));
    // The fallback of -1 is neither 0 nor 1, so a missing value cannot pass for a stored one.
    EXPECT_EQ(IniRegistryHelper::ReadRegistryDword(Hive::LocalMachine, LineKey(1, 2), "ActiveLow", -1), 1);
}

TEST_F(Hardware3_FNProfileTest, AnUnknownCardTypeKeepsTheCountsItHad) {
    WriteCard(1, Hardware3_FN::CardTypeSerial, 1);
    for (int line = 1; line <= 9; ++line) {
        IniRegistryHelper::WriteRegistryString(Hive::LocalMachine, LineKey(1, line), "Description", "in use");
    }
    ASSERT_TRUE(Hardware3_FN::ReadHardwareSettings(kProfileKey, false));
    EXPECT_EQ(Cards(1).Lines(8).Description, "in use");
    EXPECT_EQ(Cards(1).Lines(9).Description, "");

    // The same card stored as type 9: still the 8 lines of before.
    WriteCard(1, 9, 1);
    ASSERT_TRUE(Hardware3_FN::ReadHardwareSettings(kProfileKey, false));
    EXPECT_EQ(Cards(1).Type, 9);
    // Type 9 sets no counts of its own, so the 8 from the serial read still decides which lines
    // are loaded.
    EXPECT_EQ(Cards(1).NumberOfLines, 8);
    EXPECT_EQ(Cards(1).Lines(8).Description, "in use");
    EXPECT_EQ(Cards(1).Lines(9).Description, "");

    // After program start the counts are 0, so an unknown card has no lines.
    Hardware3_FN::ResetForTests();
    ASSERT_TRUE(Hardware3_FN::ReadHardwareSettings(kProfileKey, false));
    EXPECT_EQ(Cards(1).Lines(1).Description, "");
}

TEST_F(Hardware3_FNProfileTest, WritingDeletesDisabledCardsAndLinesHoldingOnlyDefaults) {
    // An old profile with a second card and a line beyond the serial card's eight.
    WriteCard(2, Hardware3_FN::CardTypeSerial, 2);
    IniRegistryHelper::WriteRegistryString(Hive::LocalMachine, LineKey(2, 1), "Description", "old");
    IniRegistryHelper::WriteRegistryString(Hive::LocalMachine, LineKey(1, 20), "Description", "old");

    Cards(1).Type = Hardware3_FN::CardTypeSerial;
    Cards(1).Reference = 1;
    // Output is the direction a serial line has by default, so the type gives no reason to store
    // it, and each line below tests the one thing added to it.
    const auto output = [](int16_t m) -> HardwareLine& {
        HardwareLine& line = Cards(1).Lines(m);
        line.Type = Hardware3_FN::LineTypeOutput;
        return line;
    };
    output(1).Description = "   "; // blanks only: nothing to store
    output(2).Description = " On air";
    output(3).ActiveLow = true;
    output(4).Action = 151;
    output(5).Colour = 123; // colour and parameters alone are not kept
    output(5).ActionData(1) = 4;
    output(5).StringData(1) = "x";
    output(20).Description = "beyond the count";

    ASSERT_TRUE(Hardware3_FN::WriteHardwareSettings(kProfileKey));
    // Card 2 is disabled in Cards, so its old key goes, together with the lines below it.
    EXPECT_FALSE(IniRegistryHelper::RegistryValueExists(Hive::LocalMachine, CardKey(2), "Type"));
    EXPECT_FALSE(IniRegistryHelper::RegistryValueExists(Hive::LocalMachine, LineKey(2, 1), "Description"));
    const struct {
        int line;
        bool stored;
    } cases[] = {{1, false}, {2, true}, {3, true}, {4, true}, {5, false}, {20, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(LineStored(1, c.line), c.stored) << c.line;
    }
    EXPECT_EQ(IniRegistryHelper::ReadRegistryString(Hive::LocalMachine, LineKey(1, 2), "Description", ""),
              " On air");
    // Once a line is stored for its action, its unused parameters are written too: 0 and an empty
    // string. The fallbacks -1 and "-" would show if the values were missing.
    EXPECT_EQ(IniRegistryHelper::ReadRegistryDword(Hive::LocalMachine, LineKey(1, 4), "ActionData4", -1), 0);
    EXPECT_EQ(IniRegistryHelper::ReadRegistryString(Hive::LocalMachine, LineKey(1, 4), "StringData4", "-"),
              "");
}

TEST_F(Hardware3_FNProfileTest, AnUnconfiguredLineKeepsTheDirectionItWasLoadedWith) {
    WriteCard(1, Hardware3_FN::CardTypeSerial, 1);
    WriteCard(2, Hardware3_FN::CardTypeJoystick, 0);
    // Each stored direction is the opposite of the card's default, which is output on a serial
    // card and input on a joystick. Nothing else is set on these lines.
    IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, LineKey(1, 3), "Type", 1);
    IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, LineKey(2, 2), "Type", 2);
    ASSERT_TRUE(Hardware3_FN::ReadHardwareSettings(kProfileKey, false));
    ASSERT_EQ(Cards(1).Lines(3).Type, Hardware3_FN::LineTypeInput);
    ASSERT_EQ(Cards(2).Lines(2).Type, Hardware3_FN::LineTypeOutput);

    // The writer has to keep the two lines for their direction alone. If it dropped them, the
    // second read would give the defaults, output and input.
    ASSERT_TRUE(Hardware3_FN::WriteHardwareSettings(kProfileKey));
    ASSERT_TRUE(Hardware3_FN::ReadHardwareSettings(kProfileKey, false));
    EXPECT_EQ(Cards(1).Lines(3).Type, Hardware3_FN::LineTypeInput);
    EXPECT_EQ(Cards(2).Lines(2).Type, Hardware3_FN::LineTypeOutput);
    // Lines with the direction a missing key gives are still not stored.
    EXPECT_FALSE(LineStored(1, 4));
    EXPECT_FALSE(LineStored(2, 1));
}

TEST_F(Hardware3_FNProfileTest, AnAdvantechCardWhoseDeviceDoesNotAnswerIsStoredUnderTheDefaultCounts) {
    // No simulated card 5 and no comedi card: the device cannot be found.
    Cards(1).Type = Hardware3_FN::CardTypeAdvantech;
    Cards(1).Reference = 5;
    // Forty lines are worth storing because of their action, more than the default 32, so the
    // limit comes from the count and not from the contents.
    for (int16_t m = 1; m <= 40; ++m) {
        Cards(1).Lines(m).Action = 151;
        Cards(1).Lines(m).ActiveLow = true;
    }
    ASSERT_TRUE(Hardware3_FN::WriteHardwareSettings(kProfileKey));
    EXPECT_EQ(Cards(1).NumberOfLines, 32);
    EXPECT_TRUE(LineStored(1, 32));
    EXPECT_FALSE(LineStored(1, 33));
}

TEST_F(Hardware3_FNProfileTest, LineCountsFollowTheCardType) {
    // Without a manager the counts must come from the type alone.
    HardwareManager = nullptr;
    const struct {
        int32_t type;
        bool result;
        int16_t lines, inputs, analogue, outputs;
    } cases[] = {
        {0, true, 0, 0, 0, 0},    {3, true, 8, 8, 7, 8},  {4, true, 32, 16, 7, 16}, {5, true, 4, 4, 0, 0},
        {6, true, 32, 16, 7, 16}, {1, false, 7, 7, 7, 7}, {9, false, 7, 7, 7, 7},
    };
    for (const auto& c : cases) {
        HardwareCard card;
        card.Type = c.type;
        // The 7 marks fields that are left alone: type 3 keeps it in the analogue count, while
        // types 1 and 9 return false and keep it in all four.
        card.NumberOfLines = card.NumberOfInputs = card.NumberOfAnalogue = card.NumberOfOutputs = 7;
        EXPECT_EQ(Hardware3_FN::GetNumberHardwareLines(card, true), c.result) << c.type;
        EXPECT_EQ(card.NumberOfLines, c.lines) << c.type;
        EXPECT_EQ(card.NumberOfInputs, c.inputs) << c.type;
        EXPECT_EQ(card.NumberOfAnalogue, c.analogue) << c.type;
        EXPECT_EQ(card.NumberOfOutputs, c.outputs) << c.type;
    }
    // A joystick that cannot be read still has its four buttons.
    HardwareManager = &Manager;
    HardwareCard joystick;
    joystick.Type = Hardware3_FN::CardTypeJoystick;
    // No joystick 1 is connected to the fake, so its button count cannot be asked for.
    joystick.Reference = 1;
    EXPECT_TRUE(Hardware3_FN::GetNumberHardwareLines(joystick, true));
    EXPECT_EQ(joystick.NumberOfLines, 4);
}

TEST_F(Hardware3_FNProfileTest, ProfileKeyIsBuiltFromTheProfileName) {
    EXPECT_EQ(Hardware3_FN::ProfileRegistryKey("Studio A"), kProfileKey);
}

} // namespace

// Tests of the hardware settings dialog's card model against a recording hardware layer: the
// load, the card-type change with its line rows and directions, the reference display, the
// DAQNavi device list, and Apply with its checks, its order and its failures.
#include "RecordingHardwareSettingsLayer.h"

#include "hardwaresettings/HardwareSettingsModel.h"
#include "support/TestDataRoot.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The key that Apply is expected to write and read back. It ends in the profile name given to the
// model, so the two have to change together.
const std::string kKey = "SOFTWARE\\Tarnwell\\Hardware\\Profiles\\Studio A";
// These positions are not the type numbers stored in a card: position 1 is type 3, 2 is type 4 and
// 3 is type 6. SelectCardType takes a position, StoreCard and the recorded "Count" calls use the
// type.
constexpr int32_t kDisabled = 0, kSerial = 1, kAdvantech = 2, kDAQNavi = 3, kJoystick = 4; // list positions

// The recording layer holds the cards in force and logs each call as text, while the model edits a
// working copy of them. Tests store cards, load the model, act on it, and then compare the log,
// the cards in force and the boxes shown.
class HardwareSettingsModelTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        Model.GridRedraw = [this](int16_t card) { Redraws.push_back(card); };
    }

    // A card in force of the type, every line an output with a description.
    void StoreCard(int16_t number, int32_t type, int32_t reference) {
        // Writes straight into the layer's cards, so it has to run before Load, which takes the
        // working copy. With every line an output, any line that a type change turns into an input
        // stands out.
        HardwareCard& card = Layer.Cards(static_cast<std::size_t>(number));
        card.Type = type;
        card.Reference = reference;
        for (int16_t m = 1; m <= 100; ++m) {
            card.Lines(m).Type = 2;
            card.Lines(m).Description = "Line " + std::to_string(m);
        }
    }
    void LoadWithCalls() {
        // Loading makes calls and redraws of its own. Both logs are cleared afterwards so that a
        // test sees only what its next step causes.
        Model.Load();
        Layer.Calls.clear();
        Redraws.clear();
    }
    // The texts and icons of the boxes shown.
    std::vector<std::string> Shown() const {
        std::vector<std::string> shown;
        for (const MessageService::Message& message : Messages.Messages) {
            // "! " marks an exclamation box and "i " a box with any other icon, so one comparison
            // covers icon, text and number of boxes.
            shown.push_back(std::string(message.IconKind == MessageService::Icon::Exclamation ? "! " : "i ") +
                            message.Text);
        }
        return shown;
    }

    // Declared before the model, which is built on this layer and keeps using it: a test may
    // change the layer's answers after the model exists.
    RecordingHardwareSettingsLayer Layer;
    HardwareSettingsModel Model{Layer, "Studio A"};
    std::vector<int16_t> Redraws;
};

// One card each of types 0, 3 and 4. The type decides which controls are enabled, how the
// reference is shown and how many rows the grid has.
TEST_F(HardwareSettingsModelTest, LoadShowsEachStoredCard) {
    StoreCard(1, 0, 0);
    StoreCard(2, 3, 10);
    StoreCard(3, 4, 255);
    Model.Load();

    const CardControls& disabled = Model.Controls(1);
    EXPECT_EQ(disabled.TypeIndex, kDisabled);
    EXPECT_EQ(disabled.ReferenceCaption, "Base Address (Hex):");
    EXPECT_FALSE(disabled.ReferenceBoxEnabled);
    EXPECT_FALSE(disabled.CommPortEnabled);
    EXPECT_FALSE(disabled.GridEnabled);
    EXPECT_EQ(disabled.RowCount, 0);

    const CardControls& serial = Model.Controls(2);
    EXPECT_EQ(serial.ReferenceCaption, "Not Used");
    EXPECT_FALSE(serial.ReferenceCaptionEnabled);
    EXPECT_TRUE(serial.CommPortEnabled);
    EXPECT_EQ(serial.CommPortIndex, 9) << "COM 10 is the tenth entry";
    EXPECT_EQ(serial.RowCount, 8);

    const CardControls& advantech = Model.Controls(3);
    // The reference 255 of a type 4 card is shown in hexadecimal.
    EXPECT_EQ(advantech.ReferenceText, "FF");
    EXPECT_EQ(advantech.ReferenceCaption, "Device Number (Hex)");
    EXPECT_TRUE(advantech.ReferenceBoxEnabled);
    EXPECT_EQ(advantech.RowCount, 32);
    // The working copy is what was in force, the type change's directions aside.
    EXPECT_EQ(Model.WorkingCard(2).Lines(5).Description, "Line 5");
    EXPECT_EQ(Model.WorkingCard(2).Lines(5).Type, 2);
}

// Types 4 and 0 show the reference in hexadecimal and type 5 in decimal. A negative value shows
// its 32-bit pattern, so -1 gives FFFFFFFF. Stored values that a list doesn't hold leave it
// without a selection, at -1.
TEST_F(HardwareSettingsModelTest, ReferenceDisplayAndStoredSelections) {
    EXPECT_EQ(HardwareSettingsModel::ReferenceDisplay(4, 255), "FF");
    EXPECT_EQ(HardwareSettingsModel::ReferenceDisplay(4, -1), "FFFFFFFF");
    EXPECT_EQ(HardwareSettingsModel::ReferenceDisplay(0, 10), "A");
    EXPECT_EQ(HardwareSettingsModel::ReferenceDisplay(5, 12), "12");

    StoreCard(1, 3, 17);
    StoreCard(2, 5, 12);
    StoreCard(3, 9, 4); // a type this dialog does not know
    Model.Load();
    EXPECT_EQ(Model.Controls(1).CommPortIndex, -1) << "COM 17 is not in the list";
    EXPECT_EQ(Model.Controls(2).ReferenceText, "12");
    EXPECT_EQ(Model.Controls(3).TypeIndex, -1);
    EXPECT_EQ(Model.Controls(3).RowCount, 0);
}

TEST_F(HardwareSettingsModelTest, SwitchingAnRs232CardToAdvantechSetsDirectionsByPosition) {
    StoreCard(1, 3, 1);
    Layer.Cards(1).Lines(3).Type = 1; // an input already, not active-low
    Layer.Cards(1).Lines(4).Type = 1;
    Layer.Cards(1).Lines(4).ActiveLow = true;
    Layer.Cards(1).Lines(20).ActiveLow = true;
    Layer.Cards(1).Lines(6).Action = 257;
    LoadWithCalls();

    // The number is entered while the card is still RS232, which needs no count. The type change
    // then makes the one count, for device 7.
    Model.SetReferenceText(1, "7");
    Model.SelectCardType(1, kAdvantech);
    EXPECT_THAT(Layer.Calls, ElementsAre("Count 4,7"));
    EXPECT_EQ(Model.Controls(1).RowCount, 32);
    const HardwareCard& card = Model.WorkingCard(1);
    for (int16_t m = 1; m <= 16; ++m) {
        EXPECT_EQ(card.Lines(m).Type, 1) << m;
        EXPECT_EQ(card.Lines(m).ActiveLow, m != 3) << m;
    }
    for (int16_t m = 17; m <= 32; ++m) {
        EXPECT_EQ(card.Lines(m).Type, 2) << m;
        EXPECT_EQ(card.Lines(m).ActiveLow, m == 20) << m;
    }
    EXPECT_EQ(card.Lines(33).Type, 2);
    EXPECT_EQ(card.Lines(6).Description, "Line 6");
    EXPECT_EQ(card.Lines(6).Action, 257);
    // Only the working copy changed, and its type waits for Apply.
    EXPECT_EQ(card.Type, 3);
    EXPECT_EQ(Layer.Cards(1).Lines(1).Type, 2);
    EXPECT_THAT(Redraws, ElementsAre(1));
}

TEST_F(HardwareSettingsModelTest, AFailedCountShowsNoRowsAndChangesNoLine) {
    StoreCard(1, 3, 1);
    // The key is type and device; the answer is rows, inputs, outputs and whether the count
    // succeeded. The numbers are plausible on purpose: a failed count must be ignored even when it
    // carries some.
    Layer.DeviceCounts[{4, 2}] = {32, 16, 16, false};
    Model.Load();
    Model.SetReferenceText(1, "2");
    Model.SelectCardType(1, kAdvantech);
    EXPECT_EQ(Model.Controls(1).RowCount, 0);
    EXPECT_EQ(Model.WorkingCard(1).Lines(1).Type, 2);

    // A device number that is not one counts as device 0.
    Model.SetReferenceText(1, "1G");
    EXPECT_EQ(Layer.Calls.back(), "Count 4,0");
    EXPECT_EQ(Model.Controls(1).RowCount, 32);
}

TEST_F(HardwareSettingsModelTest, CountsBeyondTheLineTableAreCutBack) {
    StoreCard(1, 0, 0);
    Layer.DeviceCounts[{4, 1}] = {160, 80, 80, true};
    Model.Load();
    Model.SetReferenceText(1, "1");
    Model.SelectCardType(1, kAdvantech);
    EXPECT_EQ(Model.Controls(1).RowCount, 100);
    EXPECT_EQ(Model.WorkingCard(1).Lines(80).Type, 1);
    EXPECT_EQ(Model.WorkingCard(1).Lines(81).Type, 2);
    EXPECT_EQ(Model.WorkingCard(1).Lines(100).Type, 2);
}

TEST_F(HardwareSettingsModelTest, AJoystickCountsTheJoystickEntered) {
    StoreCard(1, 5, 2);
    // Here the rows exceed the inputs by 4. All 12 rows are still expected as inputs, so a
    // joystick's directions follow its row count and not the input count.
    Layer.DeviceCounts[{5, 2}] = {12, 8, 0, true};
    Layer.DeviceCounts[{5, 3}] = {36, 32, 0, true};
    Model.Load();
    EXPECT_EQ(Model.Controls(1).ReferenceCaption, "Joystick Number");
    EXPECT_FALSE(Model.Controls(1).ReferenceCaptionEnabled);
    EXPECT_EQ(Model.Controls(1).RowCount, 12);
    for (int16_t m = 1; m <= 12; ++m) {
        EXPECT_EQ(Model.WorkingCard(1).Lines(m).Type, 1) << m;
    }
    EXPECT_EQ(Model.WorkingCard(1).Lines(13).Type, 2);

    Model.SetReferenceText(1, "3");
    EXPECT_EQ(Model.Controls(1).RowCount, 36);
    // Text that is no number counts as joystick 0, for which the layer reports 4 rows.
    Model.SetReferenceText(1, "x");
    EXPECT_EQ(Layer.Calls.back(), "Count 5,0");
    EXPECT_EQ(Model.Controls(1).RowCount, 4);
}

// The names are read on loading and shared by the three cards. Choosing a type or a device later
// only counts lines, and Unload drops the list so that the next opening reads it afresh.
TEST_F(HardwareSettingsModelTest, TheDeviceListIsReadOncePerOpening) {
    StoreCard(1, 0, 0);
    StoreCard(2, 0, 0);
    StoreCard(3, 6, 2);
    // Device 3 has no name, which ends the reading, so device 4 is never asked for. A gap in the
    // numbers hides the devices behind it.
    Layer.DeviceNames = {
        {0, "PCI-1750,BID#0"}, {1, "PCI-1751,BID#1"}, {2, "PCI-1752,BID#2"}, {4, "not reached"}};
    Model.Load();
    const auto names = std::count_if(Layer.Calls.begin(), Layer.Calls.end(),
                                     [](const std::string& call) { return call.rfind("Name ", 0) == 0; });
    EXPECT_EQ(names, 4) << "devices 0 to 2, then the first without a name";
    // Stops the test here if the list is shorter, since the next line reads its third entry.
    ASSERT_EQ(Model.DeviceList().size(), 3u);
    EXPECT_EQ(Model.DeviceList()[2], (ActionListEntry{"PCI-1752,BID#2", 2}));
    EXPECT_EQ(Model.Controls(1).DeviceIndex, 0) << "each list shows its first device";
    EXPECT_EQ(Model.Controls(3).DeviceIndex, 2) << "the stored device";
    EXPECT_TRUE(Model.Controls(3).DeviceListShown);
    EXPECT_EQ(Layer.Calls.back(), "Count 6,2");

    Layer.Calls.clear();
    // The list already shows its first device, so choosing the type counts device 0 before any
    // device is selected.
    Model.SelectCardType(2, kDAQNavi);
    Model.SelectDevice(2, 1);
    EXPECT_THAT(Layer.Calls, ElementsAre("Count 6,0", "Count 6,1"));

    Model.Unload();
    EXPECT_FALSE(Model.DeviceListLoaded());
    Layer.Calls.clear();
    Model.Load();
    EXPECT_EQ(Layer.Calls.front(), "Name 0");
}

// Apply checks the cards in order and shows one box for the first fault. All checks come before
// the first call to the layer, so a refusal leaves both the cards in force and the stored settings
// untouched.
TEST_F(HardwareSettingsModelTest, ApplyRefusesTheFirstFaultyCardAndChangesNothing) {
    struct Case {
        int32_t Position;
        std::string Reference;
        std::string Shown; // empty when accepted
    };
    // The number is read as hexadecimal in either case, with spaces around it ignored. "FF" is 255
    // and passes, "100" is 256 and is refused. Blank text gets its own message, with the
    // exclamation icon.
    const Case cases[] = {
        {kAdvantech, "FF", ""},
        {kAdvantech, "0", ""},
        {kAdvantech, " 1 ", ""},
        {kAdvantech, "ff", ""},
        {kAdvantech, "100", "i You must specify a Device Number from 0 to FF"},
        {kAdvantech, "FFFF", "i You must specify a Device Number from 0 to FF"},
        {kAdvantech, "1G", "i You must specify a Device Number from 0 to FF"},
        {kAdvantech, "-1", "i You must specify a Device Number from 0 to FF"},
        {kAdvantech, "", "! You must enter the Device Number to use"},
        {kAdvantech, "   ", "! You must enter the Device Number to use"},
        {kSerial, "", "i You must specify a Serial Port to connect to"},
        {kDAQNavi, "", "! You must select which Advantech Device to use"},
    };
    for (const Case& c : cases) {
        Messages.Messages.clear();
        // The layer is reset before the new model is built on it, so no card or call of the
        // previous case carries over.
        Layer = RecordingHardwareSettingsLayer{};
        HardwareSettingsModel model(Layer, "Studio A");
        model.Load();
        model.SelectCardType(2, c.Position);
        model.SetReferenceText(2, c.Reference);
        // In the serial case both cards would give the same text, so a single box shows that the
        // check stopped at card 2.
        model.SelectCardType(3, kSerial); // a refusal of card 2 must stop before card 3
        Layer.Calls.clear();

        // Card 3 is refused when card 2 is accepted, so no case applies.
        EXPECT_FALSE(model.Apply()) << c.Reference;
        EXPECT_FALSE(model.LastApplyOutcome());
        if (c.Shown.empty()) {
            EXPECT_THAT(Shown(), ElementsAre("i You must specify a Serial Port to connect to"))
                << c.Reference;
        } else {
            EXPECT_THAT(Shown(), ElementsAre(c.Shown)) << c.Reference;
        }
        EXPECT_THAT(Layer.Calls, IsEmpty()) << c.Reference;
        EXPECT_EQ(Layer.Cards(2).Type, 0);
    }
}

// The layer is told "Checking 0" before a card is replaced, and the cards are loaded again only at
// the end. In between the settings are written and then read back, an order that lets Apply
// compare the result with what it meant to store.
TEST_F(HardwareSettingsModelTest, ApplyPutsTheWorkingCopyInForceInOrder) {
    StoreCard(1, 4, 3);
    StoreCard(2, 5, 12);
    StoreCard(3, 3, 2);
    Layer.Cards(3).Lines(2).Type = 1;
    Model.Load();
    // Trimmed and read as hexadecimal, this is 255. The joystick number 12 on card 2 stays 12, as
    // it is decimal.
    Model.SetReferenceText(1, " ff ");
    // The list counts from 0, so position 5 is COM 6.
    Model.SelectCommPort(3, 5);
    Model.WorkingCard(3).Lines(2).Description = "Studio door";
    Layer.Calls.clear();

    ASSERT_TRUE(Model.Apply());
    EXPECT_THAT(Layer.Calls, ElementsAre("Checking 0", "SetCard 1", "SetCard 2", "SetCard 3", "Write " + kKey,
                                         "Read " + kKey + ",False", "Load 1"));
    EXPECT_EQ(Layer.Cards(1).Type, 4);
    EXPECT_EQ(Layer.Cards(1).Reference, 255);
    EXPECT_EQ(Layer.Cards(2).Reference, 12) << "a joystick number is read as decimal";
    EXPECT_EQ(Layer.Cards(3).Reference, 6);
    EXPECT_EQ(Layer.Cards(3).Lines(2).Description, "Studio door");
    EXPECT_EQ(Layer.Cards(3).Lines(2).Type, 1);
    EXPECT_THAT(Messages.Messages, IsEmpty());
    EXPECT_TRUE(Model.OK());

    // Cancel after Apply only unloads: the applied cards stay in force.
    Layer.Calls.clear();
    Model.Unload();
    EXPECT_THAT(Layer.Calls, IsEmpty());
    EXPECT_EQ(Layer.Cards(1).Reference, 255);
}

// A card that is switched off may come back without the reference the working copy still has.
// Apply must not take this difference for a failed save.
TEST_F(HardwareSettingsModelTest, ACardSwitchedOffReadsBackWithoutItsReference) {
    StoreCard(1, 4, 7);
    // Stands in for a read that returns a disabled card as a blank one, dropping its reference 7
    // and its lines.
    Layer.OnRead = [](NumberedArray<HardwareCard, 3>& cards) {
        for (HardwareCard& card : cards.Items) {
            if (card.Type == 0) {
                card = HardwareCard{};
            }
        }
    };
    Model.Load();
    Model.SelectCardType(1, kDisabled);
    EXPECT_TRUE(Model.Apply());
    EXPECT_TRUE(Messages.Messages.empty());
    EXPECT_EQ(Layer.Cards(1).Type, 0);
}

// Type 9 has no position in the list, so nothing is selected for it. Apply must then keep the
// stored type and reference instead of taking the empty selection for a disabled card.
TEST_F(HardwareSettingsModelTest, ACardOfAnUnknownStoredTypeIsKeptAsStored) {
    StoreCard(2, 9, 4);
    Model.Load();
    ASSERT_TRUE(Model.Apply());
    EXPECT_EQ(Layer.Cards(2).Type, 9);
    EXPECT_EQ(Layer.Cards(2).Reference, 4);
    EXPECT_EQ(Layer.Cards(2).Lines(7).Description, "Line 7");
}

// The cards go into force before the write, so a failed write has to put the old ones back.
// Nothing is read back in that case, but the cards are still loaded again.
TEST_F(HardwareSettingsModelTest, AFailedWriteIsReportedAndLeavesTheCardsInForceAsTheyWere) {
    StoreCard(1, 3, 1);
    Model.Load();
    // Without a change of type, the check for type 3 at the end would pass even if nothing had
    // been put back.
    Model.SelectCardType(1, kDisabled);
    Layer.WriteSucceeds = false;
    Layer.Calls.clear();

    EXPECT_FALSE(Model.OK()) << "the dialog stays open";
    EXPECT_FALSE(Model.LastApplyOutcome());
    // The first three SetCard calls bring in the edited cards, the three after the write restore
    // the previous ones.
    EXPECT_THAT(Layer.Calls, ElementsAre("Checking 0", "SetCard 1", "SetCard 2", "SetCard 3", "Write " + kKey,
                                         "SetCard 1", "SetCard 2", "SetCard 3", "Load 1"));
    EXPECT_EQ(Layer.Cards(1).Type, 3) << "the cards in force are put back";
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_EQ(Messages.Messages[0].IconKind, MessageService::Icon::Exclamation);
    EXPECT_THAT(Messages.Messages[0].Text, ::testing::HasSubstr("could not be saved"));
}

// Each step after the write can fail by itself. The second case is the subtle one: the read
// reports success but returns other cards, which only a comparison can notice.
TEST_F(HardwareSettingsModelTest, AFailedReReadOrReloadIsReported) {
    struct Case {
        bool Read;
        bool ReadBackSame;
        bool Load;
        std::string Reason;
    };
    const Case cases[] = {
        {false, true, true, "did not read back"},
        {true, false, true, "did not read back"},
        {true, true, false, "could not be reopened"},
    };
    for (const Case& c : cases) {
        Messages.Messages.clear();
        // The reset also clears the hook set by the previous case, which would otherwise spoil the
        // read of the next one.
        Layer = RecordingHardwareSettingsLayer{};
        StoreCard(1, 5, 0);
        Layer.ReadSucceeds = c.Read;
        Layer.LoadSucceeds = c.Load;
        if (!c.ReadBackSame) {
            // Card 1 was stored with type 5 and comes back as 0, which differs from the card just
            // applied.
            Layer.OnRead = [](NumberedArray<HardwareCard, 3>& cards) { cards(1).Type = 0; };
        }
        HardwareSettingsModel model(Layer, "Studio A");
        model.Load();
        EXPECT_FALSE(model.Apply()) << c.Reason;
        // Loading is the last call whichever step failed, so a failed Apply doesn't leave the
        // cards idle.
        EXPECT_EQ(Layer.Calls.back(), "Load 1") << "the cards are polled again";
        ASSERT_EQ(Messages.Messages.size(), 1u) << c.Reason;
        EXPECT_THAT(Messages.Messages[0].Text, ::testing::HasSubstr(c.Reason));
    }
}

TEST_F(HardwareSettingsModelTest, SettingASwitchRedrawsEveryCard) {
    Model.SetEnableLumoraSettings(false);
    Model.SetEnableLumoraNetworkSettings(true);
    // Each setter redraws all three cards, even before anything is loaded, because a switch
    // changes which texts the actions have.
    EXPECT_THAT(Redraws, ElementsAre(1, 2, 3, 1, 2, 3));
    EXPECT_TRUE(Model.Switches().EnableLumoraNetworkSettings);

    StoreCard(1, 3, 1);
    Layer.Cards(1).Lines(2).Description = "";
    Layer.Cards(1).Lines(2).Action = 5;
    Layer.Cards(1).Lines(2).ActionData(1) = 1;
    Model.Load();
    // The network switch set above still holds after the load, so action 5 reads as the LumNet
    // one.
    EXPECT_EQ(Model.RowTexts(1, 2).BuiltInAction, "LumNet:Adverts");
    // Building the row texts fills the blank description in the working copy, as it does for any
    // line with a default.
    EXPECT_EQ(Model.WorkingCard(1).Lines(2).Description, "LumNet:Play Adverts");
    EXPECT_EQ(Layer.Cards(1).Lines(2).Description, "") << "the cards in force wait for Apply";
}

} // namespace

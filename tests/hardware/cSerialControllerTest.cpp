// Tests of the serial I/O controller: what the poll sends it over a pseudo-terminal, how its
// answers act on the input lines, and the bounds of the receive buffer.
#include "HardwareTest.h"
#include "support/SocketTestSupport.h"

#include "devices/ISerialPort.h"
#include "hardware/cHardwareManager3.h"
#include "hardware/cSerialControllerBuffer.h"
#include "platform/GeneralHelper.h"
#include "support/fakes/RecordingHardwareCallback.h"

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <gmock/gmock.h>

namespace {

using SocketTest::WaitUntil;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class cSerialControllerTest : public HardwareTest {
protected:
    void SetUp() override {
        HardwareTest::SetUp();
        Manager = std::make_unique<cHardwareManager3>();
        HardwareManager = Manager.get();
        HardwareCallback = &Callback;
    }
    void TearDown() override {
        // The manager is destroyed while both ends of the terminal are still open, and before the
        // base class tears down.
        Manager.reset();
        // A descriptor of -1 means openpty never succeeded, so there is nothing to close. One
        // check serves both ends because openpty sets them together.
        if (m_master >= 0) {
            ::close(m_master);
            ::close(m_slave);
        }
        HardwareTest::TearDown();
    }

    // Card 1 a controller on COM3, a pseudo-terminal; lines 1..8 of the given directions.
    void OpenController(const std::vector<int32_t>& types) {
        char name[256] = {};
        ASSERT_EQ(openpty(&m_master, &m_slave, name, nullptr, nullptr), 0);
        // With O_NONBLOCK a read of an empty terminal returns -1 at once. A blocking read would
        // hang inside the condition that Received polls, and its time limit could never end the
        // wait.
        fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
        // The port list gives COM3 the name openpty returned, and Reference = 3 below selects that
        // entry. The file has to exist before LoadSettings runs.
        WriteFile("ProgramData/SerialPorts.ini", std::string("[Ports]\r\nCOM3=") + name + "\r\n");
        HardwareCard& card = Cards(1);
        card.Type = Hardware3_FN::CardTypeSerial;
        card.Reference = 3;
        Hardware3_FN::GetNumberHardwareLines(card, true);
        for (int16_t m = 1; m <= 8; ++m) {
            // 1 makes a line an input and 2 an output. The vector counts from 0 and the lines from
            // 1, so types needs at least eight entries.
            card.Lines(m).Type = types[static_cast<std::size_t>(m - 1)];
        }
        Manager->LoadSettings(true);
        ASSERT_TRUE(Manager->SerialPort(1).IsOpen());
    }
    // Waits until the controller has received exactly the text since the last call.
    bool Received(const std::string& text) {
        // The text may arrive in pieces, so each poll adds to m_received. The wait ends on length,
        // not on equality: wrong text that is long enough fails at once instead of using up the
        // time limit.
        const bool same = WaitUntil([&] {
            char buffer[256];
            const ssize_t count = ::read(m_master, buffer, sizeof buffer);
            if (count > 0) {
                m_received.append(buffer, static_cast<std::size_t>(count));
            }
            return m_received.size() >= text.size();
        });
        // Surplus text that came with the last read also fails the comparison. Text that arrives
        // later is left for the next call, which then finds it in front of what it expects.
        const bool match = same && m_received == text;
        if (!match) {
            ADD_FAILURE() << "received \"" << m_received << "\", expected \"" << text << "\"";
        }
        // Cleared after a mismatch too, so that one failure does not spoil the calls that follow.
        m_received.clear();
        return match;
    }
    // The controller sends the text.
    void Send(const std::string& text) const {
        ASSERT_EQ(::write(m_master, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    // Sends and waits for the number of calls the callback should have.
    bool SendAndWait(const std::string& text, std::size_t calls) {
        Send(text);
        // The number is the total in Callback.Calls, not the number added by this text, so tests
        // clear the list between steps. The wait accepts more calls than asked for; the exact list
        // is checked by the test afterwards.
        return WaitUntil([&] { return Callback.Calls.size() >= calls; });
    }

    // Declared before Manager and so destroyed after it, which keeps the callback valid for as
    // long as the manager exists.
    RecordingHardwareCallback Callback;
    std::unique_ptr<cHardwareManager3> Manager;

private:
    int m_master = -1;
    int m_slave = -1;
    std::string m_received;
};

// A mask is expected only when it differs from the last one sent, whereas the request for inputs
// is expected at each pass with checking on.
TEST_F(cSerialControllerTest, TheControllerIsToldItsInputsAskedEveryPassAndSentOutputsOnChange) {
    OpenController({1, 1, 1, 1, 2, 2, 2, 2});
    Cards(1).Lines(6).ActiveLow = true;
    EXPECT_TRUE(Received("!C15\r"));
    Manager->UpdateHardware(3);
    EXPECT_TRUE(Received("!W32\r!R\r")) << "the first pass sends the outputs, an active-low line off high";
    Manager->UpdateHardware(3);
    EXPECT_TRUE(Received("!R\r"));
    Hardware3_FN::SetHardware(5, 1);
    Manager->UpdateHardware(3);
    EXPECT_TRUE(Received("!W48\r!R\r"));
    Hardware3_FN::SetHardware(6, 1);
    Manager->UpdateHardware(3);
    EXPECT_TRUE(Received("!W16\r!R\r"));

    // Checking off: nothing is sent.
    Manager->SetCheckingEnabled(false);
    Hardware3_FN::SetHardware(7, 1);
    Manager->UpdateHardware(3);
    Manager->SetCheckingEnabled(true);
    Manager->UpdateHardware(3);
    EXPECT_TRUE(Received("!W80\r!R\r"));
}

TEST_F(cSerialControllerTest, AControllerOfOutputsOnlyIsNeverAskedForInputs) {
    OpenController({2, 2, 2, 2, 2, 2, 2, 2});
    for (int pass = 0; pass < 3; ++pass) {
        Manager->UpdateHardware(3);
    }
    Hardware3_FN::SetHardware(8, 1);
    Manager->UpdateHardware(3);
    EXPECT_TRUE(Received("!C0\r!W0\r!W128\r"));
}

TEST_F(cSerialControllerTest, AControllerOfInputsOnlyGetsAnEmptyOutputMaskOnceAndIsAskedEveryPass) {
    OpenController({1, 1, 1, 1, 1, 1, 1, 1});
    for (int16_t m = 1; m <= 8; ++m) {
        // An active-low output that is off counts as high. If inputs were counted in the output
        // mask, these eight would make it 255 instead of the 0 expected below.
        Cards(1).Lines(m).ActiveLow = true;
    }
    // Setting an input drives nothing: only outputs make up the mask.
    Hardware3_FN::SetHardware(3, 1);
    Manager->UpdateHardware(3);
    Manager->UpdateHardware(3);
    EXPECT_TRUE(Received("!C255\r!W0\r!R\r!R\r"));
}

TEST_F(cSerialControllerTest, InputAnswersActOnInputLinesInOrderWhateverTheirFraming) {
    OpenController({1, 1, 1, 1, 2, 2, 2, 2});
    Cards(1).Lines(2).ActiveLow = true;
    EXPECT_TRUE(Received("!C15\r"));

    // Lower case acts as upper case. Line 2 is active-low: its level 0 is on.
    ASSERT_TRUE(SendAndWait("!i12\r", 3));
    EXPECT_THAT(Callback.Calls, ElementsAre("Process 1,2", "Process 1,3", "Process 1,4"));

    // One answer over two receive events.
    Callback.Calls.clear();
    Send("!I");
    // Waiting for the buffer to show each piece before sending the next makes sure the pieces
    // really arrive separately.
    ASSERT_TRUE(WaitUntil([&] { return Manager->SerialBufferText(1) == "!I"; }));
    Send("1");
    ASSERT_TRUE(WaitUntil([&] { return Manager->SerialBufferText(1) == "!I1"; }));
    ASSERT_TRUE(SendAndWait("3\r", 1));
    EXPECT_THAT(Callback.Calls, ElementsAre("Process 1,1"));
    EXPECT_EQ(Manager->SerialBufferText(1), "");

    // Two answers in one event, noise before the first and a line feed after each CR.
    Callback.Calls.clear();
    ASSERT_TRUE(SendAndWait("xy!I0\r\n!A\r\n!I2\r\n", 4));
    EXPECT_THAT(Callback.Calls, ElementsAre("Process 1,1", "Process 1,3", "Process 1,4", "Process 1,2"));
    EXPECT_TRUE(Cards(1).Lines(1).State == false && Cards(1).Lines(2).State == false);
}

TEST_F(cSerialControllerTest, AnOutputLineNeverRaisesAnInputActionAndBadMasksAreIgnored) {
    OpenController({1, 1, 1, 1, 2, 2, 2, 2});
    EXPECT_TRUE(Received("!C15\r"));
    Hardware3_FN::SetHardware(5, 1);
    EXPECT_THAT(Callback.Calls, ElementsAre("Pre 1,5,1", "Post 1,5,1", "Process 1,5"));

    // The output's change was reported by SetHardware; answers bring no second report, and
    // bits of output lines change nothing.
    GeneralHelper::SetDebugLevel(5);
    Callback.Calls.clear();
    // 240 is 16+32+64+128, the bits of the four outputs, so no input changes. The next five masks
    // are refused. The valid "!I1" stands last on purpose: answers act in order, so once its call
    // is there the others have been dealt with.
    ASSERT_TRUE(SendAndWait("!I240\r!I300\r!I-1\r!I1X\r!I\r!I99999999999\r!I1\r", 1));
    EXPECT_THAT(Callback.Calls, ElementsAre("Process 1,1"));
    EXPECT_TRUE(Cards(1).Lines(5).State);
    EXPECT_FALSE(Cards(1).Lines(6).State);
    const std::vector<std::string> traces = TraceTexts();
    EXPECT_THAT(traces, Contains("Serial I/O Card 1: Ignored the input answer \"!I300\", its mask is not a "
                                 "number from 0 to 255"));
    EXPECT_EQ(std::count_if(traces.begin(), traces.end(),
                            [](const std::string& text) {
                                return text.find("Ignored the input") != std::string::npos;
                            }),
              5);
}

TEST_F(cSerialControllerTest, WhileCheckingIsOffAnswersWaitAndActOnceItIsOnAgain) {
    OpenController({1, 1, 1, 1, 2, 2, 2, 2});
    Manager->SetCheckingEnabled(false);
    Send("!I1\r!I3\r");
    ASSERT_TRUE(WaitUntil([&] { return Manager->SerialBufferText(1) == "!I1\r!I3\r"; }));
    EXPECT_THAT(Callback.Calls, IsEmpty());
    Manager->SetCheckingEnabled(true);
    ASSERT_TRUE(SendAndWait("!N\r", 2));
    EXPECT_THAT(Callback.Calls, ElementsAre("Process 1,1", "Process 1,2"));
}

TEST(cSerialControllerBufferTest, MessagesAreTheirLetterTheMaskInDecimalAndCR) {
    EXPECT_EQ(cSerialControllerBuffer::ConfigureMessage(15), "!C15\r");
    EXPECT_EQ(cSerialControllerBuffer::WriteMessage(0), "!W0\r");
    EXPECT_EQ(cSerialControllerBuffer::WriteMessage(255), "!W255\r");
    EXPECT_EQ(cSerialControllerBuffer::ReadRequest(), "!R\r");
}

// Spaces before or after the digits and leading zeros are accepted. A sign, a fraction, a space
// between digits, another message letter, an empty mask and a number too long for 64 bits are
// refused.
TEST(cSerialControllerBufferTest, OnlyAPlainMaskFrom0To255IsAnInputMask) {
    const struct {
        const char* line;
        int32_t mask; // -1: not a mask
    } cases[] = {{"!I0", 0},    {"!I255", 255},
                 {"!I 12", 12}, {"!I12 ", 12},
                 {"!I007", 7},  {"!I256", -1},
                 {"!I", -1},    {"!I-1", -1},
                 {"!I+1", -1},  {"!I1.5", -1},
                 {"!IAB", -1},  {"!W12", -1},
                 {"!I1 2", -1}, {"!I99999999999999999999", -1}};
    for (const auto& c : cases) {
        int32_t mask = -1;
        const bool parsed = cSerialControllerBuffer::ParseInputMask(c.line, mask);
        EXPECT_EQ(parsed, c.mask >= 0) << c.line;
        // The mask is compared only after a successful parse; what a refused line leaves in it is
        // not laid down here.
        if (parsed) {
            EXPECT_EQ(mask, c.mask) << c.line;
        }
    }
}

// It has a name of its own because GoogleTest does not allow TEST and TEST_F to share a suite
// name.
class cSerialControllerBufferBoundsTest : public HardwareTest {};

TEST_F(cSerialControllerBufferBoundsTest, TheBufferDropsNoiseLongLinesAndTheOldestOfTooManyLines) {
    GeneralHelper::SetDebugLevel(5);
    cSerialControllerBuffer buffer(2);
    std::string line;

    // A line of 64 characters is kept; one of 65 is dropped up to the next "!".
    buffer.Append("!" + std::string(63, '1') + "\r!" + std::string(64, '2') + "3\r!I5\r");
    ASSERT_TRUE(buffer.TakeLine(line));
    EXPECT_EQ(line, "!" + std::string(63, '1'));
    ASSERT_TRUE(buffer.TakeLine(line));
    EXPECT_EQ(line, "!I5");
    EXPECT_FALSE(buffer.TakeLine(line));

    // Only line ends between lines: dropped without a word; other text is traced.
    buffer.Append("\n\r\n!I1\r\nnoise!i2");
    // Letters are raised to upper case as they are stored. The line feed before "noise" is not
    // counted, so the trace below speaks of 5 characters.
    EXPECT_EQ(buffer.Text(), "!I1\r!I2");
    // A partial line waits for its CR.
    EXPECT_TRUE(buffer.TakeLine(line));
    EXPECT_FALSE(buffer.TakeLine(line));
    buffer.Append("\r");
    EXPECT_TRUE(buffer.TakeLine(line));
    EXPECT_EQ(line, "!I2");

    // 16 lines may wait. The 17th to 20th each push out the oldest, so "!I0" to "!I3" go, with one
    // trace for each.
    for (int n = 0; n < 20; ++n) {
        buffer.Append("!I" + std::to_string(n) + "\r");
    }
    ASSERT_TRUE(buffer.TakeLine(line));
    EXPECT_EQ(line, "!I4") << "the four oldest went";
    EXPECT_THAT(TraceTexts(),
                ElementsAre("Serial I/O Card 2: Dropped a line longer than 64 characters",
                            "Serial I/O Card 2: Dropped 5 characters received outside a line",
                            "Serial I/O Card 2: Dropped the oldest waiting line, more than 16 were waiting",
                            "Serial I/O Card 2: Dropped the oldest waiting line, more than 16 were waiting",
                            "Serial I/O Card 2: Dropped the oldest waiting line, more than 16 were waiting",
                            "Serial I/O Card 2: Dropped the oldest waiting line, more than 16 were waiting"));
}

} // namespace

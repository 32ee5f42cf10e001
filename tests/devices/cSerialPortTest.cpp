// Tests of the serial I/O controller's port on a pseudo-terminal mapped through
// SerialPorts.ini.
#include "devices/cSerialPort.h"
#include "support/SocketTestSupport.h"
#include "support/TestDataRoot.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

namespace {

using SocketTest::WaitUntil;

class cSerialPortTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        char name[256] = {};
        ASSERT_EQ(openpty(&m_master, &m_slave, name, nullptr, nullptr), 0);
        fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
        SlavePath = name;
    }
    void TearDown() override {
        ::close(m_master);
        ::close(m_slave);
        PlatformTest::TearDown();
    }
    bool WaitForController(const std::string& text) {
        return WaitUntil([&] {
            char buffer[256];
            const ssize_t count = ::read(m_master, buffer, sizeof buffer);
            if (count > 0) {
                FromPort.append(buffer, static_cast<std::size_t>(count));
            }
            return FromPort == text;
        });
    }
    void ControllerSends(const std::string& text) {
        ASSERT_EQ(::write(m_master, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    // The line speed and character size the port set on the terminal, as any later opener
    // of the same terminal sees them.
    speed_t PortSpeed() const {
        termios settings{};
        EXPECT_EQ(::tcgetattr(m_slave, &settings), 0);
        return ::cfgetospeed(&settings);
    }
    tcflag_t PortCharacterSize() const {
        termios settings{};
        EXPECT_EQ(::tcgetattr(m_slave, &settings), 0);
        return settings.c_cflag & CSIZE;
    }

    std::string SlavePath;
    std::string FromPort;

private:
    int m_master = -1;
    int m_slave = -1;
};

TEST_F(cSerialPortTest, AComPortOpensAsMappedWithItsStoredSettingsAndCarriesBothWays) {
    EXPECT_EQ(cSerialPort::LineSettings(3), "9600,n,8,1");
    WriteFile("ProgramData/SerialPorts.ini",
              "[Ports]\r\nCOM3=" + SlavePath + "\r\n[Settings]\r\nCOM3=19200,N,8,1\r\n");
    EXPECT_EQ(cSerialPort::LineSettings(3), "19200,N,8,1");

    cSerialPort port;
    std::string received;
    port.SetReceiveHandler([&](const std::string& text) { received += text; });
    EXPECT_FALSE(port.IsOpen());
    EXPECT_FALSE(port.Output("!R\r"));
    // A fresh terminal is not at the stored speed: the check below sees the port set it.
    ASSERT_NE(PortSpeed(), static_cast<speed_t>(B19200));
    ASSERT_EQ(port.Open(3), 0) << port.LastErrorText();
    EXPECT_TRUE(port.IsOpen());
    EXPECT_EQ(PortSpeed(), static_cast<speed_t>(B19200));
    EXPECT_EQ(PortCharacterSize(), static_cast<tcflag_t>(CS8));
    EXPECT_TRUE(port.Output("!C9\r"));
    ASSERT_TRUE(WaitForController("!C9\r"));
    ControllerSends("!I5\r");
    ASSERT_TRUE(WaitUntil([&] { return received == "!I5\r"; }));

    // Opening again closes first, and closing ends it.
    ASSERT_EQ(port.Open(3), 0);
    port.Close();
    EXPECT_FALSE(port.IsOpen());
    EXPECT_FALSE(port.Output("!R\r"));
}

TEST_F(cSerialPortTest, APortThatCannotOpenSaysWhy) {
    WriteFile("ProgramData/SerialPorts.ini",
              "[Ports]\r\nCOM4=" + Root() + "/no-such-tty\r\n[Settings]\r\nCOM5=fast\r\n");
    cSerialPort port;
    EXPECT_EQ(port.Open(4), ENOENT);
    EXPECT_NE(port.LastErrorText().find("COM4"), std::string::npos) << port.LastErrorText();
    EXPECT_FALSE(port.IsOpen());
    // Line settings that cannot be read open nothing.
    EXPECT_EQ(port.Open(5), EINVAL);
    EXPECT_NE(port.LastErrorText().find("fast"), std::string::npos) << port.LastErrorText();
}

} // namespace

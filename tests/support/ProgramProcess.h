// The real LumoraNetwork4 as the tests that drive it from outside start it: offscreen on a data
// root, with the environment a test chooses, connected to over its ports and stopped with a
// signal. Shared by the program's own tests and the end-to-end station tests.
#pragma once

#include "support/ProcessorWaits.h"
#include "support/SocketTestSupport.h"
#include "support/WaitLimit.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <string>

namespace SocketTest {

class ProgramProcess {
public:
    ~ProgramProcess() { Kill(); }

    // Starts the program on the data root with the null sound devices, offscreen on a screen of
    // the given width (0: the offscreen platform's own 800 pixels); extra variables are added to
    // the environment. False when it did not start.
    bool Start(const std::string& program, const std::string& root, const QStringList& arguments,
               int32_t screenWidth = 1920, const std::map<QString, QString>& extra = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LUMORA_HOME", QString::fromStdString(root));
        environment.insert("LUMORA_AUDIO_DEVICES", "null");
        QString platform = "offscreen";
        if (screenWidth > 0) {
            const std::string screens = root + "/screen.json";
            std::ofstream(screens) << "{\"screens\": [{\"name\": \"test\", \"x\": 0, \"y\": 0, \"width\": "
                                   << screenWidth << ", \"height\": 1080, \"dpi\": 96, \"dpr\": 1}]}\n";
            platform += ":configfile=" + QString::fromStdString(screens);
        }
        environment.insert("QT_QPA_PLATFORM", platform);
        for (const auto& [name, value] : extra) {
            environment.insert(name, value);
        }
        Process.setProcessEnvironment(environment);
        Process.start(QString::fromStdString(program), arguments);
        if (!WaitLimit::Started(Process, 10000)) {
            return false;
        }
        Waits.Follow(Process.processId());
        if (m_followed != 0) {
            WaitLimit::Forget(m_followed);
        }
        m_followed = Process.processId();
        WaitLimit::Follow(m_followed);
        return true;
    }

    // Connects the peer once the program listens on the port; the greeting it sends arrives
    // in the peer. The limit counts the waits for a processor of every program started.
    static bool Connect(Peer& peer, int32_t port, int timeoutMs = 30000) {
        return WaitUntil(
            [&] {
                if (peer.Socket.state() == QAbstractSocket::ConnectedState) {
                    return true;
                }
                peer.Socket.abort();
                peer.Socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
                peer.Socket.waitForConnected(200);
                return peer.Socket.state() == QAbstractSocket::ConnectedState;
            },
            timeoutMs);
    }

    // Waits until the condition holds, or until the program has had that many seconds besides
    // its waits for a processor and the machine's standstill (its own work, or its idling, which
    // a busy machine does not stretch): a wall-clock limit would give up on a program that a loaded machine
    // merely slowed, and one that stalls or has ended still ends the wait. What the condition says at the
    // end; a wait that gave up notes what it saw (support/WaitLimit.h).
    bool WaitWhileRunning(const std::function<bool()>& done, double seconds) {
        const double from = Waits.Mark();
        bool gaveUp = false;
        WaitUntil(
            [&] {
                if (done()) {
                    return true;
                }
                gaveUp = Waits.Unexplained(from, Waits.Mark()) > seconds;
                return gaveUp;
            },
            std::numeric_limits<int>::max());
        if (!gaveUp) {
            return true;
        }
        const double to = Waits.Mark();
        char text[320];
        const double still = Waits.MachineStoodStill(from, to);
        std::snprintf(
            text, sizeof text,
            "A wait gave up after %.1f s of the program's time besides its waits (its limit), %.1f s on the "
            "wall clock; the program waited %.1f s meanwhile: for a processor or while the machine stood "
            "still (%.1f s).",
            Waits.Unexplained(from, to), to - from, Waits.ProgramWaited(from, to), still);
        WaitLimit::NoteGaveUp(text);
        return done();
    }

    // Sends the signal; True when the program then ended by itself, cleanly, within 30 s of
    // the limit: under the sanitizers on a busy machine the shut-down of many splits takes
    // seconds, and a program that hangs still fails.
    bool TerminateCleanly(int signal = SIGTERM) {
        ::kill(static_cast<pid_t>(Process.processId()), signal);
        const bool ended = WaitLimit::Finished(Process, 30000);
        return ended && Process.exitStatus() == QProcess::NormalExit && Process.exitCode() == 0;
    }

    void Kill() {
        if (Process.state() != QProcess::NotRunning) {
            Process.kill();
            WaitLimit::Finished(Process, 5000);
        }
        if (m_followed != 0) {
            WaitLimit::Forget(m_followed);
            m_followed = 0;
        }
    }

    // What it wrote to its standard output since the last call.
    std::string Output() { return Process.readAllStandardOutput().toStdString(); }

    QProcess Process;
    // How long the program was kept waiting for a processor, from its start on.
    ProcessorWaits Waits;

private:
    // The process the limits of the tests' waits count the waits of.
    int64_t m_followed = 0;
};

} // namespace SocketTest

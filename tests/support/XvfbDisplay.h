// A real X display for the tests that drive the real program as an operator does: an Xvfb the
// test starts itself (it picks a free display), and xdotool to find the program's windows and
// press keys on them as an operator's keyboard would.
#pragma once

#include "support/SocketTestSupport.h"
#include "support/WaitLimit.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace SocketTest {

class XvfbDisplay {
public:
    // Waits are generous: a loaded two-core machine may take many seconds to open a window.
    static constexpr int kWindowMs = 30000;

    ~XvfbDisplay() { Stop(); }

    // True when both programs are installed (scripts/install-deps installs them).
    static bool Available() {
        return !QStandardPaths::findExecutable("Xvfb").isEmpty() &&
               !QStandardPaths::findExecutable("xdotool").isEmpty();
    }

    // Starts the server on a display no other test's server holds; True once it has told that
    // it is ready. Left to pick a free display itself (-displayfd alone), every server in a
    // network namespace of its own finds display 0 free, and servers of one number compile
    // their keyboard map into one file (server-<n>.xkm): two starting at once then failed to set
    // up their keyboard and ended. The number is held with a lock the kernel lets go of when the
    // test ends, however it ends.
    bool Start(int timeoutMs) {
        for (int number = kFirstDisplay; number < kFirstDisplay + kDisplays; ++number) {
            if (!HoldDisplay(number)) {
                continue;
            }
            if (StartOn(number, timeoutMs)) {
                return true;
            }
            Stop();
        }
        return false;
    }

    void Stop() {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!WaitLimit::Finished(m_server, 10000)) {
                m_server.kill();
                WaitLimit::Finished(m_server, 5000);
            }
        }
        if (m_displayLock >= 0) {
            ::close(m_displayLock);
            m_displayLock = -1;
        }
    }

    // ":<n>", for the DISPLAY of a program shown on it.
    const QString& Name() const { return m_name; }

    // What the real program needs in its environment to show itself on the display. On a real
    // display Qt talks to D-Bus, whose library keeps a buffer to the end that the leak checker
    // of a sanitizer build would count against the program: the suppressions file written at
    // the path given leaves it out.
    std::map<QString, QString> ProgramEnvironment(const std::string& suppressionsPath) const {
        std::ofstream(suppressionsPath) << "leak:libdbus-1.so\n";
        QString leakOptions = qEnvironmentVariable("LSAN_OPTIONS");
        leakOptions += (leakOptions.isEmpty() ? "" : ":") + QString("suppressions=") +
                       QString::fromStdString(suppressionsPath);
        return {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", m_name}, {"LSAN_OPTIONS", leakOptions}};
    }

    // Runs xdotool on the display; what it printed.
    std::string XDoTool(const QStringList& arguments) const {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", m_name);
        tool.setProcessEnvironment(environment);
        tool.start("xdotool", arguments);
        WaitLimit::Finished(tool, kWindowMs);
        return tool.readAllStandardOutput().toStdString();
    }

    // The visible windows whose title matches the pattern.
    std::vector<std::string> Windows(const QString& title) const {
        std::vector<std::string> ids;
        const std::string found = XDoTool({"search", "--onlyvisible", "--name", title});
        std::size_t start = 0;
        while (start < found.size()) {
            const std::size_t end = found.find('\n', start);
            const std::string id = found.substr(start, end - start);
            if (!id.empty()) {
                ids.push_back(id);
            }
            start = end == std::string::npos ? found.size() : end + 1;
        }
        return ids;
    }

    // The first of them; empty when none is shown (a key press to it then reaches nothing).
    std::string Window(const QString& title) const {
        const std::vector<std::string> ids = Windows(title);
        return ids.empty() ? std::string() : ids.front();
    }

    bool WaitForWindow(const QString& title, bool shown) const {
        return WaitUntil([&] { return Windows(title).empty() != shown; }, kWindowMs);
    }

    // Gives a window the keyboard, as a click on it would, and presses the keys one by one.
    void Press(const std::string& window, const QStringList& keys) const {
        XDoTool({"windowfocus", "--sync", QString::fromStdString(window)});
        for (const QString& key : keys) {
            XDoTool({"key", "--clearmodifiers", key});
        }
    }

    // Waits for a window with the title other than the one given (a box the program shows
    // beside its main window, under the program's title) and closes it with Enter. False when
    // none came, or it did not close.
    bool CloseOtherWindow(const QString& title, const std::string& except) const {
        return CloseNewWindow(title, {except});
    }

    // The same where more windows under the title stood before (the main window, and a notice the
    // program had shown earlier, which a busy machine may have brought in between): the box is
    // one not among them.
    bool CloseNewWindow(const QString& title, const std::vector<std::string>& before) const {
        std::string other;
        WaitUntil(
            [&] {
                for (const std::string& window : Windows(title)) {
                    if (std::find(before.begin(), before.end(), window) == before.end()) {
                        other = window;
                    }
                }
                return !other.empty();
            },
            kWindowMs);
        if (other.empty()) {
            return false;
        }
        // Closed means gone: a box left open holds whatever waits for it, which the test would
        // otherwise find only minutes later.
        Press(other, {"Return"});
        return WaitUntil(
            [&] {
                const std::vector<std::string> shown = Windows(title);
                return std::find(shown.begin(), shown.end(), other) == shown.end();
            },
            kWindowMs);
    }

private:
    // The displays the tests' servers take: above those a desktop's own servers use.
    static constexpr int kFirstDisplay = 20;
    static constexpr int kDisplays = 200;

    // Takes the number for this test alone (a lock in /tmp, which every test shares whatever
    // its own temporary folder); False when another test holds it.
    bool HoldDisplay(int number) {
        const std::string path = "/tmp/.lumora-test-display-" + std::to_string(number) + ".lock";
        const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) {
            return false;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return false;
        }
        m_displayLock = fd;
        return true;
    }

    // The server on the display held; False when it ended (a server outside the tests has that
    // display) or did not say it was ready.
    bool StartOn(int number, int timeoutMs) {
        m_server.start("Xvfb", {":" + QString::number(number), "-displayfd", "1", "-screen", "0",
                                "1600x900x24", "-nolisten", "tcp"});
        if (!WaitLimit::Started(m_server, 10000)) {
            return false;
        }
        QString told;
        const bool ready = WaitUntil(
            [&] {
                told += QString::fromLatin1(m_server.readAllStandardOutput());
                return told.endsWith('\n') || m_server.state() == QProcess::NotRunning;
            },
            timeoutMs);
        if (!ready || !told.endsWith('\n')) {
            return false;
        }
        m_name = ":" + told.trimmed();
        return true;
    }

    QProcess m_server;
    QString m_name;
    int m_displayLock = -1;
};

} // namespace SocketTest

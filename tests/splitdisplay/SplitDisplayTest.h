// Fixture of the split display tests: the coordinator's profile of splits with real players
// on the null output and recording fakes of the peers (CoordinatorTest), plus a recording
// view of the window and a fake content server on 127.0.0.1.
#pragma once

#include "support/CoordinatorTest.h"
#include "splitdisplay/ISplitDisplayView.h"
#include "splitdisplay/SplitDisplayController.h"
#include "support/SocketTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <map>
#include <string>
#include <vector>

// Every call of the logic on the window, as one text each, and what each panel shows.
class RecordingView : public ISplitDisplayView {
public:
    std::vector<std::string> Calls;
    std::map<std::string, std::string> PanelText;
    std::map<std::string, int32_t> PanelColour;
    bool LogPartsShown = true;
    cSplit* LogPlayerSplit = nullptr;
    PlayerPtr GroupPlayers[5];
    bool GroupVisible[5] = {};
    bool TimerOn = false;

    void ShowSplitName(const std::string& name) override { Calls.push_back("SplitName " + name); }
    void SetPanelText(const std::string& panel, const std::string& text) override {
        Calls.push_back("Text " + panel + " " + text);
        PanelText[panel] = text;
    }
    void SetPanelColour(const std::string& panel, int32_t colour) override {
        Calls.push_back("Colour " + panel + " " + std::to_string(colour));
        PanelColour[panel] = colour;
    }
    void ShowImportProgress(bool visible) override {
        Calls.push_back(std::string("ImportProgress ") + (visible ? "shown" : "hidden"));
    }
    void SetImportProgress(int16_t percent) override {
        Calls.push_back("ImportProgress " + std::to_string(percent));
    }
    void ShowLogParts(bool visible) override {
        Calls.push_back(std::string("LogParts ") + (visible ? "shown" : "hidden"));
        LogPartsShown = visible;
    }
    void SetLogPlayerSplit(cSplit* split) override {
        Calls.push_back("LogPlayerSplit");
        LogPlayerSplit = split;
    }
    void SetGroupPlayer(int16_t tile, const PlayerPtr& player, bool visible) override {
        Calls.push_back("GroupPlayer " + std::to_string(tile) + (visible ? " shown" : " hidden"));
        GroupPlayers[tile] = player;
        GroupVisible[tile] = visible;
    }
    void EnableTimer(bool enabled) override {
        Calls.push_back(std::string("Timer ") + (enabled ? "on" : "off"));
        TimerOn = enabled;
    }
    void RedrawLog(bool jumpToCurrentBreak) override {
        Calls.push_back(std::string("RedrawLog ") + (jumpToCurrentBreak ? "1" : "0"));
    }
    bool Called(const std::string& call) const {
        return std::find(Calls.begin(), Calls.end(), call) != Calls.end();
    }
};

using SocketTest::FreePort;
using SocketTest::Settle;
using SocketTest::WaitUntil;

// A content server: accepts the link and keeps the lines it receives.
class FakeContentServer {
public:
    FakeContentServer() {
        QObject::connect(&Server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = Server.nextPendingConnection()) {
                Socket = socket;
                ++Connections;
                Received.clear();
                QObject::connect(socket, &QIODevice::readyRead, [this, socket] {
                    const QByteArray bytes = socket->readAll();
                    Received += std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
                });
            }
        });
    }
    bool Listen(int32_t port) { return Server.listen(QHostAddress::LocalHost, static_cast<quint16>(port)); }
    void Write(const std::string& text) {
        Socket->write(text.data(), static_cast<qint64>(text.size()));
        Socket->flush();
    }
    bool WaitFor(const std::string& text) {
        return WaitUntil([&] { return Received.find(text) != std::string::npos; });
    }

    QTcpServer Server;
    QTcpSocket* Socket = nullptr;
    int Connections = 0;
    std::string Received;
};

class SplitDisplayTest : public CoordinatorTest {
protected:
    void SetUp() override {
        CoordinatorTest::SetUp();
        // Dates in the panels come in the short form of a fixed locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    }
    void TearDown() override {
        QLocale::setDefault(QLocale::system());
        CoordinatorTest::TearDown();
    }

    // A port base that puts the port of the number on a port free now.
    static int32_t BaseFor(int32_t number) { return FreePort() - number; }

    // The week table asks for the same number of days at every hour.
    void WarnDays(int32_t days) {
        for (int32_t weekday = 1; weekday <= 7; ++weekday) {
            for (int32_t hour = 0; hour < 24; ++hour) {
                Settings->SetLogWarningDays(weekday, hour, days);
            }
        }
    }

    RecordingView View;
};

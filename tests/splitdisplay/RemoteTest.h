// Fixture of the remote-control tests: split 1 of a profile with real players on the manual
// clock, its window's logic listening on a free port, and remotes made of plain Qt sockets on
// 127.0.0.1 that collect the lines they receive.
#pragma once

#include "SplitDisplayTest.h"

#include "platform/MessageService.h"
#include "splitdisplay/RemoteControlServer.h"
#include "splitdisplay/RemoteFeeds.h"

#include <memory>

// A remote: a client socket whose received bytes are read as CR LF ended lines.
class RemoteClient : public SocketTest::Peer {
public:
    // The complete lines received so far, without their CR LF.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::size_t start = 0;
        for (std::size_t end = Received.find("\r\n"); end != std::string::npos;
             end = Received.find("\r\n", start)) {
            lines.push_back(Received.substr(start, end - start));
            start = end + 2;
        }
        return lines;
    }
    bool WaitForLines(std::size_t count) {
        return SocketTest::WaitUntil([&] { return Lines().size() >= count; });
    }
    // The lines received after the first skip ones.
    std::vector<std::string> LinesAfter(std::size_t skip) const {
        const std::vector<std::string> lines = Lines();
        return skip >= lines.size() ? std::vector<std::string>()
                                    : std::vector<std::string>(lines.begin() + skip, lines.end());
    }
    std::string Last() const {
        const std::vector<std::string> lines = Lines();
        return lines.empty() ? "" : lines.back();
    }
    // The lines that start with the text.
    std::vector<std::string> Starting(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const std::string& line : Lines()) {
            if (line.rfind(prefix, 0) == 0) {
                found.push_back(line);
            }
        }
        return found;
    }
};

class RemoteTest : public SplitDisplayTest {
protected:
    // Split 1's log for today: 11:00 carts 100 and 101, 11:30 carts 100 and 101, 12:00 carts
    // 100, 101 and 100.
    void SetUp() override {
        SplitDisplayTest::SetUp();
        ConfigureSplits(1);
        AddCart("100", "Advert", 30);
        AddCart("101", "Second", 20);
        WriteLog(1, kDay,
                 Line(11 * 3600, "100", "Advert") + Line(11 * 3600, "101", "Second") +
                     Line(11.5f * 3600, "100", "Advert") + Line(11.5f * 3600, "101", "Second") +
                     Line(12 * 3600, "100", "Advert") + Line(12 * 3600, "101", "Second") +
                     Line(12 * 3600, "100", "Advert"));
        BeforeLoad();
        LoadProfile();
        NetworkControl->AllowTCPControl = true;
        MessageService::SetBackend(&Messages);
        // A port found free may be taken by another program before the window listens on it:
        // then another is tried.
        for (int attempt = 0; attempt < 5; ++attempt) {
            Window.reset();
            Window = std::make_unique<SplitDisplayController>(View, BaseFor(1), BaseFor(1));
            Window->SetSplit(&SplitAt(1));
            if (Window->RemoteListener().IsListening()) {
                break;
            }
        }
        ASSERT_TRUE(Window->RemoteListener().IsListening());
    }
    // Files a fixture adds to the profile before it is loaded.
    virtual void BeforeLoad() {}
    void TearDown() override {
        Window.reset();
        MessageService::SetBackend(nullptr);
        SplitDisplayTest::TearDown();
    }

    int32_t Port() const { return Window->RemoteListener().ListeningPort(); }
    RemoteControlServer& Server() { return Window->RemoteServer(); }
    RemoteFeeds& Feeds() { return Window->Feeds(); }

    // A remote that connected and got its greeting.
    std::unique_ptr<RemoteClient> Connect() {
        auto client = std::make_unique<RemoteClient>();
        EXPECT_TRUE(client->ConnectTo(Port()));
        EXPECT_TRUE(client->WaitForLines(1));
        return client;
    }
    // Feeds text to the connection as one data event, as the listener would.
    void Feed(int32_t reference, const std::string& text) { Server().DataArrival(text, reference); }
    // Waits until the client has this many lines more than it had, then what it got meanwhile.
    static std::vector<std::string> Await(RemoteClient& client, std::size_t before, std::size_t more) {
        EXPECT_TRUE(client.WaitForLines(before + more));
        return client.LinesAfter(before);
    }

    HDItemPtr Cart(const std::string& reference) { return MediaDatabase->GetItem(reference); }
    PlayerPtr PlayerNumber(int32_t n) { return SplitAt(1).Players()->Item(n); }

    MessageService::RecordingBackend Messages;
    std::unique_ptr<SplitDisplayController> Window;
};

// Fixture of the main-window logic tests: the coordinator fixture's profile, media and fakes,
// plus the main window's logic wired to recording fakes of its split windows, its panel and
// status-bar widgets and the network manager. Every fake notes its calls in one shared
// journal, so a test sees the order in which the network, the widgets and the windows were told.
#pragma once

#include "coordinator/CoordinatorTest.h"

#include "audio/Player.h"
#include "coordinator/cSplits.h"
#include "foundation/twGeneral.h"
#include "mainwindow/ICartGroupPanelView.h"
#include "mainwindow/IEditorsServices.h"
#include "mainwindow/IMainWindowNetwork.h"
#include "mainwindow/ISplitWindowControls.h"
#include "mainwindow/IStatusBarView.h"
#include "mainwindow/cAutomationLoop.h"
#include "mainwindow/cMainWindow.h"
#include "platform/DateTimeHelper.h"
#include "playout/LogItem.h"
#include "split/cSplit.h"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

// One split window: the break time its log view starts from, and what it was asked.
class FakeSplitWindow : public ISplitWindowControls {
public:
    FakeSplitWindow(std::vector<std::string>& journal, int16_t number)
        : m_journal(journal), m_number(number) {}

    float Shown = -1;

    float DisplayBreakTime() const override { return Shown; }
    void DisplayBreak(float NewBreakTime) override {
        Shown = NewBreakTime;
        Note("DisplayBreak " + std::to_string(static_cast<int32_t>(NewBreakTime)));
    }
    void SendCurrentDisplayInformation(int32_t Destination, bool ForceSend) override {
        Note("SendCurrentDisplayInformation " + std::to_string(Destination) + (ForceSend ? " force" : ""));
    }
    void SetFocus() override { Note("SetFocus"); }

private:
    void Note(const std::string& call) {
        m_journal.push_back("Window" + std::to_string(m_number) + " " + call);
    }

    std::vector<std::string>& m_journal;
    int16_t m_number;
};

// The panel's widgets. Like the real tab strip, selecting another tab raises the strip's click.
class FakeCartGroupPanel : public ICartGroupPanelView {
public:
    explicit FakeCartGroupPanel(std::vector<std::string>& journal) : m_journal(journal) {}

    cCartGroupPages* Pages = nullptr;
    int16_t Selected = 0;

    void SetTabCaption(int16_t Tab, const std::string& Caption) override {
        m_journal.push_back("Tab " + std::to_string(Tab) + " " + Caption);
    }
    void SelectTab(int16_t Tab) override {
        m_journal.push_back("SelectTab " + std::to_string(Tab));
        if (Tab != Selected) {
            Selected = Tab;
            if (Pages != nullptr) {
                Pages->tbsCartGroups_Click(Tab);
            }
        }
    }
    void SetCartGroupButton(int16_t Index, const std::string& Caption, bool Enabled) override {
        m_journal.push_back("Button " + std::to_string(Index) + (Enabled ? " on " : " off ") + Caption);
    }
    void SetCartGroupButtonHighlighted(int16_t Index, bool Highlighted) override {
        m_journal.push_back("Highlight " + std::to_string(Index) + (Highlighted ? " on" : " off"));
    }
    void SetRangePanelCaption(int16_t Index, const std::string& Caption) override {
        m_journal.push_back("Range " + std::to_string(Index) + " " + Caption);
    }
    void ShowRangePicture(bool Visible) override {
        m_journal.push_back(Visible ? "ShowRanges" : "HideRanges");
    }

private:
    std::vector<std::string>& m_journal;
};

// The network manager: the lines sent, and link state and connection table the test sets.
class FakeMainWindowNetwork : public IMainWindowNetwork {
public:
    explicit FakeMainWindowNetwork(std::vector<std::string>& journal) : m_journal(&journal) {}

    int32_t State = 0;
    std::string ClientName;
    std::string ClientHost;
    bool RemoteConnected = false;
    bool RemoteActive = false;
    bool SerialConnected = false;
    bool SerialActive = false;
    bool SerialListening = false;
    int32_t SerialConnections = 0;
    int16_t Slaves = 0;
    int16_t SplitsBehind = 0;
    int16_t OwnSplits = 0;
    std::map<int32_t, NetworkPeer> Peers;
    int16_t ConnectionCount = 0;
    // The links that were asked about, by name.
    mutable std::vector<std::string> Asked;

    bool SendMessageToNetwork(const std::string& strMessage, int32_t Destination, bool AddToLog) override {
        m_journal->push_back("Net " + strMessage + " to " + std::to_string(Destination) +
                             (AddToLog ? " logged" : ""));
        return true;
    }
    void SendCGPlay(int16_t GroupNo) override {
        m_journal->push_back("Net CG PLAY " + std::to_string(GroupNo));
    }
    bool SendMessageToMaster(const std::string& strMessage) override {
        m_journal->push_back("Master " + strMessage);
        return true;
    }
    void SendBreakCue(const SDate& sdBreak, bool CueAudioInPlayers) override {
        m_journal->push_back("Net LOG CUE " + std::to_string(sdBreak.Day) + "@" +
                             std::to_string(static_cast<int>(sdBreak.Seconds)) +
                             (CueAudioInPlayers ? ",1" : ",0"));
    }
    void SendBreakPlay(const SDate& sdBreak) override {
        m_journal->push_back("Net LOG PLAY " + std::to_string(sdBreak.Day) + "@" +
                             std::to_string(static_cast<int>(sdBreak.Seconds)));
    }
    bool InitialiseNetworkSockets() override {
        m_journal->push_back("Net InitialiseNetworkSockets");
        return true;
    }
    int32_t NetControlState() const override { return Ask("NetControl", State); }
    std::string ControllingClientName() const override { return ClientName; }
    std::string ControllingClientHost() const override { return ClientHost; }
    bool RemoteIsConnected() const override { return Ask("Remote", RemoteConnected); }
    bool RemoteIsActive() const override { return Ask("Remote", RemoteActive); }
    bool SerialIsConnected() const override { return Ask("Serial", SerialConnected); }
    bool SerialIsActive() const override { return Ask("Serial", SerialActive); }
    bool SerialIsListening() const override { return Ask("Serial", SerialListening); }
    int32_t SerialConnectionCount() const override { return Ask("Serial", SerialConnections); }
    int16_t GetNumberSlavesConnected() const override { return Slaves; }
    int16_t GetNumberSplitsConnected(bool IncludeOwn) const override {
        return static_cast<int16_t>(SplitsBehind + (IncludeOwn ? OwnSplits : 0));
    }
    int16_t GetConnectionCount() const override { return ConnectionCount; }
    NetworkPeer GetConnection(int32_t Index) const override {
        const auto found = Peers.find(Index);
        return found != Peers.end() ? found->second : NetworkPeer{};
    }

private:
    template <typename T> T Ask(const std::string& link, T value) const {
        Asked.push_back(link);
        return value;
    }
    std::vector<std::string>* m_journal;
};

// The date picker of File > Jump To Date/Time, answering with the date-time a test chose.
class FakeDatePicker : public IEditorsServices {
public:
    SDate Picked{0, 0};
    SDate SelectDate(const SDate& /*StartDate*/, int16_t /*DisplayFields*/) override { return Picked; }
    void EditBreak(const SDate& /*BreakDate*/) override {}
    void DisplayLog(cSplit*, int32_t /*Day*/, float /*Seconds*/) override {}
    void ShowCartGroupsEditor() override {}
};

class FakeStatusBar : public IStatusBarView {
public:
    explicit FakeStatusBar(std::vector<std::string>& journal) : m_journal(journal) {}

    void SetMasterCaption(const std::string& Caption) override {
        m_journal.push_back("MasterCaption" + Caption);
    }
    void SetMasterColour(uint32_t Colour) override {
        m_journal.push_back("MasterColour " + std::to_string(Colour));
    }
    void SetPanelText(const std::string& PanelKey, const std::string& Text) override {
        m_journal.push_back(PanelKey + " " + Text);
    }
    void SetPanelTip(const std::string& PanelKey, const std::string& Tip) override {
        m_journal.push_back(PanelKey + " tip " + Tip);
    }

private:
    std::vector<std::string>& m_journal;
};

// What each split's log player aired, item by item, as a listener on that split hears it: looked
// at after every tick of the automation and every command (an item runs seconds, a tick a tenth
// of one). Each airing is the item's scheduler reference, the break it was played as, and whether
// a command started the play.
class SplitAirings {
public:
    struct Airing {
        int16_t Split = 0;
        SDate Break;
        int32_t Place = 0;
        std::string Reference;
        SDate Clock;
        bool ByCommand = false;
    };

    // Looks at every split; newPlay: a command has just started a play (of a break that may have
    // played on already), whose items count anew.
    void Observe(cSplits& splits, bool newPlay = false) {
        for (int16_t n = 1; n <= splits.NumberSplits(); ++n) {
            const cSplit* split = splits.Split(n);
            Seen& seen = m_seen[static_cast<std::size_t>(n)];
            if (split == nullptr || split->LogStatus() != PlayerStatus::Playing ||
                split->PlayingBreak().Day <= 0) {
                seen = Seen{};
                continue;
            }
            const SDate playing = split->PlayingBreak();
            const int32_t place = split->CurrentAdvert;
            const bool fresh = !seen.Playing || newPlay || !DateTimeHelper::IsEqualSD(playing, seen.Break);
            if (fresh || place != seen.Place) {
                const LogItemPtr item = split->CurrentAdvertItem();
                All.push_back({n, playing, place,
                               item != nullptr ? twGeneral::TrimBlanks(item->SchedulerReference()) : "",
                               DateTimeHelper::NowSD(), fresh ? newPlay : seen.ByCommand});
            }
            seen = Seen{true, playing, place, fresh ? newPlay : seen.ByCommand};
        }
    }
    // How many times the item aired on the split.
    int Count(int16_t split, const std::string& reference) const {
        return static_cast<int>(std::count_if(All.begin(), All.end(), [&](const Airing& airing) {
            return airing.Split == split && airing.Reference == reference;
        }));
    }
    std::string Text() const {
        std::string text;
        for (const Airing& airing : All) {
            text += "\n    " + DateTimeHelper::FormatSD(airing.Clock, 2).substr(11) + " split " +
                    std::to_string(airing.Split) + " airs " + airing.Reference + " of the " +
                    DateTimeHelper::FormatSD(airing.Break, 2).substr(11) + " break" +
                    (airing.ByCommand ? " (a command's play)" : "");
        }
        return text.empty() ? " none" : text;
    }

    std::vector<Airing> All;

private:
    struct Seen {
        bool Playing = false;
        SDate Break;
        int32_t Place = 0;
        bool ByCommand = false;
    };
    std::array<Seen, 13> m_seen{};
};

class MainWindowTest : public CoordinatorTest {
protected:
    void SetUp() override {
        CoordinatorTest::SetUp();
        Main.SetNetwork(&Net);
        Main.Pages.View = &Panel;
        Main.StatusBar.View = &Bar;
        Panel.Pages = &Main.Pages;
    }

    // Split windows 1..count join the main window (and the coordinator fixture's displays).
    void OpenWindows(int16_t count) {
        for (int16_t n = 1; n <= count; ++n) {
            Main.SplitWindows[n] = &Windows[n];
        }
    }

    // Ticks the automation every 100 ms for the seconds given, the players running, and hands
    // each break a tick starts playing to started; airings, where given, hears every split.
    void RunAutomation(cAutomationLoop& loop, double seconds,
                       const std::function<void(const SDate&)>& started, SplitAirings* airings = nullptr) {
        for (double done = 0; done < seconds - 1e-9; done += 0.1) {
            Play(0.1);
            if (airings != nullptr) {
                airings->Observe(Coordinator());
            }
            const bool before = Coordinator().LogRunning();
            loop.tmrPeriodic_Timer();
            if (!before && Coordinator().LogRunning()) {
                started(Coordinator().GetCurrentBreakDate());
            }
            if (airings != nullptr) {
                airings->Observe(Coordinator());
            }
        }
    }

    // The journal entries that start with the prefix, in order.
    std::vector<std::string> Journaled(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const std::string& entry : Journal) {
            if (entry.rfind(prefix, 0) == 0) {
                found.push_back(entry);
            }
        }
        return found;
    }
    // The position of the first entry equal to text, or -1.
    std::ptrdiff_t IndexOf(const std::string& text) const {
        const auto found = std::find(Journal.begin(), Journal.end(), text);
        return found == Journal.end() ? -1 : found - Journal.begin();
    }

    std::vector<std::string> Journal;
    FakeMainWindowNetwork Net{Journal};
    FakeCartGroupPanel Panel{Journal};
    FakeStatusBar Bar{Journal};
    FakeSplitWindow Windows[13] = {{Journal, 0},  {Journal, 1},  {Journal, 2}, {Journal, 3}, {Journal, 4},
                                   {Journal, 5},  {Journal, 6},  {Journal, 7}, {Journal, 8}, {Journal, 9},
                                   {Journal, 10}, {Journal, 11}, {Journal, 12}};
    cMainWindow Main;
};

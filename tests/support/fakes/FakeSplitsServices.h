// Recording fake of the coordinator as a split sees it: the reports it gets, in order, the
// "break play runs" state and the split-group definitions the test chooses. It latches
// nothing: OnReport, when set, runs after each record so a test can act as the coordinator.
#pragma once

#include "foundation/cAiredBreaks.h"
#include "split/ISplitsServices.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

class FakeSplitsServices : public ISplitsServices {
public:
    // "NearEnd <split> <seconds>", "Extro <split>", "Completed <split>", "CGNearEnd <split>
    // <player> <seconds>", "CGExtro <split> <player>", "CGCompleted <split> <player>",
    // "CGClear <split> <player>".
    std::vector<std::string> Calls;
    bool Running = false;
    cCartGroups* Groups = nullptr;
    std::function<void(const std::string&)> OnReport;
    // The coordinator's now-playing list the split merges; null: none.
    ItemListPtr KVTItems;
    // The note of aired breaks the splits add to; null: none.
    cAiredBreaks* Aired = nullptr;

    FakeSplitsServices() { SplitsServices = this; }
    ~FakeSplitsServices() override {
        if (SplitsServices == this) {
            SplitsServices = nullptr;
        }
    }

    bool LogRunning() const override { return Running; }
    void NotifyBreakNearEnd(int16_t SplitNumber, float Seconds) override {
        Record("NearEnd " + std::to_string(SplitNumber) + " " + Number(Seconds));
    }
    void NotifyBreakReachedExtro(int16_t SplitNumber) override {
        Record("Extro " + std::to_string(SplitNumber));
    }
    void NotifyBreakAudioCompleted(int16_t SplitNumber) override {
        Record("Completed " + std::to_string(SplitNumber));
    }
    void NotifyCartGroupNearEnd(int16_t SplitNumber, int16_t Player, float Seconds) override {
        Record("CGNearEnd " + std::to_string(SplitNumber) + " " + std::to_string(Player) + " " +
               Number(Seconds));
    }
    void NotifyCartGroupReachedExtro(int16_t SplitNumber, int16_t Player) override {
        Record("CGExtro " + std::to_string(SplitNumber) + " " + std::to_string(Player));
    }
    void NotifyCartGroupAudioCompleted(int16_t SplitNumber, int16_t Player) override {
        Record("CGCompleted " + std::to_string(SplitNumber) + " " + std::to_string(Player));
    }
    void ClearGroupNotifications(int16_t SplitNumber, int16_t Player) override {
        Record("CGClear " + std::to_string(SplitNumber) + " " + std::to_string(Player));
    }
    cCartGroups* CartGroups() override { return Groups; }
    ItemListPtr CurrentKVTItems() override { return KVTItems; }
    cAiredBreaks* AiredBreaks() override { return Aired; }

private:
    void Record(const std::string& call) {
        Calls.push_back(call);
        if (OnReport) {
            OnReport(call);
        }
    }
    // Two decimals are enough to tell 9.99 from 10 and 0.1 from 0.
    static std::string Number(float seconds) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", static_cast<double>(seconds));
        return text;
    }
};

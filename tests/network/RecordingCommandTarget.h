// A recording coordinator in the command interpreter's hands, shared by the network tests.
#pragma once

#include "foundation/twGeneral.h"
#include "network/INetworkCommandTarget.h"

#include <functional>
#include <string>
#include <vector>

// The coordinator as the interpreter sees it: every call as a line, with the results the
// test chooses.
class RecordingCommandTarget : public INetworkCommandTarget {
public:
    std::vector<std::string> Calls;
    bool Result = true;
    // Runs inside each split-group play, as the coordinator's button highlight does.
    std::function<void()> DuringCartGroupPlay;
    // 14 December 2026 10:00, local time being UTC in December.
    SDate Current{46370, 36000.0f};

    static std::string Text(const SDate& date) {
        return date.Day > 0 ? twGeneral::FormatISODateTime(date, true, true) : "no date";
    }
    bool Record(const std::string& call) {
        Calls.push_back(call);
        return Result;
    }

    SDate GetCurrentBreakDate() override { return Current; }
    bool BreakPlay(const SDate& sdBreak, int32_t ref) override {
        return Record("BreakPlay " + Text(sdBreak) + " " + std::to_string(ref));
    }
    bool BreakCueSD(const SDate& sdBreak, bool force, bool display, int32_t ref, bool queue) override {
        return Record("BreakCueSD " + Text(sdBreak) + " force=" + std::to_string(force) +
                      " display=" + std::to_string(display) + " " + std::to_string(ref) +
                      " queue=" + std::to_string(queue));
    }
    // The instants cues and plays named with their zone, as "<break's local date-time> at
    // <milliseconds since 1970>": the local time, since in the hour the clocks repeat its UTC
    // text would name the instant of the pass now is in.
    std::vector<std::string> NamedInstants;
    void NameCueInstant(const SDate& sdBreak, int64_t utcMs) override {
        NamedInstants.push_back(twGeneral::FormatISODateTime(sdBreak, false, false) + " at " +
                                std::to_string(utcMs));
    }
    bool BreakCueInPlayers(int32_t ref) override {
        return Record("BreakCueInPlayers " + std::to_string(ref));
    }
    bool BreakReCueCurrent(int32_t ref) override {
        return Record("BreakReCueCurrent " + std::to_string(ref));
    }
    bool BreakDump(bool cueNext, int32_t ref) override {
        return Record("BreakDump next=" + std::to_string(cueNext) + " " + std::to_string(ref));
    }
    bool NotifyMasterBreaksChanged(int16_t split) override {
        return Record("NotifyMasterBreaksChanged " + std::to_string(split));
    }
    bool KillAllOutput(int32_t ref) override { return Record("KillAllOutput " + std::to_string(ref)); }
    bool CartGroupPlay(int16_t group, int32_t ref) override {
        const bool result = Record("CartGroupPlay " + std::to_string(group) + " " + std::to_string(ref));
        if (DuringCartGroupPlay) {
            DuringCartGroupPlay();
        }
        return result;
    }
    bool CartGroupCue(int16_t group, int32_t ref) override {
        return Record("CartGroupCue " + std::to_string(group) + " " + std::to_string(ref));
    }
    bool CartGroupDump(int16_t group, int32_t ref) override {
        return Record("CartGroupDump " + std::to_string(group) + " " + std::to_string(ref));
    }
    bool CartGroupDumpAll(int32_t ref) override { return Record("CartGroupDumpAll " + std::to_string(ref)); }
    bool CartGroupDumpAllCued(int32_t ref) override {
        return Record("CartGroupDumpAllCued " + std::to_string(ref));
    }
    void SendToKVT(const std::string& message) override { Calls.push_back("SendToKVT " + message); }
};

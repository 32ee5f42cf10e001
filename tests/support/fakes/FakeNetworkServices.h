// Recording fake of the network manager: the lines it would send, in order, with the
// results the test chooses.
#pragma once

#include "foundation/INetworkServices.h"

#include <functional>
#include <string>
#include <vector>

class FakeNetworkServices : public INetworkServices {
public:
    // "ToMaster <line>", "LogStatusXML", "CGStatusXML <player>", "KILL", "LOG RECUE",
    // "CG DUMPALL", "LOG PLAY <day> <seconds>", "LOG DUMP <day> <seconds>".
    std::vector<std::string> Calls;
    bool SendResult = true;
    bool UsesXML = false;

    bool SendMessageToMaster(const std::string& message) override {
        Calls.push_back("ToMaster " + message);
        return SendResult;
    }
    // Every line given to the communication log, in order.
    std::vector<std::string> CommLog;
    void AddToCommLog(const std::string& rawMessage) override { CommLog.push_back(rawMessage); }
    // Called as each status document goes, to look at what it reports.
    std::function<void()> OnLogStatusXML;
    bool SendLogPlayerStatusXMLToMaster() override {
        Calls.push_back("LogStatusXML");
        if (OnLogStatusXML) {
            OnLogStatusXML();
        }
        return SendResult;
    }
    bool SendCGPlayerStatusXMLToMaster(int16_t player) override {
        Calls.push_back("CGStatusXML " + std::to_string(player));
        return SendResult;
    }
    bool MasterUsesXML() const override { return UsesXML; }
    void SendKill() override { Calls.push_back("KILL"); }
    void SendBreakReCue() override { Calls.push_back("LOG RECUE"); }
    void SendCGDumpAll() override { Calls.push_back("CG DUMPALL"); }
    void SendBreakPlay(const SDate& breakDate) override {
        Calls.push_back("LOG PLAY " + DateText(breakDate));
    }
    void SendBreakDump(const SDate& breakDate) override {
        Calls.push_back("LOG DUMP " + DateText(breakDate));
    }

private:
    static std::string DateText(const SDate& date) {
        return std::to_string(date.Day) + " " + std::to_string(static_cast<int64_t>(date.Seconds));
    }
};

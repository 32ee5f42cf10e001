// Recording fake of one split display window: each call is noted as one text in order.
#pragma once

#include "foundation/ISplitDisplayServices.h"

#include <string>
#include <vector>

class FakeSplitDisplayServices : public ISplitDisplayServices {
public:
    // "UpdateLogDisplay 0|1", "CheckForFutureLogFiles", "SendCurrentInfoToKVT", "KVTSend <message>".
    std::vector<std::string> Calls;
    bool SendCurrentInfoResult = true;
    bool CheckResult = true;
    int32_t ClientState = 0;

    void UpdateLogDisplay(bool jumpToCurrentBreak) override {
        Calls.push_back(std::string("UpdateLogDisplay ") + (jumpToCurrentBreak ? "1" : "0"));
    }
    bool CheckForFutureLogFiles() override {
        Calls.push_back("CheckForFutureLogFiles");
        return CheckResult;
    }
    bool SendCurrentInfoToKVT() override {
        Calls.push_back("SendCurrentInfoToKVT");
        return SendCurrentInfoResult;
    }
    int32_t KVTClientState() const override { return ClientState; }
    void KVTClientSendMessage(const std::string& message) override { Calls.push_back("KVTSend " + message); }
};

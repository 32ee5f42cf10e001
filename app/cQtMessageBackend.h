// The message boxes, choosers and input boxes of logic code as Qt dialogs, for a run with a
// display. Without one the message service's own default writes to the terminal.
#pragma once

#include "platform/MessageService.h"

class cQtMessageBackend : public MessageService::Backend {
public:
    int32_t Show(const MessageService::Message& message) override;
    int32_t Choose(const MessageService::Choice& choice) override;
    bool Input(const std::string& title, const std::string& prompt, std::string& text) override;
};

// The message boxes, notices, choosers and input boxes of logic code as Qt dialogs, for a run
// with a display. Without one the message service's own default writes to the terminal.
#pragma once

#include "platform/MessageService.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class NoticeBox;

class cQtMessageBackend : public MessageService::Backend {
public:
    cQtMessageBackend() = default;
    ~cQtMessageBackend() override;
    cQtMessageBackend(const cQtMessageBackend&) = delete;
    cQtMessageBackend& operator=(const cQtMessageBackend&) = delete;

    // The main window: every notice stands above it (its transient parent, not the window
    // manager's group of the program's windows, behind which a click on the main window would
    // put it) until the operator closes it. Notices already standing are put above it too.
    void SetMainWindow(QWidget* window);

    int32_t Show(const MessageService::Message& message) override;
    void ShowNotice(const MessageService::Message& message) override;
    void CloseNotice(const std::string& cause) override;
    int32_t Choose(const MessageService::Choice& choice) override;
    bool Input(const std::string& title, const std::string& prompt, std::string& text) override;

private:
    // Moves the notice to its place in the cascade, whole on its screen.
    static void PlaceNotice(NoticeBox& box);

    // The notices on screen, gone with the backend (or the main window) at the program's end.
    std::vector<QPointer<NoticeBox>> m_notices;
    QPointer<QWidget> m_mainWindow;
};

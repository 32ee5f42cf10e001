// The split window of the program until the real one exists: an MDI child that hosts the
// split window's logic (SplitDisplayController: the split's binding, its cue timer, its remote
// listener and content-server link) and shows the split's name, its status panels and its
// breaks as plain text. The drawn log view and the player tiles come with the real window.
#pragma once

#include "mainwindow/ISplitWindowControls.h"
#include "mainwindow/ISplitWindowFactory.h"
#include "splitdisplay/ISplitDisplayView.h"
#include "splitdisplay/SplitDisplayController.h"

#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

#include <map>
#include <memory>

class cShellSplitWindow : public ISplitWindow, public ISplitWindowControls, public ISplitDisplayView {
public:
    cShellSplitWindow(QMdiArea& area, int16_t splitNumber);
    ~cShellSplitWindow() override;

    // ---- ISplitWindow ----
    void SetSplit(cSplit* NewSplit) override;
    void UpdateLogDisplay(bool JumpToCurrentBreak) override;
    void Move(int32_t Left, int32_t Top, int32_t Width, int32_t Height) override;
    void Show() override;
    ISplitDisplayServices* Services() override { return m_controller.get(); }
    ISplitWindowControls* Controls() override { return this; }

    // ---- ISplitWindowControls ----
    float DisplayBreakTime() const override { return m_controller->DisplayBreakTime; }
    void DisplayBreak(float NewBreakTime) override;
    // The split-group page base to the remotes of this window (its remote feeds).
    void SendCurrentDisplayInformation(int32_t Destination, bool ForceSend) override;
    void SetFocus() override;

    // ---- ISplitDisplayView ----
    void ShowSplitName(const std::string& name) override;
    void SetPanelText(const std::string& panel, const std::string& text) override;
    void SetPanelColour(const std::string& panel, int32_t colour) override;
    void ShowImportProgress(bool visible) override;
    void SetImportProgress(int16_t percent) override;
    void ShowLogParts(bool visible) override;
    void SetLogPlayerSplit(cSplit* split) override;
    void SetGroupPlayer(int16_t tile, const PlayerPtr& player, bool visible) override;
    void EnableTimer(bool enabled) override;
    void RedrawLog(bool jumpToCurrentBreak) override;

private:
    void ShowPanels();

    QPointer<QMdiSubWindow> m_window;
    QWidget* m_body = nullptr;
    QLabel* m_name = nullptr;
    QListWidget* m_log = nullptr;
    QLabel* m_status = nullptr;
    QTimer m_timer;
    std::map<std::string, std::string> m_panels;
    std::unique_ptr<SplitDisplayController> m_controller;
};

// Makes the shell split windows in the main window's MDI area.
class cShellSplitWindowFactory : public ISplitWindowFactory {
public:
    explicit cShellSplitWindowFactory(QMdiArea& area) : m_area(area) {}
    std::unique_ptr<ISplitWindow> CreateSplitWindow(int16_t SplitNumber) override {
        return std::make_unique<cShellSplitWindow>(m_area, SplitNumber);
    }

private:
    QMdiArea& m_area;
};

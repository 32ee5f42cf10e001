// The main window's status bar as rules: who the network master is and whether its link is
// up (a caption on a colour), how many slaves and splits are connected, whether play logs are
// written, and the list of connected slaves shown on a click.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class cNetworkControl;
class IMainWindowNetwork;
class IStatusBarView;

class cStatusBarTexts {
public:
    // Colours &HBBGGRR, red in the low byte; the button face is the system colour.
    static constexpr uint32_t Green = 0xFF00;
    static constexpr uint32_t Yellow = 0xFFFF;
    static constexpr uint32_t Red = 0xFF;
    static constexpr uint32_t ButtonFace = 0x8000000F;

    // The master panel's state: the text after " Master: " and its colour.
    struct MasterState {
        std::string Text;
        uint32_t Colour = ButtonFace;
    };

    // Wiring; while Network is null the links read as down and nobody as connected.
    IMainWindowNetwork* Network = nullptr;
    IStatusBarView* View = nullptr;

    // Recomputes the master panel and the slaves panel from the network settings of the
    // settings store and the links; nothing before the coordinator exists.
    void UpdateNetMasterCaption();
    // Sets the logging panel from the log feature, the settings' GenerateLogFiles, the play
    // and reconcile records held because their files did not take them, and every other file
    // written beside the playout thread that fails or does not answer (the logs, the note of
    // aired breaks); its tip says what each of those said last.
    void UpdateLoggingCaption();
    // A click on the panel keyed PanelKey: "netslaves" lists the connected slaves in an
    // information box.
    void statusMain_PanelClick(const std::string& PanelKey);

    const std::string& MasterCaption() const { return m_masterCaption; }
    uint32_t MasterColour() const { return m_masterColour; }
    const std::string& SlavesText() const { return m_slavesText; }
    const std::string& LoggingText() const { return m_loggingText; }
    const std::string& LoggingTip() const { return m_loggingTip; }

    // The rules themselves, from the settings and the links.
    static MasterState MasterPanel(const cNetworkControl& NetworkSettings, const IMainWindowNetwork* Links);
    static std::string SlavesPanel(const cNetworkControl& NetworkSettings, const IMainWindowNetwork* Links);
    // FailingFiles names the other files that fail or do not answer ("application log").
    static std::string LoggingPanel(bool LogFeatureOn, bool GenerateLogFiles, std::size_t HeldRecords = 0,
                                    const std::vector<std::string>& FailingFiles = {});
    static std::string SlaveList(const IMainWindowNetwork* Links);

private:
    std::string m_masterCaption;
    uint32_t m_masterColour = ButtonFace;
    std::string m_slavesText;
    // The design text until the settings are first applied.
    std::string m_loggingText = "Logging OFF!";
    std::string m_loggingTip;
};

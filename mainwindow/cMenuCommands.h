// The main window's menu commands as rules: what each command checks, which dialog it opens
// and what it cues, sends and refreshes afterwards; and which menu items each feature shows.
// The menu widgets call these handlers; the dialogs and windows are reached through the
// services interfaces and hooks wired in by the main window.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class IAuxiliaryServices;
class IEditorsServices;
class IHardwareSettingsServices;
class IMainWindowNetwork;

class cMenuCommands {
public:
    // The registry key under HKCU that keeps the date of the version-history page last shown.
    static constexpr const char* ProgramRegistryKey = "Software\\Tarnwell\\Lumora Network v4";

    // ---- Wiring; a missing piece makes its commands do nothing ----
    IMainWindowNetwork* Network = nullptr;
    IEditorsServices* Editors = nullptr;
    IAuxiliaryServices* Auxiliary = nullptr;
    IHardwareSettingsServices* HardwareSettings = nullptr;
    // frmMain.LoadSettings: every setting applied again.
    std::function<void()> LoadSettings;
    std::function<void()> UpdateCartGroupTabs;
    // The split-group panel shown or hidden, the clock strip laid out and the split windows
    // tiled again.
    std::function<void(bool visible)> ShowCartGroupPanel;
    // The captions of split Index's two menu items.
    std::function<void(int16_t Index, const std::string& caption)> SetSplitMenuCaptions;
    // Opens a document with the desktop's handler.
    std::function<void(const std::string& file)> OpenDocument;
    std::function<void()> ShowNetworkManager;
    std::function<void()> ShowAbout;
    // Unloads the main window without asking again, which runs the shut-down.
    std::function<void()> UnloadMainWindow;

    // ---- State ----
    // The time of day, in seconds, of the break last right-clicked in a split window's log;
    // below 0 while there is none.
    float EditLogTag = -1.0f;
    // The split whose log it was clicked in, the day of that log and the break's scheduler
    // references there (the split's BreakReferences): the break menu's items act on that
    // break where the log in force holds it now. Split 0 knows it by its time alone.
    int16_t EditLogSplit = 0;
    int32_t EditLogDay = 0;
    std::vector<uint64_t> EditLogReferences;
    // Said, as a notice, when the log in force no longer holds the menu's break.
    static constexpr const char* BreakGoneCause = "BreakMenu";
    // The check mark of "Display Split Groups", mirroring the panel.
    bool DisplayCartGroupsChecked = false;

    // ---- Handlers, in menu order ----
    void mnuJump_Click();
    void mnuFileExit_Click();
    void mnuAudioBrowser_Click();
    void mnuViewLogSplit_Click(int16_t Index);
    // Checks every split's logs ahead again and says what was checked.
    void mnuSplitUpdateFutureWarning_Click();
    // What the check did: days is what the log warning table asks for at this hour, checked
    // the number of split windows that checked, of splits.
    static std::string FutureLogCheckedMessage(int32_t days, int32_t checked, int32_t splits);
    void mnuDisplayCartGroups_Click();
    void mnuViewNetManager_Click();
    void mnuCartGroupSettings_Click();
    void mnuLumoraFileLocations_Click();
    void mnuEditCommands_Click();
    void mnuHardwareSettings_Click();
    void mnuLumoraSettings_Click();
    void mnuSplitSettings_Click(int16_t Index);
    void mnuCreateSupportFile_Click();
    // Opens the version-history page and stores its date; False when there was none to open.
    // False, with a box saying so, where the program has no version history.
    bool mnuVersionHistory_Click();
    static constexpr const char* NoVersionHistoryMessage =
        "No version history is installed with this program.";
    void mnuHelpAbout_Click();
    void mnuEditSetnext_Click();
    void mnuEditBreak_Click();

    // The key that picks split Index in the menus that list the splits, one key a split: "1" to
    // "9", then "0" for split 10 and "A", "B" ... on, so that with ten or more splits a key is
    // never shared (split 1's "1" would otherwise stand for splits 10 to 12 too).
    static char SplitAccessKey(int16_t Index);
    // The caption of split Index's items in those menus: "&" + Index + " : " + the split's name
    // for splits 1 to 9; from split 10 on its key, marked, before its number ("&0  10 : ",
    // "&A  11 : "). An "&" in the name is shown, not taken as a key.
    static std::string SplitMenuCaption(int16_t Index, const std::string& SplitName);
    // Which menu items show, by control name, for the features and "/NOSETTINGS".
    static std::map<std::string, bool> MenuVisibility(bool LogFeature, bool SplitGroupsFeature,
                                                      bool NoSettings);
    // Which menu items can act, by control name: an item whose window nobody has wired in
    // (no editors, auxiliary windows, hardware settings or settings dialogs) is disabled
    // rather than doing nothing when chosen. Items not listed always act.
    std::map<std::string, bool> MenuEnabled() const;
    // "Are you sure you want to quit from " + the application title + "?"; True for Yes.
    static bool ConfirmQuit();

    // What the notice says when the break menu's break at that time of day is no longer in the
    // split's log.
    static std::string BreakGoneMessage(float seconds, const std::string& SplitName);

private:
    // Cues the break at the current break's day and the pop-up's seconds and tells the slaves.
    void CueAtCurrentDay(float seconds);
    // The time of day of the break menu's break in the log now in force (a delivery may have
    // moved it since the menu opened); False, with the operator told, where that log no
    // longer holds it.
    bool MenuBreakNow(float& seconds) const;
    // Tells the slaves the coordinator's current break, without audio in their players.
    void AnnounceCurrentBreak();
};

// The main window's menu commands.
#include "mainwindow/cMenuCommands.h"

#include "coordinator/cBreakAccount.h"
#include "coordinator/cSplits.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/ISplitDisplayServices.h"
#include "foundation/cSettings.h"
#include "foundation/twGeneral.h"
#include "mainwindow/IAuxiliaryServices.h"
#include "mainwindow/IEditorsServices.h"
#include "mainwindow/IHardwareSettingsServices.h"
#include "mainwindow/IMainWindowNetwork.h"
#include "platform/AppInfo.h"
#include "platform/DateTimeHelper.h"
#include "platform/FileHelper.h"
#include "platform/MessageService.h"
#include "playout/Playout.h"
#include "split/cSplit.h"

#include <cmath>

namespace {

// Carries out the main window's menu choices and works out the captions, visibility and enabled
// state of its items. The handlers reach the coordinator, editors, settings and network through
// pointers and callbacks that may be unset, and leave out the step that needs a missing one.
// Jumping and setting the next break end alike: the coordinator cues the break, then the network
// is told which break is current. The break menu's commands first go through MenuBreakNow, which
// looks the break up again in case the log changed while the menu was open.
void Warn(const std::string& text) {
    MessageService::Show(text, MessageService::Buttons::OK, MessageService::Icon::Exclamation);
}

void Inform(const std::string& text) {
    MessageService::Show(text, MessageService::Buttons::OK, MessageService::Icon::Information);
}

} // namespace

// Gives one key per split: 1 to 9 are their own digits, 10 is '0', and letters follow from 11 as
// 'A', so 12 is 'B' and 36 is 'Z', the last letter.
char cMenuCommands::SplitAccessKey(int16_t Index) {
    if (Index >= 1 && Index <= 9) {
        return static_cast<char>('0' + Index);
    }
    return Index == 10 ? '0' : static_cast<char>('A' + (Index - 11));
}

// Builds the caption with its access key marked by '&'. Split 3 named "R&B" gives "&3 : R&&B";
// split 12 named "North" gives "&B  12 : North", where the key must stand apart because the number
// has two digits.
std::string cMenuCommands::SplitMenuCaption(int16_t Index, const std::string& SplitName) {
    std::string name;
    for (const char character : SplitName) {
        // A single '&' in a menu caption marks an access key, so one in the name is doubled to
        // show as itself.
        name += character == '&' ? "&&" : std::string(1, character);
    }
    const std::string number = std::to_string(Index);
    if (Index >= 1 && Index <= 9) {
        return "&" + number + " : " + name;
    }
    return std::string("&") + SplitAccessKey(Index) + "  " + number + " : " + name;
}

// Depends on its arguments alone, so it can be called without a menu object; mnuEditLog is hidden
// whatever they are.
std::map<std::string, bool> cMenuCommands::MenuVisibility(bool LogFeature, bool SplitGroupsFeature,
                                                          bool NoSettings) {
    return {
        {"mnuJump", LogFeature},
        {"mnuViewLogSep", LogFeature},
        {"mnuViewLog", LogFeature},
        {"mnuSplitUpdateFutureSep", LogFeature},
        {"mnuSplitUpdateFutureWarning", LogFeature},
        {"mnuDisplayCartGroupsSep", SplitGroupsFeature},
        {"mnuDisplayCartGroups", SplitGroupsFeature},
        {"mnuCartGroupSettings", SplitGroupsFeature},
        {"mnuSettings", !NoSettings},
        {"mnuEditLog", false},
    };
}

// An item is enabled when the service or callback behind it is set. The answer is a snapshot, so
// it has to be asked for again after a service is attached or removed.
std::map<std::string, bool> cMenuCommands::MenuEnabled() const {
    const bool editors = Editors != nullptr;
    const bool auxiliary = Auxiliary != nullptr;
    const bool settingsDialogs = SettingsDialogs != nullptr;
    return {
        {"mnuJump", editors},
        {"mnuAudioBrowser", auxiliary},
        {"mnuViewLog", editors},
        {"mnuViewLogSplit", editors},
        {"mnuDisplayCartGroups", static_cast<bool>(ShowCartGroupPanel)},
        {"mnuViewNetManager", static_cast<bool>(ShowNetworkManager)},
        {"mnuCartGroupSettings", editors},
        {"mnuHardwareSettings", HardwareSettings != nullptr},
        {"mnuLumoraSettings", settingsDialogs},
        {"mnuSplitSettingsPop", settingsDialogs},
        {"mnuSplitSettings", settingsDialogs},
        {"mnuCreateSupportFile", auxiliary},
        {"mnuHelpAbout", static_cast<bool>(ShowAbout)},
        {"mnuEditBreak", editors},
    };
}

// Only an answer of Yes returns true; every other result of the box keeps the program running.
bool cMenuCommands::ConfirmQuit() {
    const std::string title = AppInfo::Title();
    return MessageService::Show("Are you sure you want to quit from " + title + "?",
                                MessageService::Buttons::YesNo, MessageService::Icon::Question, title,
                                MessageService::No) == MessageService::Yes;
}

// Sends the date the coordinator holds now, not the one a caller asked for, so it has to run after
// the cue. If the cue was refused, the network hears the break that stayed current.
void cMenuCommands::AnnounceCurrentBreak() {
    if (Network != nullptr && Splits != nullptr) {
        Network->SendBreakCue(Splits->GetCurrentBreakDate(), false);
    }
}

void cMenuCommands::mnuJump_Click() {
    if (Splits == nullptr) {
        return;
    }
    // Both refusals come before the date dialog, so the operator does not pick a date that could
    // not be used.
    if (Splits->LogRunning()) {
        Warn("You cannot Jump while a Break is playing");
        return;
    }
    if (Splits->LogCopyInProgress()) {
        Warn("You cannot Jump while a new Log is being imported");
        return;
    }
    if (Editors == nullptr) {
        return;
    }
    const SDate chosen = Editors->SelectDate(Splits->GetCurrentBreakDate(), 7);
    // A Day of 0 marks an empty date: here nothing was chosen, and below no break was found.
    if (chosen.Day == 0) {
        return;
    }
    const SDate found = Splits->GetFirstBreak(chosen);
    if (found.Day == 0) {
        Warn("No Breaks could be found from that time onwards");
    }
    // The coordinator refuses the empty date, so nothing is cued then; the slaves are still
    // told the break that is current.
    const cBreakAccount::Command command(Splits, cAiredBreaks::By::Operator);
    Splits->BreakCueSD(found, true, true, 0, false);
    AnnounceCurrentBreak();
}

// Cues a time on the day of the current break; the day is never taken from the clock. Splits must
// be set, which the caller has already tested.
void cMenuCommands::CueAtCurrentDay(float seconds) {
    const SDate date = DateTimeHelper::MakeSD(Splits->GetCurrentBreakDate().Day, seconds);
    // A named local lives to the end of the function, so the cue below runs while this command,
    // marked as the operator's, is in force. An unnamed temporary would be gone before the cue.
    const cBreakAccount::Command command(Splits, cAiredBreaks::By::Operator);
    Splits->BreakCueSD(date, true, true, 0, false);
    AnnounceCurrentBreak();
}

void cMenuCommands::mnuEditSetnext_Click() {
    if (Splits == nullptr) {
        return;
    }
    if (Splits->LogRunning()) {
        Inform("You cannot Change the current break while the Log is playing");
        return;
    }
    float seconds = -1;
    // A negative tag means the menu has no break, and it is tested first so that MenuBreakNow
    // neither searches nor reports one as gone.
    if (EditLogTag < 0 || !MenuBreakNow(seconds)) {
        return;
    }
    CueAtCurrentDay(seconds);
}

void cMenuCommands::mnuEditBreak_Click() {
    if (Splits == nullptr) {
        return;
    }
    if (Splits->LogRunning()) {
        Inform("You cannot edit a break while the Log is playing");
        return;
    }
    float seconds = -1;
    // The editor is tested before MenuBreakNow, so no notice about a vanished break appears when
    // no editor could open anyway.
    if (EditLogTag < 0 || Editors == nullptr || !MenuBreakNow(seconds)) {
        return;
    }
    Editors->EditBreak(DateTimeHelper::MakeSD(Splits->GetCurrentBreakDate().Day, seconds));
}

// Gives the time at which the menu's break now stands, or false when it is gone. Without a split
// to look in, the menu's own time is accepted as it is. On false, seconds still holds the menu's
// time, so callers must go by the result. Splits must be set.
bool cMenuCommands::MenuBreakNow(float& seconds) const {
    seconds = EditLogTag;
    const cSplit* split = EditLogSplit > 0 ? Splits->Split(EditLogSplit) : nullptr;
    if (split == nullptr) {
        return true;
    }
    // The menu may have stood open while a delivered log was taken in: its break is found by
    // what it is, where the scheduler left it, never by a time the new log gives another break
    // or none.
    const int16_t index = split->GetCurrentBreakDate().Day == EditLogDay
                              ? split->FindBreakLike(EditLogTag, EditLogReferences)
                              : static_cast<int16_t>(0);
    // An index below 1 stands for a failed search and also for a split whose current day is no
    // longer the menu's day. The second case must fail too, because the callers join the time to
    // the current day and would hit a break of another date.
    if (index < 1) {
        twGeneral::DebugLog("Break menu: the break of " + DateTimeHelper::SecondsToText(EditLogTag, 2) +
                                " is no longer in the log of split " + std::to_string(EditLogSplit),
                            5, 0);
        // The operator learns why nothing happened, without a box to close first.
        MessageService::Notice(BreakGoneMessage(EditLogTag, split->SplitName),
                               MessageService::Icon::Information, BreakGoneCause);
        return false;
    }
    // The time comes from the log as it is now: a break picked at 36000 s that the new log holds
    // at 36030 s is cued or edited at 36030.
    seconds = split->GetBreakTime(index);
    return true;
}

std::string cMenuCommands::BreakGoneMessage(float seconds, const std::string& SplitName) {
    return "The break of " + DateTimeHelper::SecondsToText(seconds, 2) + " is no longer in the log of " +
           SplitName +
           ": the scheduler delivered a new log while the break menu stood open. Nothing was changed.";
}

void cMenuCommands::mnuFileExit_Click() {
    if (ConfirmQuit() && UnloadMainWindow) {
        UnloadMainWindow();
    }
}

void cMenuCommands::mnuAudioBrowser_Click() {
    if (Auxiliary != nullptr) {
        Auxiliary->BrowseForCart("", false);
    }
}

void cMenuCommands::mnuViewLogSplit_Click(int16_t Index) {
    if (Editors == nullptr || Splits == nullptr) {
        return;
    }
    // Tomorrow's log from midnight.
    Editors->DisplayLog(Splits->Split(Index), DateTimeHelper::NowSD().Day + 1, 0.0f);
}

void cMenuCommands::mnuSplitUpdateFutureWarning_Click() {
    if (Splits == nullptr) {
        return;
    }
    // The check runs before the message is built, since its count of checked splits decides the
    // wording.
    const int16_t checked = Splits->CheckForFutureLogFiles();
    const SDate now = DateTimeHelper::NowSD();
    // The table is asked by whole hour: 13:45 is 49500 s, and 49500 / 3600 = 13.75 gives hour 13.
    // Without Settings the number of days is 0.
    const int32_t days = Settings != nullptr
                             ? Settings->GetLogWarningDaysForDate(
                                   now.Day, static_cast<int32_t>(std::floor(now.Seconds / 3600.0)))
                             : 0;
    // The check changes nothing on screen while every split's logs are where they were; the
    // operator is told what ran and where its result shows, and when nothing could run, why.
    MessageService::Show(FutureLogCheckedMessage(days, checked, Splits->NumberSplits()),
                         MessageService::Buttons::OK, MessageService::Icon::Information, AppInfo::Title());
}

// Picks the wording from the most general case down. No days asked for comes first, as the count
// means nothing then. With 3 days, 2 checked and 5 splits, all early returns are passed and the
// text speaks of "the next 3 days of 2 of the 5 splits".
std::string cMenuCommands::FutureLogCheckedMessage(int32_t days, int32_t checked, int32_t splits) {
    if (days <= 0) {
        return "The log warning table of the general settings asks for no logs ahead at this hour, so no "
               "split's logs were checked: each split window's status bar reads \"Not checking logs\".";
    }
    const std::string ahead = days == 1 ? "the next day" : "the next " + std::to_string(days) + " days";
    if (checked >= splits) {
        return "Every split's logs for " + ahead +
               " have been checked again: each split window's status bar shows the result.";
    }
    const std::string notChecked = "while a split plays a break or takes in a new log its logs are not "
                                   "checked, and its status bar keeps the last result.";
    if (checked <= 0) {
        return "No split's logs for " + ahead + " could be checked now: " + notChecked;
    }
    return "The logs for " + ahead + " of " + std::to_string(checked) + " of the " + std::to_string(splits) +
           " splits have been checked again, and their windows' status bars show the result; " + notChecked;
}

void cMenuCommands::mnuDisplayCartGroups_Click() {
    // Flipped before the call, so the panel is given the new state.
    DisplayCartGroupsChecked = !DisplayCartGroupsChecked;
    if (ShowCartGroupPanel) {
        ShowCartGroupPanel(DisplayCartGroupsChecked);
    }
}

void cMenuCommands::mnuViewNetManager_Click() {
    if (ShowNetworkManager) {
        ShowNetworkManager();
    }
}

void cMenuCommands::mnuCartGroupSettings_Click() {
    if (Editors != nullptr) {
        Editors->ShowCartGroupsEditor();
    }
    // Confirmed or cancelled, the master is told: another program may have changed the
    // groups while the editor was open.
    if (Network != nullptr) {
        Network->SendMessageToMaster("CG EDITED");
        Network->SendMessageToMaster("CGR EDITED");
    }
    // Each step has its own test, so the tabs are refreshed even when no editor or network is set.
    if (UpdateCartGroupTabs) {
        UpdateCartGroupTabs();
    }
}

void cMenuCommands::mnuLumoraFileLocations_Click() {
    if (PlayoutSystem) {
        PlayoutSystem->EditFileLocations(true);
    }
}

void cMenuCommands::mnuEditCommands_Click() {
    if (PlayoutSystem) {
        PlayoutSystem->EditCommands();
    }
}

void cMenuCommands::mnuHardwareSettings_Click() {
    if (HardwareSettings != nullptr) {
        HardwareSettings->ShowHardwareSettings(false, true);
    }
}

void cMenuCommands::mnuLumoraSettings_Click() {
    // The order matters: the dialog opens first, and the settings are loaded again only if it
    // returns true.
    if (Settings != nullptr && Settings->DisplaySettings() && LoadSettings) {
        LoadSettings();
    }
}

void cMenuCommands::mnuSplitSettings_Click(int16_t Index) {
    cSplit* split = Splits != nullptr ? Splits->Split(Index) : nullptr;
    if (split == nullptr || !split->DisplaySettings()) {
        return;
    }
    // The split's name is read after the dialog has closed, so a changed name reaches the menu at
    // once.
    if (SetSplitMenuCaptions) {
        SetSplitMenuCaptions(Index, SplitMenuCaption(Index, split->SplitName));
    }
    // Splits count from 1, and the second limit keeps the index into SplitDisplays from passing
    // kMaxSplits. The edited split is left out; the other open displays are redrawn.
    for (int16_t i = 1; i <= Splits->NumberSplits() && i <= cSplits::kMaxSplits; ++i) {
        if (i != Index && SplitDisplays[i] != nullptr) {
            SplitDisplays[i]->UpdateLogDisplay(true);
        }
    }
}

void cMenuCommands::mnuCreateSupportFile_Click() {
    if (Auxiliary != nullptr) {
        Auxiliary->ShowSupportFile();
    }
}

// Returns false when there is no history to show, after telling the operator. True means a file
// with content was found, even if OpenDocument is not set.
bool cMenuCommands::mnuVersionHistory_Click() {
    const std::string file = twGeneral::GetVersionHistoryFile();
    if (file.empty() || FileHelper::FileLength(file) <= 0) {
        MessageService::Show(NoVersionHistoryMessage, MessageService::Buttons::OK,
                             MessageService::Icon::Information, AppInfo::Title());
        return false;
    }
    if (OpenDocument) {
        OpenDocument(file);
    }
    // Reached only for a file with content, so a missing or empty history leaves the stored date
    // as it was.
    twGeneral::StoreUpdateInformationDate(file, ProgramRegistryKey);
    return true;
}

void cMenuCommands::mnuHelpAbout_Click() {
    if (ShowAbout) {
        ShowAbout();
    }
}

// The main window's menu bar and its hidden break pop-up as widgets: every item of the menu
// tree with its caption and access key, bound to the menu commands, shown by the features
// and "/NOSETTINGS", and enabled where the window it opens is wired in.
#pragma once

#include "foundation/IMainWindowServices.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <array>
#include <cstdint>
#include <map>
#include <string>

class cMenuCommands;

class cMainMenus {
public:
    static constexpr int16_t MaxSplitItems = 12;

    // Builds the menus on the bar; the pop-up belongs to the owner window.
    cMainMenus(QMenuBar& bar, QWidget& owner);

    // The handlers the items call; without them no item acts (the owner may bind Exit).
    void SetCommands(cMenuCommands* commands);
    cMenuCommands* Commands() const { return m_commands; }

    // The item of a control name ("mnuJump", "mnuExitSep", "mnuSettings" for the menu
    // itself); null for an unknown name. Menus are reached through their menu action.
    QAction* Item(const std::string& controlName) const;
    QMenu& EditLogMenu() const { return *m_editLog; }
    QMenu& ViewLogMenu() const { return *m_viewLog; }
    QMenu& SplitSettingsMenu() const { return *m_splitSettings; }
    // Item Index (1..12) of "View Log" and of "Split Settings"; null where none is loaded.
    QAction* ViewLogSplitItem(int16_t Index) const;
    QAction* SplitSettingsItem(int16_t Index) const;

    // ---- What the settings change ----
    void SetLogFeature(bool On);
    void SetSplitGroupsFeature(bool On);
    void HideSettings();
    // Loads item Index of both split menus when missing and captions both.
    void SetSplitItems(int16_t Index, const std::string& Caption);
    void RemoveSplitItems(int16_t Index);
    void SetDisplayCartGroupsChecked(bool Checked);

    // Enables the items whose windows are wired in now; run each time a menu opens, since
    // the windows are wired in during the start-up.
    void UpdateEnabled();

    // Pops the break menu up at the mouse for the right-clicked break (its seconds the menu's
    // Tag), and returns when it has closed and the item chosen (if any) has run: the item runs
    // after the menu's loop has ended, not inside it, and not once the program is stopping.
    void PopupEditLog(const IMainWindowServices::MenuBreak& Break);

private:
    QAction* Add(QMenu& menu, const char* controlName, const char* caption);
    QAction* AddSeparator(QMenu& menu, const char* controlName);
    QMenu* AddMenu(QMenuBar& bar, const char* controlName, const char* caption);
    QMenu* AddSubmenu(QMenu& menu, const char* controlName, const char* caption);
    // Runs the handler when commands are bound.
    void Bind(QAction* item, void (cMenuCommands::*handler)());
    void ApplyVisibility();

    QWidget& m_owner;
    cMenuCommands* m_commands = nullptr;
    bool m_logFeature = true;
    bool m_splitGroupsFeature = true;
    bool m_noSettings = false;
    // The break pop-up's loop runs, and the item chosen in it, to run once it has ended.
    bool m_popupOpen = false;
    void (cMenuCommands::*m_chosen)() = nullptr;

    std::map<std::string, QAction*> m_items;
    QMenu* m_viewLog = nullptr;
    QMenu* m_splitSettings = nullptr;
    QMenu* m_editLog = nullptr;
    std::array<QAction*, MaxSplitItems + 1> m_viewLogSplit{};
    std::array<QAction*, MaxSplitItems + 1> m_splitSettingsItems{};
};

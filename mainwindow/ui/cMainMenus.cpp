// The main window's menu bar and break pop-up, bound to the menu commands.
#include "mainwindow/ui/cMainMenus.h"

#include "mainwindow/cMenuCommands.h"
#include "platform/NestedEventLoops.h"
#include "platform/TextCodec.h"

#include <QApplication>
#include <QCursor>

#include <utility>

namespace {

// The top-level menus: always enabled, so that a menu opens even while all its items wait
// for their windows.
constexpr std::array<const char*, 4> kMenus = {"mnuFile", "mnuView", "mnuSettings", "mnuHelp"};

// Compares the text and not the pointers, since name is a std::string.
bool IsMenu(const std::string& name) {
    for (const char* menu : kMenus) {
        if (name == menu) {
            return true;
        }
    }
    return false;
}

} // namespace

// Builds the whole tree at once. Each helper files its action in m_items under the control name,
// and the later steps here (the aboutToShow connections, ApplyVisibility, UpdateEnabled) find the
// items through that map, so they must come last. The connections take the owner window as
// context, so Qt drops them when that window is destroyed.
cMainMenus::cMainMenus(QMenuBar& bar, QWidget& owner) : m_owner(owner) {
    QMenu* file = AddMenu(bar, "mnuFile", "&File");
    Bind(Add(*file, "mnuJump", "&Jump To Date/Time"), &cMenuCommands::mnuJump_Click);
    AddSeparator(*file, "mnuExitSep");
    Bind(Add(*file, "mnuFileExit", "E&xit"), &cMenuCommands::mnuFileExit_Click);

    QMenu* view = AddMenu(bar, "mnuView", "&View");
    Bind(Add(*view, "mnuAudioBrowser", "&Media Browser"), &cMenuCommands::mnuAudioBrowser_Click);
    AddSeparator(*view, "mnuViewLogSep");
    m_viewLog = AddSubmenu(*view, "mnuViewLog", "&View Log");
    AddSeparator(*view, "mnuSplitUpdateFutureSep");
    Bind(Add(*view, "mnuSplitUpdateFutureWarning", "Update Future Log Warning"),
         &cMenuCommands::mnuSplitUpdateFutureWarning_Click);
    AddSeparator(*view, "mnuDisplayCartGroupsSep");
    QAction* displayCartGroups = Add(*view, "mnuDisplayCartGroups", "Display Split &Groups");
    displayCartGroups->setCheckable(true);
    // Not connected through Bind, because Qt has already flipped a checkable action when triggered
    // fires. The slot therefore writes the mark back from DisplayCartGroupsChecked: with no
    // commands bound, a click that ticked the item leaves it unticked again. setChecked raises
    // toggled, not triggered, so the slot does not call itself.
    QObject::connect(displayCartGroups, &QAction::triggered, &m_owner, [this, displayCartGroups] {
        if (m_commands != nullptr) {
            m_commands->mnuDisplayCartGroups_Click();
        }
        // The check mark follows the panel, not the click.
        displayCartGroups->setChecked(m_commands != nullptr && m_commands->DisplayCartGroupsChecked);
    });
    AddSeparator(*view, "mnuViewNetMasterSep");
    Bind(Add(*view, "mnuViewNetManager", "View &Network Manager Status"),
         &cMenuCommands::mnuViewNetManager_Click);

    QMenu* settings = AddMenu(bar, "mnuSettings", "Settin&gs");
    Bind(Add(*settings, "mnuCartGroupSettings", "&Split Groups"), &cMenuCommands::mnuCartGroupSettings_Click);
    AddSeparator(*settings, "mnuLumoraSettingsSep");
    Bind(Add(*settings, "mnuLumoraFileLocations", "Lumora &File Locations"),
         &cMenuCommands::mnuLumoraFileLocations_Click);
    AddSeparator(*settings, "mnuHardwareSettingsSep");
    Bind(Add(*settings, "mnuEditCommands", "&Edit Commands"), &cMenuCommands::mnuEditCommands_Click);
    Bind(Add(*settings, "mnuHardwareSettings", "&Hardware Card Settings"),
         &cMenuCommands::mnuHardwareSettings_Click);
    AddSeparator(*settings, "mnuStationDBSettingsSep");
    Bind(Add(*settings, "mnuLumoraSettings", "&Lumora (Network) Settings"),
         &cMenuCommands::mnuLumoraSettings_Click);
    m_splitSettings = AddSubmenu(*settings, "mnuSplitSettingsPop", "Split Se&ttings");

    QMenu* help = AddMenu(bar, "mnuHelp", "&Help");
    Bind(Add(*help, "mnuCreateSupportFile", "Create &Support File"),
         &cMenuCommands::mnuCreateSupportFile_Click);
    AddSeparator(*help, "mnuUpdateInfoSep");
    QAction* versionHistory = Add(*help, "mnuVersionHistory", "&Version History");
    QObject::connect(versionHistory, &QAction::triggered, &m_owner, [this] {
        if (m_commands != nullptr) {
            m_commands->mnuVersionHistory_Click();
        }
    });
    AddSeparator(*help, "mnuHelpAboutSep");
    Bind(Add(*help, "mnuHelpAbout", "&About Lumora Network..."), &cMenuCommands::mnuHelpAbout_Click);

    // The break pop-up of the split windows' logs: a menu of its own, never on the bar.
    m_editLog = new QMenu("mnuEditLog", &m_owner);
    m_editLog->setObjectName("mnuEditLog");
    m_items["mnuEditLog"] = m_editLog->menuAction();
    Bind(Add(*m_editLog, "mnuEditSetnext", "Set This Break to play next"),
         &cMenuCommands::mnuEditSetnext_Click);
    AddSeparator(*m_editLog, "mnuEditSepNext");
    Bind(Add(*m_editLog, "mnuEditBreak", "Edit this Break"), &cMenuCommands::mnuEditBreak_Click);

    for (const char* name : kMenus) {
        // AddMenu stored each menu's own action, so menu() leads back to the QMenu. A name in
        // kMenus must match one given to AddMenu above: operator[] would otherwise insert a null
        // action, and this line would dereference it.
        QMenu* menu = m_items[name]->menu();
        QObject::connect(menu, &QMenu::aboutToShow, &m_owner, [this] { UpdateEnabled(); });
    }
    QObject::connect(m_editLog, &QMenu::aboutToShow, &m_owner, [this] { UpdateEnabled(); });
    ApplyVisibility();
    UpdateEnabled();
}

// ---- Building ----

QAction* cMainMenus::Add(QMenu& menu, const char* controlName, const char* caption) {
    QAction* item = menu.addAction(QString::fromLatin1(caption));
    item->setObjectName(controlName);
    // Control names must be unique: a second item under the same name would replace the first
    // here, and rules by name would no longer reach the first.
    m_items[controlName] = item;
    return item;
}

QAction* cMainMenus::AddSeparator(QMenu& menu, const char* controlName) {
    QAction* separator = menu.addSeparator();
    separator->setObjectName(controlName);
    m_items[controlName] = separator;
    return separator;
}

QMenu* cMainMenus::AddMenu(QMenuBar& bar, const char* controlName, const char* caption) {
    QMenu* menu = bar.addMenu(QString::fromLatin1(caption));
    menu->setObjectName(controlName);
    menu->menuAction()->setObjectName(controlName);
    m_items[controlName] = menu->menuAction();
    return menu;
}

QMenu* cMainMenus::AddSubmenu(QMenu& menu, const char* controlName, const char* caption) {
    QMenu* submenu = menu.addMenu(QString::fromLatin1(caption));
    submenu->setObjectName(controlName);
    submenu->menuAction()->setObjectName(controlName);
    // Unlike a bar menu, a submenu is not listed in kMenus, so UpdateEnabled does grey its action,
    // and then the submenu cannot be opened.
    m_items[controlName] = submenu->menuAction();
    return submenu;
}

void cMainMenus::Bind(QAction* item, void (cMenuCommands::*handler)()) {
    // The handler is captured by value while m_commands is read at each click, so SetCommands can
    // swap or clear the commands without binding the items again.
    QObject::connect(item, &QAction::triggered, &m_owner, [this, handler] {
        if (m_commands == nullptr) {
            return;
        }
        // Qt triggers an item of a pop-up from inside the pop-up's loop: what it opens (the
        // break editor) would stand in that loop for as long as the operator keeps it open.
        if (m_popupOpen) {
            m_chosen = handler;
            return;
        }
        (m_commands->*handler)();
    });
}

void cMainMenus::SetCommands(cMenuCommands* commands) {
    m_commands = commands;
    if (m_commands != nullptr) {
        SetDisplayCartGroupsChecked(m_commands->DisplayCartGroupsChecked);
    }
    UpdateEnabled();
}

// ---- Looking up ----

QAction* cMainMenus::Item(const std::string& controlName) const {
    const auto found = m_items.find(controlName);
    return found != m_items.end() ? found->second : nullptr;
}

QAction* cMainMenus::ViewLogSplitItem(int16_t Index) const {
    // The range is tested before the cast, as a negative index would turn into a huge slot number.
    // Slot 0 stays unused, so the array has 13 slots for items 1 to 12; index 0 or 13 gives null.
    return Index >= 1 && Index <= MaxSplitItems ? m_viewLogSplit[static_cast<std::size_t>(Index)] : nullptr;
}

QAction* cMainMenus::SplitSettingsItem(int16_t Index) const {
    return Index >= 1 && Index <= MaxSplitItems ? m_splitSettingsItems[static_cast<std::size_t>(Index)]
                                                : nullptr;
}

// ---- Visibility and availability ----

void cMainMenus::ApplyVisibility() {
    // The rules are worked out afresh from the three flags together, so the order in which the
    // setters are called does not matter.
    const std::map<std::string, bool> visible =
        cMenuCommands::MenuVisibility(m_logFeature, m_splitGroupsFeature, m_noSettings);
    for (const auto& [name, item] : m_items) {
        const auto rule = visible.find(name);
        // A name without a rule is shown. The split items are not in m_items and so are not
        // touched here; they disappear with their submenu.
        item->setVisible(rule == visible.end() || rule->second);
    }
}

void cMainMenus::SetLogFeature(bool On) {
    m_logFeature = On;
    ApplyVisibility();
}

void cMainMenus::SetSplitGroupsFeature(bool On) {
    m_splitGroupsFeature = On;
    ApplyVisibility();
}

void cMainMenus::HideSettings() {
    m_noSettings = true;
    ApplyVisibility();
}

void cMainMenus::UpdateEnabled() {
    const std::map<std::string, bool> enabled =
        m_commands != nullptr ? m_commands->MenuEnabled() : std::map<std::string, bool>{};
    // Without commands nothing can act; with them, an item is available unless MenuEnabled names
    // it with false.
    const auto canAct = [&](const std::string& name) {
        if (m_commands == nullptr) {
            return false;
        }
        const auto rule = enabled.find(name);
        return rule == enabled.end() || rule->second;
    };
    for (const auto& [name, item] : m_items) {
        // The bar menus and the pop-up are left alone because this method runs from their
        // aboutToShow: a greyed menu would not open and so could not refresh itself.
        if (!IsMenu(name) && name != "mnuEditLog" && !item->isSeparator()) {
            item->setEnabled(canAct(name));
        }
    }
    // The loaded split items are reached by index, and each of the two groups shares one rule
    // name, so its items are greyed or enabled together.
    for (int16_t i = 1; i <= MaxSplitItems; ++i) {
        if (QAction* item = ViewLogSplitItem(i)) {
            item->setEnabled(canAct("mnuViewLogSplit"));
        }
        if (QAction* item = SplitSettingsItem(i)) {
            item->setEnabled(canAct("mnuSplitSettings"));
        }
    }
}

// ---- The split items ----

void cMainMenus::SetSplitItems(int16_t Index, const std::string& Caption) {
    if (Index < 1 || Index > MaxSplitItems) {
        return;
    }
    const auto slot = static_cast<std::size_t>(Index);
    const QString caption = TextCodec::ToQString(Caption);
    // Testing one array is enough, since the two items of a slot are created here together and
    // deleted together in RemoveSplitItems.
    if (m_viewLogSplit[slot] == nullptr) {
        m_viewLogSplit[slot] = m_viewLog->addAction(caption);
        m_viewLogSplit[slot]->setObjectName("mnuViewLogSplit");
        QObject::connect(m_viewLogSplit[slot], &QAction::triggered, &m_owner, [this, Index] {
            if (m_commands != nullptr) {
                m_commands->mnuViewLogSplit_Click(Index);
            }
        });
        m_splitSettingsItems[slot] = m_splitSettings->addAction(caption);
        m_splitSettingsItems[slot]->setObjectName("mnuSplitSettings");
        QObject::connect(m_splitSettingsItems[slot], &QAction::triggered, &m_owner, [this, Index] {
            if (m_commands != nullptr) {
                m_commands->mnuSplitSettings_Click(Index);
            }
        });
        // A new QAction starts enabled, so the current rules have to be applied to it at once.
        UpdateEnabled();
    }
    // Renames items that were loaded earlier: a second call for index 3 keeps both actions and
    // their connections and changes just the text.
    m_viewLogSplit[slot]->setText(caption);
    m_splitSettingsItems[slot]->setText(caption);
}

void cMainMenus::RemoveSplitItems(int16_t Index) {
    // Item 1 belongs to the first split, which every profile has.
    if (Index < 2 || Index > MaxSplitItems) {
        return;
    }
    const auto slot = static_cast<std::size_t>(Index);
    // Deleting a QAction takes it out of its menu and drops its connections; for an empty slot the
    // pointer is null and delete does nothing. Clearing the slots afterwards lets SetSplitItems
    // load the index again.
    delete m_viewLogSplit[slot];
    delete m_splitSettingsItems[slot];
    m_viewLogSplit[slot] = nullptr;
    m_splitSettingsItems[slot] = nullptr;
}

void cMainMenus::SetDisplayCartGroupsChecked(bool Checked) {
    // at() relies on the constructor having registered the item and would throw otherwise. No
    // command runs, because setChecked does not raise triggered.
    m_items.at("mnuDisplayCartGroups")->setChecked(Checked);
}

// ---- The break pop-up ----

void cMainMenus::PopupEditLog(const IMainWindowServices::MenuBreak& Break) {
    // The handlers take no arguments, so the break is handed over in these fields, and that has to
    // happen before the menu can be used.
    if (m_commands != nullptr) {
        m_commands->EditLogTag = Break.Seconds;
        m_commands->EditLogSplit = Break.SplitNumber;
        m_commands->EditLogDay = Break.Day;
        m_commands->EditLogReferences = Break.References;
    }
    QPoint at = QCursor::pos();
    // Opened from the keys (no button held), the menu stands under what the window with the
    // keys points at, its input cursor rectangle, as a desktop program's context menu does;
    // not wherever the pointer was left.
    QWidget* focus = QApplication::focusWidget();
    if (QGuiApplication::mouseButtons() == Qt::NoButton && focus != nullptr) {
        const QRect pointed = focus->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        at = focus->mapToGlobal(pointed.isValid() ? pointed.bottomLeft() : focus->rect().center());
    }
    // Drops a choice left from before, so that closing the menu without choosing runs nothing.
    m_chosen = nullptr;
    {
        const NestedEventLoops::Scope nested;
        // While this is true, Bind's slot stores the handler in m_chosen instead of calling it.
        // The earlier value is put back afterwards, so an inner call does not switch the flag off
        // for an outer one.
        const bool wasOpen = std::exchange(m_popupOpen, true);
        m_editLog->exec(at);
        m_popupOpen = wasOpen;
    }
    // The item chosen runs once the menu's loop has ended; a stop that ended it chose nothing.
    const auto chosen = std::exchange(m_chosen, nullptr);
    // m_commands is tested again because it may have been cleared while the menu's loop was
    // running.
    if (chosen != nullptr && m_commands != nullptr && !NestedEventLoops::Ending()) {
        (m_commands->*chosen)();
    }
}

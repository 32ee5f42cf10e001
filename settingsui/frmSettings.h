// The general settings dialog "General Settings: every split" on screen: four tabs of fields bound to a
// GeneralSettingsForm, which holds every rule; the dialog only shows the form and hands it
// what the user does.
#pragma once

#include "settingsui/GeneralSettingsForm.h"
#include "settingsui/PresetGridModel.h"

#include <QDialog>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QTreeWidget;
class QWidget;

class frmSettings : public QDialog {
public:
    explicit frmSettings(QWidget* parent = nullptr);

    // The dialog's result: False unless Cancel, Escape or the close box ended it.
    bool Cancelled = false;
    // Asks for a line of text (prompt, title, default, maximum length, answer); True when
    // cancelled. The program's shows the input box; tests answer in its place.
    std::function<bool(const std::string&, const std::string&, const std::string&, int32_t, std::string&)>
        InputBox;

    // Fills every field from the stored settings; changes no setting.
    void Load(const cSettings& settings, cNetworkControl& network, const MediaLibrary* library,
              const std::string& toolDataFolder);
    // Called by OK once the fields have been copied into the settings: starts their save and
    // returns; Saved is told when the save is over (from a later turn of the event loop, or at
    // once). False (the settings could not be saved, and the user was told) puts the values in
    // force back and keeps the dialog open with the edits. Unset, OK closes the dialog.
    std::function<void(std::function<void(bool saved)> Saved)> Store;

    // OK: the checks, then the copy into the settings, Store, and the dialog hidden once the
    // save is over; a refused OK shows its message on its tab and keeps the dialog open with
    // nothing stored.
    void cmdOK_Click();
    void cmdCancel_Click();
    // True from OK until its save is over: the fields and the buttons stand still, and a close
    // (Cancel, Escape, the close box, the program's stop) ends the dialog once it is over.
    bool Saving() const { return m_saving; }

    // The form as the fields now stand.
    const GeneralSettingsForm& CurrentForm();

    // For the tests: the widgets by the names the dialog gives them.
    QTabWidget* Tabs() const { return m_tabs; }
    QTreeWidget* OptionTree() const { return m_options; }
    QWidget* Field(const std::string& name) const;

    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildGeneralTab();
    void BuildNetworkTab();
    void BuildAudioTab();
    void BuildLogTab();
    void Name(QWidget* widget, const char* name);
    QLineEdit* Edit(const char* name, int maxLength = 0);
    void ShowForm();
    void Gather();
    // The correction a field gets when it is left (a value brought into its range).
    void CorrectLeftField(QLineEdit* edit);
    void ApplyRules();
    void ShowPresets();
    void ShowPresetRows(int first, int last);
    void OpenPresetEditor();
    void HidePresetEditors();
    void OpenWeekEditor();
    // While a grid's cell editor has the focus, Enter and Escape are its own.
    void GridEditorFocus(bool focused);
    void SelectPort();
    void ClearDatabase();
    void ProfileChosen(int index);
    // The save OK started is over.
    void SaveOver(bool saved, const GeneralSettingsForm::InForce& inForce);
    void ShowSaving(bool saving);

    GeneralSettingsForm m_form;
    PresetGridModel m_presetModel{m_form.Presets};
    // The run of preset rows (1..255) and the column the preset editors act on.
    int m_presetFirst = 0;
    int m_presetLast = 0;
    int m_presetColumn = 0;
    bool m_weekMouseDown = false;
    cSettings* m_settings = nullptr;
    cNetworkControl* m_network = nullptr;
    const MediaLibrary* m_library = nullptr;
    std::string m_toolDataFolder;
    bool m_showing = false;
    bool m_saving = false;
    // A close asked for while the save was under way.
    bool m_closeWanted = false;
    // Tells a save's end whether the dialog still stands.
    std::shared_ptr<const int> m_lifetime = std::make_shared<const int>(0);
    std::map<std::string, QWidget*> m_fields;

    QTabWidget* m_tabs = nullptr;
    QTreeWidget* m_options = nullptr;
    QLabel* m_database = nullptr;
    QPushButton* m_clearDatabase = nullptr;
    QComboBox* m_numberSplits = nullptr;
    QWidget* m_dropBreaks = nullptr;
    QCheckBox* m_dropBreak = nullptr;
    QLineEdit* m_dropMins = nullptr;
    QCheckBox* m_stretchLogItems = nullptr;
    QLineEdit* m_adjustMS = nullptr;
    QLabel* m_adjustMSDesc = nullptr;
    QCheckBox* m_stretchCartGroups = nullptr;
    QLabel* m_maxPercDesc = nullptr;
    QLineEdit* m_maxPerc = nullptr;
    QLabel* m_maxPercRange = nullptr;

    QRadioButton* m_masterNone = nullptr;
    QRadioButton* m_masterStation = nullptr;
    QRadioButton* m_masterNetwork = nullptr;
    QRadioButton* m_masterSerial = nullptr;
    QLineEdit* m_networkMaster = nullptr;
    QPushButton* m_selectPort = nullptr;
    QCheckBox* m_slavePort = nullptr;
    QLineEdit* m_slavePortText = nullptr;
    QLabel* m_slaveHostsDesc = nullptr;
    QLineEdit* m_slaveHosts = nullptr;
    QCheckBox* m_serialEnabled = nullptr;
    QGroupBox* m_serialFrame = nullptr;
    QLabel* m_profileDesc = nullptr;
    QComboBox* m_profiles = nullptr;
    QCheckBox* m_kvtSource = nullptr;
    QLineEdit* m_kvtSourceText = nullptr;
    QRadioButton* m_linkRemote = nullptr;
    QRadioButton* m_linkTcpPort = nullptr;
    QRadioButton* m_linkCom = nullptr;
    QLineEdit* m_remoteAddress = nullptr;
    QLineEdit* m_tcpPort = nullptr;
    QLabel* m_serialHostsDesc = nullptr;
    QLineEdit* m_serialHosts = nullptr;
    QComboBox* m_comPort = nullptr;
    QLineEdit* m_serialSettings = nullptr;
    QComboBox* m_handshaking = nullptr;
    // The labels of each serial link, greyed with its fields.
    std::vector<QWidget*> m_remoteLabels;
    std::vector<QWidget*> m_tcpPortLabels;
    std::vector<QWidget*> m_comPortLabels;

    QGroupBox* m_audio = nullptr;
    QLineEdit* m_audioThreshold = nullptr;
    QLineEdit* m_breakThreshold = nullptr;
    QLineEdit* m_sourceLine = nullptr;
    QCheckBox* m_muteSource = nullptr;
    QTableWidget* m_presets = nullptr;
    QComboBox* m_presetMode = nullptr;
    QLineEdit* m_presetText = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;

    QWidget* m_logPage = nullptr;
    QGroupBox* m_logDisabled = nullptr;
    QCheckBox* m_checkLogFiles = nullptr;
    QGroupBox* m_checkFrame = nullptr;
    QRadioButton* m_checkPeriodic = nullptr;
    QRadioButton* m_checkHourly = nullptr;
    QLineEdit* m_periodic = nullptr;
    QLineEdit* m_hourly = nullptr;
    QTableWidget* m_week = nullptr;
    QLineEdit* m_weekEditor = nullptr;
    QCheckBox* m_resync = nullptr;
    QGroupBox* m_resyncFrame = nullptr;
    QRadioButton* m_resyncDaily = nullptr;
    QRadioButton* m_resyncHourly = nullptr;
    QLineEdit* m_resyncDailyTime = nullptr;
    QLineEdit* m_resyncHourlyTime = nullptr;
    QGroupBox* m_reconciliation = nullptr;
    QComboBox* m_recLocation = nullptr;
    QCheckBox* m_recRange = nullptr;
    QLineEdit* m_recStart = nullptr;
    QLineEdit* m_recEnd = nullptr;
};

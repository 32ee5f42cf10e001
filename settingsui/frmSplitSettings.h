// The split settings dialog "Split Settings : Split n" on screen: three tabs of fields bound
// to a SplitSettingsForm, which holds every rule.
#pragma once

#include "settingsui/SplitSettingsForm.h"

#include <QDialog>

#include <functional>
#include <map>
#include <string>

class AudioSettings;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTabWidget;

class frmSplitSettings : public QDialog {
public:
    explicit frmSplitSettings(QWidget* parent = nullptr);

    // False unless Cancel, Escape or the close box ended the dialog.
    bool Cancelled = false;
    // Asks for a folder (title, starting folder); "" when cancelled. The program's asks the
    // desktop's folder chooser; tests answer in its place.
    std::function<std::string(const std::string&, const std::string&)> ChooseFolder;

    // Called by OK once every check has passed; False (the edits could not be saved, and the
    // user was told) keeps the dialog open with them. Unset, OK closes the dialog.
    std::function<bool()> Store;

    // Shows the split; audio is the split's audio settings, null while it has no players yet.
    void Load(const cSplit& split, AudioSettings* audio);
    void cmdOK_Click();
    const SplitSettingsForm& CurrentForm();

    QTabWidget* Tabs() const { return m_tabs; }
    QWidget* Field(const std::string& name) const;

    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* Edit(const char* name, int maxLength = 0);
    void Name(QWidget* widget, const char* name);
    void Gather();
    void ApplyRules();
    void UpdateSampleFilename();
    void Browse(QLineEdit* field, const char* title);
    void AdvancedAudioSettings();

    SplitSettingsForm m_form;
    AudioSettings* m_audio = nullptr;
    bool m_showing = false;
    std::map<std::string, QWidget*> m_fields;
    QTabWidget* m_tabs = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_chain = nullptr;
    QGroupBox* m_locations = nullptr;
    QLineEdit* m_source = nullptr;
    QLineEdit* m_destination = nullptr;
    QGroupBox* m_logFile = nullptr;
    QLineEdit* m_prefix = nullptr;
    QLineEdit* m_suffix = nullptr;
    QLineEdit* m_format = nullptr;
    QLineEdit* m_extension = nullptr;
    QLineEdit* m_recExtension = nullptr;
    QLabel* m_sample = nullptr;
    QGroupBox* m_cartNumbers = nullptr;
    QCheckBox* m_offset = nullptr;
    QLineEdit* m_offsetText = nullptr;
    QLabel* m_players = nullptr;
    QCheckBox* m_useKVT = nullptr;
    QGroupBox* m_kvtDetails = nullptr;
    QLineEdit* m_kvtServer = nullptr;
    QComboBox* m_kvtPort = nullptr;
};

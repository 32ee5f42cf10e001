// The automatic logon window "Windows Automatic Logon": switches the display manager's
// automatic logon on or off for an account, and keeps the flag that stops the reminder.
// Nothing in the program opens it; a caller shows it while ShouldDisplay holds.
#pragma once

#include "auxiliary/AutoLogonStore.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class uHoverButton;

class frmAutoLogon : public QDialog {
public:
    explicit frmAutoLogon(AutoLogonStore store = AutoLogonStore(), QWidget* owner = nullptr);

    bool ShouldDisplay() const { return m_store.ShouldDisplay(); }
    // Writes automatic logon and the account, then closes; a write that fails is reported
    // with its reason and the window stays open.
    void cmdOk_Click();

    QCheckBox* chkAutomaticLogon() const { return m_automatic; }
    QCheckBox* chkShowAgain() const { return m_showAgain; }
    QLineEdit* txtUsername() const { return m_username; }
    uHoverButton* cmdOk() const { return m_ok; }
    QLabel* NoPasswordNote() const { return m_note; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Load();
    void ApplyTick();

    AutoLogonStore m_store;
    QCheckBox* m_automatic = nullptr;
    QCheckBox* m_showAgain = nullptr;
    QLineEdit* m_username = nullptr;
    QLabel* m_note = nullptr;
    uHoverButton* m_ok = nullptr;
};

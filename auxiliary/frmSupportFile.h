// The "Create Support File" window: shows the support-file rules' state and forwards the
// user's input to them; it has no rule of its own.
#pragma once

#include "auxiliary/cSupportFileController.h"

#include <QDialog>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QFrame;
class uHoverButton;

class frmSupportFile : public QDialog {
public:
    frmSupportFile(ISupportFileGenerator& generator, QWidget* parent = nullptr);

    cSupportFileController& Controller() { return m_controller; }

    QLabel* lblSupportIDDesc = nullptr;
    QLabel* lblSupportIDPrefix = nullptr;
    QLineEdit* txtSupportID = nullptr;
    QLabel* Label1 = nullptr;
    QGroupBox* fraReason = nullptr;
    QPlainTextEdit* txtReason = nullptr;
    QGroupBox* fraInformation = nullptr;
    QCheckBox* chkAppLogFiles = nullptr;
    QLabel* lblAdLogsStartDateDesc = nullptr;
    QDateEdit* dtpAdLogsStartDate = nullptr;
    QLabel* lblAdLogsEndDateDesc = nullptr;
    QDateEdit* dtpAdLogsEndDate = nullptr;
    QFrame* pnlStatus = nullptr;
    QLabel* lblStatus = nullptr;
    QProgressBar* prgProgress = nullptr;
    uHoverButton* cmdStop = nullptr;
    QPushButton* cmdEditPerson = nullptr;
    QPushButton* cmdMakeFile = nullptr;

    // Day values of the pickers as the platform counts them.
    static PlatformDate ToPlatformDate(const QDate& date);
    static QDate FromPlatformDate(PlatformDate date);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void Refresh();
    void DatesChanged();

    cSupportFileController m_controller;
    bool m_refreshing = false;
};

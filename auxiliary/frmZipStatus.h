// The zip progress window: an item bar, an overall bar and a Cancel button whose flag the
// caller reads. It stays above the other windows and leaves closing to its caller.
#pragma once

#include <QDialog>

#include <cstdint>

class QLabel;
class QProgressBar;
class QPushButton;

class frmZipStatus : public QDialog {
public:
    explicit frmZipStatus(QWidget* parent = nullptr);

    // Each bar shows the value limited to 0..100.
    void MinorProgress(int16_t value);
    void MajorProgress(int16_t value);

    // True once the user pressed Cancel, until the window is shown again or closed.
    bool CancelOption = false;

    QLabel* lblMinor = nullptr;
    QProgressBar* prgMinor = nullptr;
    QLabel* lblMajor = nullptr;
    QProgressBar* prgMajor = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Escape asks to stop as Cancel does; only the caller closes the window.
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
};

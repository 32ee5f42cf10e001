// The test-command window: how many test commands the serial master sent since it opened.
// It shows the count kept by the serial master link and closes with "OK" (Enter or Escape).
#pragma once

#include <QDialog>

class CommTestCounter;
class QLabel;
class QPushButton;

class frmCommTest : public QDialog {
public:
    explicit frmCommTest(CommTestCounter& counter, QWidget* parent = nullptr);
    ~frmCommTest() override;
    frmCommTest(const frmCommTest&) = delete;
    frmCommTest& operator=(const frmCommTest&) = delete;

    QLabel* lblTestCount() const { return m_lblTestCount; }
    QPushButton* cmdOK() const { return m_ok; }

    // "OK", Enter, Escape and the close box all close it, and so end the count.
    void done(int result) override;

private:
    // Shows the window (never modal) with the counter's text while the counter is shown.
    void Refresh();

    CommTestCounter& m_counter;
    QLabel* m_lblTestCount = nullptr;
    QPushButton* m_ok = nullptr;
};

// The network manager window: it hosts the network manager for the whole run, shows its
// communication log and the loop banner, stays on top, and only hides when the user closes
// it, so the links, the connection table and the watchdog keep running behind it.
#pragma once

#include <QWidget>

#include <string>

class QFrame;
class QLabel;
class QPlainTextEdit;
class cNetworkManager;
class frmCommTest;

class frmNetworkManager : public QWidget {
public:
    // Loads the window hidden and takes over the manager's window events (the log lines, the
    // loop banner). Opens no link: the settings application does that.
    explicit frmNetworkManager(cNetworkManager& manager, QWidget* owner = nullptr);
    ~frmNetworkManager() override;
    frmNetworkManager(const frmNetworkManager&) = delete;
    frmNetworkManager& operator=(const frmNetworkManager&) = delete;

    // The View menu's command: shown modeless, brought to the front, restored if minimised.
    void ShowFromMenu();
    // The program unloads the window: off the topmost band, the manager's events let go,
    // closed for good. The links are the manager's to close.
    void Unload();

    // The controls, for the tests.
    QPlainTextEdit* txtLog() const { return m_txtLog; }
    QLabel* pnlLoop() const { return m_pnlLoop; }
    QFrame* lumNetControl() const { return m_lumNetControl; }
    frmCommTest* CommTestWindow() const { return m_commTest; }
    // Pixels of twips at this window's resolution, and back.
    int32_t ToPixels(int32_t twips) const;
    int32_t ToTwips(int32_t pixels) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void LayOut();
    void LineAdded(const std::string& line, bool textShortened);
    void ShowLoop(bool shown);
    void BringToFront();

    cNetworkManager* m_manager;
    bool m_unloading = false;
    QFrame* m_lumNetControl = nullptr;
    QPlainTextEdit* m_txtLog = nullptr;
    QLabel* m_pnlLoop = nullptr;
    frmCommTest* m_commTest = nullptr;
};

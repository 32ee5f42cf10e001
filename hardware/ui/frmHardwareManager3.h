// The hardware manager window: the list of cards and lines with each line's state, where a
// tick switches a line, and its notification-area (tray) icon. It lives hidden for the whole
// run; the poll and the serial input of the manager keep working whether it is shown or not.
#pragma once

#include "hardware/ui/cHardwareManagerLayout.h"

#include <QSystemTrayIcon>
#include <QWidget>

#include <string>

class QLabel;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class cHardwareManager3;

class frmHardwareManager3 : public QWidget {
public:
    // Where the desktop has no notification area the window is only minimised, never hidden,
    // so it can always be reached.
    explicit frmHardwareManager3(cHardwareManager3& manager,
                                 bool trayAvailable = QSystemTrayIcon::isSystemTrayAvailable(),
                                 QWidget* parent = nullptr);
    ~frmHardwareManager3() override;
    frmHardwareManager3(const frmHardwareManager3&) = delete;
    frmHardwareManager3& operator=(const frmHardwareManager3&) = delete;

    // Loads the window: topmost, the tray icon added, minimised (and so hidden), the list's
    // columns made; from then on the tray icon is acted upon.
    void Load();
    // The program unloads it: off the topmost band, the tray icon removed, closed for good.
    // The manager closes the devices.
    void Unload();

    // Tray icon mouse actions are acted upon only while it is True; set at the end of Load.
    bool ViewEnabled() const { return m_viewEnabled; }
    void SetViewEnabled(bool enabled) { m_viewEnabled = enabled; }
    // A mouse action on the tray icon, as Qt reports it.
    void TrayActivated(QSystemTrayIcon::ActivationReason reason);
    // Normal state, shown and brought to the front.
    void Restore();
    // Minimised, and so hidden where there is a tray.
    void GoToTray();

    // The controls, for the tests.
    QTreeWidget* lvwHardware() const { return m_list; }
    QLabel* lblInput() const { return m_lblInput; }
    QLabel* lblOutput() const { return m_lblOutput; }
    QMenu* mPopupSys() const { return m_popup; }
    QSystemTrayIcon* TrayIcon() const { return m_tray; }
    bool TrayAvailable() const { return m_trayAvailable; }
    int32_t ToPixels(int32_t twips) const;
    int32_t ToTwips(int32_t pixels) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void LayOut();
    void FitColumns(const cHardwareManagerLayout::Places& places);
    // Whether the manager's poll and serial handling are to refresh the list: only while the
    // window is shown in its normal state.
    void UpdateRefreshOnPoll();
    void RebuildList();
    void RefreshList();
    void ItemChanged(QTreeWidgetItem* item, int column);
    void SetChecked(QTreeWidgetItem* item, bool checked);

    cHardwareManager3& m_manager;
    bool m_trayAvailable;
    bool m_viewEnabled = false;
    bool m_unloading = false;
    // Check marks set by the program, not by the user: not acted upon.
    bool m_filling = false;
    Qt::WindowStates m_lastWindowState = Qt::WindowNoState;
    QTreeWidget* m_list = nullptr;
    QLabel* m_lblInput = nullptr;
    QLabel* m_lblOutput = nullptr;
    QMenu* m_popup = nullptr;
    QSystemTrayIcon* m_tray = nullptr;
};

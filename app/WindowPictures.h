// Pictures of the program's windows, each opened the way an operator reaches it (its menu item,
// the break menu, the tray) and closed again unconfirmed: what scripts/screenshot puts under
// docs/windows/ and what the program's own tests check opens. Each text of a pictured window
// that does not fit where it is drawn is reported ("Does not fit in <picture> ..."). The windows
// no menu opens (splash, zip progress, input box, print preview, web browser, logon) are made
// as their callers make them.
#pragma once

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <set>
#include <string>
#include <vector>

class WindowPictures {
public:
    struct Step {
        std::string Name;
        // Opens the window; may be modal and so return only once the window is closed.
        std::function<void()> Open;
        // The window to picture when it is not a new top-level window (the main window, the
        // pad inside it); null to wait for a new one.
        std::function<QWidget*()> Find;
        // Runs once the picture is taken, before the window is closed.
        std::function<void(QWidget& window)> Taken;
        // Closes the window; by default as its title bar's close button does.
        std::function<void(QWidget& window)> Close;
        // Whether the program is where the window can open now (the break editor does not
        // while a break plays); null for at once. The step waits for it, for minutes at most.
        std::function<bool()> Ready = nullptr;
    };

    // "all" or a comma-separated list of step names; the pictures go to Folder as
    // "<name>.png" ("<name>-<tab>.png" for each tab of a window with tabs).
    WindowPictures(std::vector<Step> steps, const std::string& names, QString folder);

    // Names of the requested steps that the program does not know.
    const std::vector<std::string>& Unknown() const { return m_unknown; }

    // Runs the steps one after another from the event loop, then calls Done.
    void Start(std::function<void()> done);

private:
    void RunStep();
    void Poll();
    void Picture(QWidget& window);
    void Save(QWidget& window, const QString& file);
    // Reports each text of the window that does not fit, once for all its tabs.
    void Check(QWidget& window, const std::string& picture);
    void StepOver();

    std::vector<Step> m_steps;
    std::vector<std::string> m_unknown;
    QString m_folder;
    std::function<void()> m_done;
    std::size_t m_next = 0;
    QTimer m_poll;
    std::set<QWidget*> m_before;
    std::set<std::string> m_reported;
    QPointer<QWidget> m_window;
    int m_polls = 0;
    int m_shownPolls = 0;
    int m_readyPolls = 0;
    bool m_opening = false;
    bool m_stepDone = false;
};

// The program's split window until the real one exists.
#include "app/cShellSplitWindow.h"

#include "platform/DateTimeHelper.h"
#include "platform/TextCodec.h"
#include "split/cSplit.h"

#include <QCloseEvent>
#include <QVBoxLayout>

namespace {

// Shows one split as an MDI sub-window with its name, a list of break times and a status line.
// Most calls go on to a SplitDisplayController, which is given this object to display on;
// RedrawLog in turn reads the split and the display time back from it. Panel texts gather in one
// map, and each change of it rebuilds the whole status line.
constexpr int32_t kTwipsPerPixel = 15;

// The split windows close only with the main window.
class SplitSubWindow : public QMdiSubWindow {
protected:
    void closeEvent(QCloseEvent* event) override {
        if (event->spontaneous()) {
            event->ignore();
            return;
        }
        QMdiSubWindow::closeEvent(event);
    }
};

// Fractions of a second are cut, not rounded: 45296.7 gives 45296 and so 12:34:56. The item count
// is used only for the current break; the two leading spaces of the others keep the times in line
// with those behind "> ".
QString BreakText(float seconds, std::size_t items, bool current) {
    const int32_t whole = static_cast<int32_t>(seconds);
    const QString time = QString("%1:%2:%3")
                             .arg(whole / 3600, 2, 10, QChar('0'))
                             .arg(whole / 60 % 60, 2, 10, QChar('0'))
                             .arg(whole % 60, 2, 10, QChar('0'));
    return current ? QString("> %1  (current break, %2 items)").arg(time).arg(static_cast<qulonglong>(items))
                   : "  " + time;
}

} // namespace

cShellSplitWindow::cShellSplitWindow(QMdiArea& area, int16_t splitNumber) {
    m_window = new SplitSubWindow;
    // Closing only hides the window, so that a later Show can bring the same one back.
    m_window->setAttribute(Qt::WA_DeleteOnClose, false);
    m_body = new QWidget;
    auto* layout = new QVBoxLayout(m_body);
    m_name = new QLabel(QString("Split %1").arg(splitNumber));
    m_log = new QListWidget;
    m_status = new QLabel;
    m_status->setWordWrap(true);
    layout->addWidget(m_name);
    layout->addWidget(m_log, 1);
    layout->addWidget(m_status);
    m_window->setWidget(m_body);
    m_window->setWindowTitle(m_name->text());
    area.addSubWindow(m_window);
    m_window->hide();
    // The controller is made only on the next line; the lambda looks it up at each timeout, and
    // the timer does not run before EnableTimer starts it.
    QObject::connect(&m_timer, &QTimer::timeout, [this] { m_controller->Tick(); });
    m_controller = std::make_unique<SplitDisplayController>(*this);
}

cShellSplitWindow::~cShellSplitWindow() {
    // The order matters: a tick uses the controller, so the timer stops first, and the controller
    // goes while the window and labels it displays on still stand.
    m_timer.stop();
    m_controller->Unload();
    m_controller.reset();
    // The area is the sub-window's parent and, if destroyed first, has already deleted it.
    if (m_window != nullptr) {
        delete m_window.data();
    }
}

void cShellSplitWindow::SetSplit(cSplit* NewSplit) {
    m_controller->SetSplit(NewSplit);
}

void cShellSplitWindow::UpdateLogDisplay(bool JumpToCurrentBreak) {
    m_controller->UpdateLogDisplay(JumpToCurrentBreak);
}

// Takes twips and cuts each value to whole pixels: a width of 4800 gives 320, and 100 gives 6.
void cShellSplitWindow::Move(int32_t Left, int32_t Top, int32_t Width, int32_t Height) {
    if (m_window != nullptr) {
        m_window->setGeometry(Left / kTwipsPerPixel, Top / kTwipsPerPixel, Width / kTwipsPerPixel,
                              Height / kTwipsPerPixel);
    }
}

void cShellSplitWindow::Show() {
    if (m_window != nullptr) {
        m_window->show();
    }
}

void cShellSplitWindow::DisplayBreak(float NewBreakTime) {
    m_controller->DisplayBreakTime = NewBreakTime;
    // A negative time is stored without a redraw; from then on RedrawLog starts at the current
    // break.
    if (NewBreakTime >= 0) {
        RedrawLog(false);
    }
}

void cShellSplitWindow::SendCurrentDisplayInformation(int32_t Destination, bool ForceSend) {
    m_controller->Feeds().SendCurrentDisplayInformation(Destination, ForceSend);
}

void cShellSplitWindow::SetFocus() {
    if (m_window != nullptr) {
        m_window->setFocus();
    }
}

void cShellSplitWindow::ShowSplitName(const std::string& name) {
    m_name->setText(TextCodec::ToQString(name));
    if (m_window != nullptr) {
        m_window->setWindowTitle(m_name->text());
    }
}

void cShellSplitWindow::SetPanelText(const std::string& panel, const std::string& text) {
    m_panels[panel] = text;
    ShowPanels();
}

void cShellSplitWindow::SetPanelColour(const std::string&, int32_t) {}

void cShellSplitWindow::ShowImportProgress(bool visible) {
    // Hiding drops the import text from the status line. Showing adds none: the text comes with
    // the first SetImportProgress.
    if (!visible) {
        m_panels.erase("import");
    }
    ShowPanels();
}

void cShellSplitWindow::SetImportProgress(int16_t percent) {
    m_panels["import"] = "Importing log " + std::to_string(percent) + " %";
    ShowPanels();
}

void cShellSplitWindow::ShowLogParts(bool visible) {
    m_log->setVisible(visible);
}

void cShellSplitWindow::SetLogPlayerSplit(cSplit*) {}

void cShellSplitWindow::SetGroupPlayer(int16_t, const PlayerPtr&, bool) {}

void cShellSplitWindow::EnableTimer(bool enabled) {
    if (enabled) {
        m_timer.start(SplitDisplayController::TimerIntervalMs);
    } else {
        m_timer.stop();
    }
}

void cShellSplitWindow::RedrawLog(bool jumpToCurrentBreak) {
    m_log->clear();
    const cSplit* split = m_controller->Split();
    if (split == nullptr) {
        return;
    }
    const int16_t current = split->GetCurrentBreakIndex();
    // Break indexes start at 1. The list opens at the break of the display time when one is set
    // and no jump is asked for, otherwise at the current break; an index of 0 or less falls back
    // to 1.
    int16_t first = 1;
    if (!jumpToCurrentBreak && m_controller->DisplayBreakTime >= 0) {
        const int16_t shown = split->GetBreakIndexByTime(m_controller->DisplayBreakTime);
        first = shown > 0 ? shown : 1;
    } else if (current > 0) {
        first = current;
    }
    // A screenful of breaks from the first one shown.
    for (int16_t index = first; index < first + 40; ++index) {
        // A negative time marks the end of the breaks. With a first index of 12 the list runs to
        // 51 at most.
        const float time = split->GetBreakTime(index);
        if (time < 0) {
            break;
        }
        // Only the current break's items are counted; the 0 given for the others is never printed.
        const std::size_t items = index == current && split->CurrentBreak() != nullptr
                                      ? static_cast<std::size_t>(split->CurrentBreak()->Count())
                                      : 0;
        m_log->addItem(BreakText(time, items, index == current));
    }
}

void cShellSplitWindow::ShowPanels() {
    QStringList texts;
    for (const auto& [panel, text] : m_panels) {
        // Skipping empty texts keeps stray separators out of the line.
        if (!text.empty()) {
            texts << TextCodec::ToQString(text);
        }
    }
    m_status->setText(texts.join("  |  "));
}

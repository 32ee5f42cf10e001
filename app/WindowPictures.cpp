// Each step opens its window, waits until the window is up and painted, pictures it and
// closes it; the next step starts only when the one before has closed its window and
// returned, so that no step runs inside another's modal loop.
#include "app/WindowPictures.h"

#include "controls/LayoutCheck.h"

#include <QApplication>
#include <QMessageBox>
#include <QTabWidget>

#include <algorithm>

#include <cstdio>
#include <sstream>

namespace {

void Say(const std::string& text) {
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

// A poll every tenth of a second; a window that has not shown after ten seconds never will
// (the break editor's item in a build without it, a menu item a feature hides).
constexpr int kPollMs = 100;
// Ten minutes: longer than any break of a station that is pictured.
constexpr int kReadyGiveUpPolls = 6000;
constexpr int kGiveUpPolls = 100;
// Polls a window stays up before its picture, so that its first paint and layout are done.
constexpr int kSettlePolls = 3;

bool IsWindow(const QWidget* widget) {
    const Qt::WindowType type = widget->windowType();
    return widget->isVisible() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop;
}

// A tab's caption as part of a file name: "Audio/Hardware" gives "audio-hardware".
QString FileWord(const QString& caption) {
    QString word;
    for (const QChar c : caption.toLower()) {
        if (c.isLetterOrNumber()) {
            word += c;
        } else if (!word.isEmpty() && !word.endsWith('-')) {
            word += '-';
        }
    }
    while (word.endsWith('-')) {
        word.chop(1);
    }
    return word;
}

} // namespace

WindowPictures::WindowPictures(std::vector<Step> steps, const std::string& names, QString folder)
    : m_folder(std::move(folder)) {
    if (names == "all") {
        m_steps = std::move(steps);
    } else {
        std::stringstream list(names);
        std::string name;
        while (std::getline(list, name, ',')) {
            const auto found = std::find_if(steps.begin(), steps.end(),
                                            [&name](const Step& step) { return step.Name == name; });
            if (found != steps.end()) {
                m_steps.push_back(*found);
            } else if (!name.empty()) {
                m_unknown.push_back(name);
            }
        }
    }
    m_poll.setInterval(kPollMs);
    QObject::connect(&m_poll, &QTimer::timeout, [this] { Poll(); });
}

void WindowPictures::Start(std::function<void()> done) {
    m_done = std::move(done);
    m_next = 0;
    QTimer::singleShot(0, &m_poll, [this] { RunStep(); });
}

void WindowPictures::RunStep() {
    if (m_next >= m_steps.size()) {
        if (m_done) {
            m_done();
        }
        return;
    }
    const Step& step = m_steps[m_next];
    if (step.Ready && !step.Ready() && ++m_readyPolls < kReadyGiveUpPolls) {
        QTimer::singleShot(kPollMs, &m_poll, [this] { RunStep(); });
        return;
    }
    m_readyPolls = 0;
    m_before.clear();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (IsWindow(widget)) {
            m_before.insert(widget);
        }
    }
    m_window = nullptr;
    m_polls = 0;
    m_shownPolls = 0;
    m_stepDone = false;
    m_poll.start();
    m_opening = true;
    if (m_steps[m_next].Open) {
        m_steps[m_next].Open();
    }
    m_opening = false;
    if (m_stepDone) {
        ++m_next;
        QTimer::singleShot(0, &m_poll, [this] { RunStep(); });
    }
}

void WindowPictures::Poll() {
    const Step& step = m_steps[m_next];
    ++m_polls;
    if (m_window == nullptr && step.Find) {
        QWidget* found = step.Find();
        m_window = found != nullptr && found->isVisible() ? found : nullptr;
    } else if (m_window == nullptr) {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (!IsWindow(widget) || m_before.count(widget) > 0) {
                continue;
            }
            // A message box instead of the window (a break playing, a missing file) is
            // answered with its default and reported, so that the run goes on.
            if (auto* box = qobject_cast<QMessageBox*>(widget)) {
                Say(step.Name + ": a message showed instead: " + box->text().toStdString());
                box->close();
                continue;
            }
            m_window = widget;
            break;
        }
    }
    if (m_window != nullptr) {
        if (++m_shownPolls < kSettlePolls) {
            return;
        }
        QPointer<QWidget> window = m_window;
        Picture(*window);
        if (window != nullptr && step.Taken) {
            step.Taken(*window);
        }
        if (window != nullptr) {
            step.Close ? step.Close(*window) : static_cast<void>(window->close());
        }
        StepOver();
    } else if (m_polls >= kGiveUpPolls) {
        Say("No window opened for " + step.Name);
        StepOver();
    }
}

void WindowPictures::Picture(QWidget& window) {
    const QString stem = m_folder + '/' + QString::fromStdString(m_steps[m_next].Name);
    // A window with tabs is pictured on each of them, then left on the tab it opened on.
    auto* tabs = window.findChild<QTabWidget*>();
    m_reported.clear();
    if (tabs == nullptr || tabs->count() < 2) {
        Save(window, stem + ".png");
        Check(window, m_steps[m_next].Name);
        return;
    }
    const int opened = tabs->currentIndex();
    const QSize first = window.size();
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        QApplication::processEvents();
        const QString word = FileWord(tabs->tabText(i));
        Save(window, stem + '-' + word + ".png");
        const std::string picture = m_steps[m_next].Name + (word.isEmpty() ? "" : "-" + word.toStdString());
        Check(window, picture);
        // A window keeps its size from tab to tab: a dialog that jumps is no place to read in.
        if (window.size() != first) {
            Say("Does not fit in " + picture + ": the window is " + std::to_string(window.width()) + " x " +
                std::to_string(window.height()) + " here but " + std::to_string(first.width()) + " x " +
                std::to_string(first.height()) + " on its first tab");
        }
    }
    tabs->setCurrentIndex(opened);
}

void WindowPictures::Check(QWidget& window, const std::string& picture) {
    for (const LayoutCheck::Finding& finding : LayoutCheck().Inspect(window)) {
        const std::string text = finding.Describe();
        if (m_reported.insert(text).second) {
            Say("Does not fit in " + picture + " (\"" + window.windowTitle().toStdString() + "\"): " + text);
        }
    }
}

void WindowPictures::Save(QWidget& window, const QString& file) {
    if (window.grab().save(file, "PNG")) {
        Say("Picture of " + m_steps[m_next].Name + " (\"" + window.windowTitle().toStdString() +
            "\") saved to " + file.toStdString());
    } else {
        Say("The picture of " + m_steps[m_next].Name + " could not be saved to " + file.toStdString());
    }
}

void WindowPictures::StepOver() {
    m_poll.stop();
    m_stepDone = true;
    if (!m_opening) {
        ++m_next;
        QTimer::singleShot(0, &m_poll, [this] { RunStep(); });
    }
}

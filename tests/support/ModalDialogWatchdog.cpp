// Closes a modal dialog that a test left open and fails the test naming it.
#include "support/ModalDialogWatchdog.h"

#include "platform/MessageService.h"
#include "platform/TextCodec.h"
#include "support/WaitLimit.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace ModalDialogWatchdog {
namespace {

std::chrono::milliseconds g_bound{30000};

// The window's own class: most windows carry no Q_OBJECT, so Qt would name their base class.
std::string ClassName(const QWidget& window) {
    const char* mangled = typeid(window).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : mangled;
    std::free(demangled);
    return name;
}

std::string Describe(const QWidget& window) {
    std::string text = ClassName(window);
    if (!window.objectName().isEmpty()) {
        text += " \"" + window.objectName().toStdString() + "\"";
    }
    text += " titled \"" + window.windowTitle().toStdString() + "\"";
    return text;
}

// Each showing of a window gets its own number, so that a dialog closed and shown again is
// timed from its latest showing.
const char* const kShowingProperty = "modalDialogWatchdogShowing";

bool StillOpen(const QPointer<QWidget>& window, int showing) {
    return !window.isNull() && window->isVisible() && window->isModal() &&
           window->property(kShowingProperty).toInt() == showing;
}

void CloseIfStillOpen(const QPointer<QWidget>& window, int showing) {
    if (!StillOpen(window, showing)) {
        return;
    }
    const std::string& said = MessageService::LastShownText();
    ADD_FAILURE() << "The modal dialog " << Describe(*window) << " was still open after " << g_bound.count()
                  << " ms (of the test's time, scaled) and was closed; the last message shown: \""
                  << (said.empty() ? std::string("(none)") : TextCodec::ToUtf8(said)) << "\"";
    if (auto* dialog = qobject_cast<QDialog*>(window.data())) {
        dialog->reject();
    } else {
        window->close();
    }
}

class Watcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() && widget->isModal()) {
                const int showing = widget->property(kShowingProperty).toInt() + 1;
                widget->setProperty(kShowingProperty, showing);
                const QPointer<QWidget> window(widget);
                Watch(window, showing, std::make_shared<WaitLimit>(g_bound.count() / 1000.0), g_bound);
            }
        }
        return false;
    }

private:
    // The bound is the test's own time besides its waits for a processor (support/WaitLimit.h):
    // on a busy machine a dialog the test closes from a timer may stay open longer on the wall
    // clock; looked at again until the limit is over.
    void Watch(const QPointer<QWidget>& window, int showing, const std::shared_ptr<WaitLimit>& limit,
               std::chrono::milliseconds after) {
        QTimer::singleShot(after, this, [this, window, showing, limit] {
            if (!StillOpen(window, showing)) {
                return;
            }
            if (limit->Over()) {
                CloseIfStillOpen(window, showing);
            } else {
                Watch(window, showing, limit, std::chrono::milliseconds(50));
            }
        });
    }
};

} // namespace

void Install() {
    auto* watcher = new Watcher(qApp);
    qApp->installEventFilter(watcher);
}

std::chrono::milliseconds SetBound(std::chrono::milliseconds bound) {
    const std::chrono::milliseconds previous = g_bound;
    g_bound = bound;
    return previous;
}

} // namespace ModalDialogWatchdog

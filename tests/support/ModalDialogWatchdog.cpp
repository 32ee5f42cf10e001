// Closes a modal dialog that a test left open and fails the test naming it.
#include "support/ModalDialogWatchdog.h"

#include "platform/MessageService.h"
#include "platform/TextCodec.h"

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

void CloseIfStillOpen(const QPointer<QWidget>& window, int showing) {
    if (window.isNull() || !window->isVisible() || !window->isModal() ||
        window->property(kShowingProperty).toInt() != showing) {
        return;
    }
    const std::string& said = MessageService::LastShownText();
    ADD_FAILURE() << "The modal dialog " << Describe(*window) << " was still open after " << g_bound.count()
                  << " ms and was closed; the last message shown: \""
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
                QTimer::singleShot(g_bound, this, [window, showing] { CloseIfStillOpen(window, showing); });
            }
        }
        return false;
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

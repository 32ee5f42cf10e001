// Nested event loops and deleting Qt objects only from the outermost loop.
#include "platform/NestedEventLoops.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <utility>
#include <vector>

namespace NestedEventLoops {

namespace {

int g_depth = 0;
bool g_ending = false;
std::vector<QPointer<QObject>> g_retired;
bool g_sweepPending = false;

void Sweep();

void ScheduleSweep() {
    if (g_sweepPending || g_retired.empty() || QCoreApplication::instance() == nullptr) {
        return;
    }
    g_sweepPending = true;
    // A zero timer is dispatched by whichever loop runs next; the sweep itself checks that
    // it is the outermost one.
    QTimer::singleShot(0, QCoreApplication::instance(), [] { Sweep(); });
}

void DeleteRetired() {
    while (!g_retired.empty()) {
        std::vector<QPointer<QObject>> retired;
        retired.swap(g_retired);
        for (const QPointer<QObject>& object : retired) {
            delete object.data();
        }
    }
}

void Sweep() {
    g_sweepPending = false;
    if (g_depth > 0) {
        // The scope that ends last schedules the sweep again.
        return;
    }
    DeleteRetired();
}

// The application object goes with nothing of ours on the stack; what was let go after the
// last turn of its event loop goes with it.
void DeleteRetiredAtExit() {
    g_sweepPending = false;
    DeleteRetired();
}

} // namespace

Scope::Scope() {
    ++g_depth;
}

Scope::~Scope() {
    if (--g_depth == 0) {
        ScheduleSweep();
    }
}

int Depth() {
    return g_depth;
}

bool Inside() {
    // The program's own loop is the first one; a test that runs none has a dialog's loop first.
    return g_depth > 0 || QThread::currentThread()->loopLevel() > 1;
}

void EndAll() {
    g_ending = true;
    QCoreApplication::exit(0);
}

bool Ending() {
    return g_ending;
}

void ResetForTests() {
    g_ending = false;
}

void DeleteAtTopLevel(QObject* object) {
    if (object == nullptr) {
        return;
    }
    if (QCoreApplication::instance() == nullptr) {
        // No event loop will ever run, so nothing can be on the stack beneath a loop either.
        delete object;
        return;
    }
    static const bool atExit = [] {
        qAddPostRoutine(DeleteRetiredAtExit);
        return true;
    }();
    (void)atExit;
    g_retired.emplace_back(object);
    ScheduleSweep();
}

} // namespace NestedEventLoops

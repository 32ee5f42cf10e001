// Event loops that run inside a handler, and the one safe way to delete a Qt object there.
//
// Everything runs on one thread, so a handler that pumps events (a wait, a modal box) lets
// other handlers run beneath it: a peer's close, a timer, a click. Whatever such a handler
// deletes must not be an object a handler further down the stack is still running in (the
// socket whose readyRead called us, the component that raised the event). Qt's deleteLater
// does not promise that: a deferred delete posted inside a nested loop runs in that loop. So
// every nested loop in the program runs inside a Scope, and the Qt objects the program lets go
// while a handler may be on the stack go through DeleteAtTopLevel, which deletes them only
// from the outermost loop, when no handler of ours can be below.
//
// The nested loops of the program, and why each is safe where it stands:
// - DateTimeHelper::WaitSeconds: the split-group button highlight of a split-group play (which
//   may run inside a peer's line, so any link may close meanwhile), the players' release when
//   a split closes its players, the splash waits at start-up and shut-down. Safe because
//   retired sockets, serial ports, listeners and the socket components themselves are deleted
//   only at the top level, and every handler re-checks its connection after raising an event.
// - Process::WaitForEndRunningEvents: waiting for a helper program the user started from the
//   menus; nothing of a peer is on the stack there.
// - Modal message boxes (the program's message backend) and the About box: shown only for the
//   user's own actions and at start-up; remote input never raises a modal box (a box asked
//   for in a handler of outside input is a notice: MessageService::UnattendedScope).
// - The break menu of a split's log (and the break editor its item opens once the menu's loop
//   has ended) and the drag of a split-group player: user input, with no peer handler on the
//   stack. The split window that opened the menu redraws its log after it only while it
//   stands (its controller's Lifetime).
// - The modal dialogs the menus open (settings, split settings, split groups, the break
//   editor, the date picker, hardware settings, the support file): each lives on the frame of
//   the call that opened it, and what that call does after it reads the dialog's answer only;
//   a loop that ended without OK (a stop) confirms nothing.
// - The hardware manager's last event pass when its window unloads: it runs from the main
//   window's shut-down, after the links are closed.
//
// A stop (a signal, File > Exit, a log-out) may come in any of these loops. It releases nothing
// there: the code below the loop holds the windows and splits it came from and runs on once the
// loop ends. It closes the windows that stand (each as its Cancel or Escape), ends every loop
// (EndAll; no new one runs, and a box asked for meanwhile is answered as its Escape would) and
// the program shuts down when control is back at the top (cApplicationController).
#pragma once

class QObject;

namespace NestedEventLoops {

// Marks a nested event loop for as long as it lives.
class Scope {
public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

// How many nested loops are running now.
int Depth();

// A handler runs below an event loop other than the program's own: a nested loop marked by a
// Scope, or a dialog's or menu's own loop (an event loop opened inside the program's).
bool Inside();

// Ends every event loop now running, the program's own among them, and keeps a new one from
// running (QCoreApplication::exit): the program is stopping, and whatever stands below each
// loop runs on to its end without another turn of events. A wait that pumps events itself
// (Process::WaitForEndRunningEvents) ends as well.
void EndAll();
// True once EndAll was called (until the tests reset it).
bool Ending();
void ResetForTests();

// Deletes the object once control is back in the outermost event loop, and never inside a
// nested one. An object deleted meanwhile by its parent is skipped.
void DeleteAtTopLevel(QObject* object);

} // namespace NestedEventLoops

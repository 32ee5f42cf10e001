// A message box says its title and its paths whole: its text keeps each path on one line, and
// the box is wide enough for a window manager's title bar to show its title beside its buttons.
#pragma once

#include <QClipboard>
#include <QString>

class QMessageBox;

namespace MessageBoxFit {

// A word joiner (U+2060), which forbids a line break on either side and is not shown.
constexpr char16_t WordJoiner = 0x2060;
// The blank that does not break a line (U+00A0), shown as a blank.
constexpr char16_t NoBreakSpace = 0x00A0;

// The text with every path in it kept from being broken across lines: a word joiner between
// every two of its characters, where the line breaker would otherwise break it after a slash or
// a hyphen, and its blanks no-break spaces. A path is a quoted one that starts with '/' (blanks and all, to
// its closing quote on the same line, or where none closes it there (a report that names its file last),
// to the end of the line's last word that holds a '/'), or a run of characters without blanks that holds a
// '/'. An unquoted path with a blank in it is two runs to the reader as to this function.
QString KeepPathsWhole(const QString& text);
// The text as written, without what KeepPathsWhole added: what the reader reads.
QString AsWritten(const QString& kept);

// From the first call on, a text the program puts on the clipboard or the selection with the
// joiners KeepPathsWhole added is put back there as written: a box's own copy of its text, a
// selection copied with Ctrl+C or the context menu, or a selection made with the mouse would
// otherwise carry them, unseen, and a path pasted into a shell or a file manager would name no
// file. What another program put there is never read: reading it waits for that program. The
// boxes that keep paths whole call it.
void CopyAsWritten();
// The text on the clipboard or the selection where the program itself put it there; empty
// where another program holds it (asked nothing of that program).
QString OwnText(const QClipboard& clipboard, QClipboard::Mode mode);

// The width, in pixels, a title bar needs to show the title whole beside the window's icon and
// buttons, in a title font a little larger and bolder than the program's.
int TitleBarWidth(const QString& title);

// Keeps the box at least as wide as its title bar needs (never wider than its screen less a
// margin), and its text's paths whole, selectable and copied as written.
void Fit(QMessageBox& box);

} // namespace MessageBoxFit

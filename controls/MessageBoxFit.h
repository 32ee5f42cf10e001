// A message box says its title and its paths whole: its text keeps each path on one line, and
// the box is wide enough for a window manager's title bar to show its title beside its buttons.
#pragma once

#include <QString>

class QMessageBox;

namespace MessageBoxFit {

// A word joiner (U+2060), which forbids a line break on either side and is not shown.
constexpr char16_t WordJoiner = 0x2060;

// The text with every path in it (a run of characters without blanks that holds a '/') kept
// from being broken across lines: a word joiner on each side of its slashes, where the line
// breaker would otherwise break a path after "'/".
QString KeepPathsWhole(const QString& text);

// The width, in pixels, a title bar needs to show the title whole beside the window's icon and
// buttons, in a title font a little larger and bolder than the program's.
int TitleBarWidth(const QString& title);

// Keeps the box at least as wide as its title bar needs (never wider than its screen less a
// margin), and its text's paths whole.
void Fit(QMessageBox& box);

} // namespace MessageBoxFit

// The small pictures of the list editors' buttons (browse, add, remove, move up, move down)
// and of the print buttons (a printer with its page),
// drawn rather than shipped, so that they need no file and take the colour asked for.
#pragma once

#include <QColor>
#include <QIcon>

namespace ButtonGlyphs {

enum class Glyph { Browse, Add, Remove, Up, Down, Print };

QIcon Draw(Glyph glyph, const QColor& colour);

} // namespace ButtonGlyphs

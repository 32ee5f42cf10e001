// The small pictures of the list editors' buttons (browse, add, remove, move up, move down),
// drawn rather than shipped, so that they need no file and take the colour asked for.
#pragma once

#include <QColor>
#include <QIcon>

namespace ButtonGlyphs {

enum class Glyph { Browse, Add, Remove, Up, Down };

QIcon Draw(Glyph glyph, const QColor& colour);

} // namespace ButtonGlyphs

// The small things every dialog does to its fields: enabling a field with the right
// background, selecting a box's whole text when it gets the focus, and finding a list entry
// by the number it carries.
#pragma once

#include <cstdint>

class QComboBox;
class QLineEdit;
class QWidget;

namespace FormHelper {

// Enabled with the window's background, or disabled with the greyed button-face background,
// so that a field the user cannot change looks it.
void EnableField(QWidget* field, bool enabled);
void SelectAllText(QLineEdit* box);
// The index of the first entry whose item data equals the value; -1 when none does.
int32_t ComboIndexOfData(const QComboBox* list, int32_t value);

} // namespace FormHelper

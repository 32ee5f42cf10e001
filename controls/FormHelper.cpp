#include "controls/FormHelper.h"

#include "controls/ControlUnits.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPalette>
#include <QTimer>

namespace FormHelper {

void EnableField(QWidget* field, bool enabled) {
    if (field == nullptr) {
        return;
    }
    field->setEnabled(enabled);
    QPalette palette = field->palette();
    const int32_t colour = enabled ? ControlUnits::SystemWindow : ControlUnits::SystemButtonFace;
    palette.setColor(QPalette::Base, ControlUnits::ToQColor(colour));
    palette.setColor(QPalette::Disabled, QPalette::Base, ControlUnits::ToQColor(colour));
    field->setPalette(palette);
}

void SelectAllText(QLineEdit* box) {
    if (box == nullptr) {
        return;
    }
    box->selectAll();
    // A click that gave the focus would place the cursor after this and undo the selection;
    // selecting again once the click is handled keeps the whole text selected.
    QTimer::singleShot(0, box, [box] {
        if (box->hasFocus()) {
            box->selectAll();
        }
    });
}

int32_t ComboIndexOfData(const QComboBox* list, int32_t value) {
    if (list == nullptr) {
        return -1;
    }
    for (int index = 0; index < list->count(); ++index) {
        const QVariant data = list->itemData(index);
        if (data.isValid() && data.toInt() == value) {
            return index;
        }
    }
    return -1;
}

} // namespace FormHelper

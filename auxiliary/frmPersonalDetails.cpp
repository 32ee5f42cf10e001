/*
 * Asks for a name and an e-mail address in a two-field dialog filled with the caller's values. OK
 * and Cancel only set the dialog's result and the fields keep what was typed, so the caller checks
 * the result before reading the values back.
 */
#include "auxiliary/frmPersonalDetails.h"

#include "controls/ControlUnits.h"
#include "platform/TextCodec.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

frmPersonalDetails::frmPersonalDetails(const std::string& name, const std::string& eMail, uint32_t backColour,
                                       QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Personal Details"));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ControlUnits::ToQColor(static_cast<int32_t>(backColour)));
    setPalette(palette);
    auto* layout = new QFormLayout(this);
    txtName = new QLineEdit(TextCodec::ToQString(name), this);
    txtEMail = new QLineEdit(TextCodec::ToQString(eMail), this);
    layout->addRow(QStringLiteral("&Name:"), txtName);
    layout->addRow(QStringLiteral("&E-mail address:"), txtEMail);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

std::string frmPersonalDetails::Name() const {
    // Spaces around the text are dropped, so " Ann " gives "Ann" and a field of spaces gives an
    // empty string. The text is not checked in any other way.
    return TextCodec::FromQString(txtName->text().trimmed());
}

std::string frmPersonalDetails::EMail() const {
    return TextCodec::FromQString(txtEMail->text().trimmed());
}

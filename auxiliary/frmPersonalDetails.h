// The personal-details dialog of the support file: the name and e-mail address the maker's
// support staff answer to.
#pragma once

#include <QDialog>

#include <string>

class QLineEdit;

class frmPersonalDetails : public QDialog {
public:
    frmPersonalDetails(const std::string& name, const std::string& eMail, uint32_t backColour,
                       QWidget* parent = nullptr);

    std::string Name() const;
    std::string EMail() const;

    QLineEdit* txtName = nullptr;
    QLineEdit* txtEMail = nullptr;
};

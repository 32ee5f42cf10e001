#include "auxiliary/cAuxiliaryServices.h"

#include "auxiliary/SupportFileGenerator.h"
#include "auxiliary/frmPersonalDetails.h"
#include "auxiliary/frmSupportFile.h"
#include "platform/TextCodec.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>

std::string cAuxiliaryServices::BrowseForCart(const std::string& InitialHDRef, bool ShowModal) {
    (void)InitialHDRef;
    (void)ShowModal;
    return "";
}

void cAuxiliaryServices::ShowSupportFile() {
    QWidget* owner = QApplication::activeWindow();
    SupportFileGenerator generator;
    generator.EditDetails = [owner](SupportFileGenerator::PersonalDetails& details, uint32_t backColour) {
        frmPersonalDetails dialog(details.Name, details.EMail, backColour, owner);
        if (dialog.exec() != QDialog::Accepted) {
            return false;
        }
        details.Name = dialog.Name();
        details.EMail = dialog.EMail();
        return true;
    };
    generator.AskSaveFileName = [owner](const std::string& suggestedName) {
        const QString chosen =
            QFileDialog::getSaveFileName(owner, QStringLiteral("Save Support File"),
                                         QDir::home().filePath(TextCodec::ToQString(suggestedName)),
                                         QStringLiteral("Support files (*.zip)"));
        return TextCodec::FromQString(chosen);
    };
    frmSupportFile window(generator, owner);
    window.exec();
}

bool cAuxiliaryServices::SaveSupportFilePicture(const std::string& file) const {
    SupportFileGenerator generator;
    frmSupportFile window(generator, QApplication::activeWindow());
    window.show();
    return window.grab().save(QString::fromStdString(file), "PNG");
}

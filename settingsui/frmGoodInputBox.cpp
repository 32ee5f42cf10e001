// The input box and its one entry point.
#include "settingsui/frmGoodInputBox.h"

#include "platform/TextCodec.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

frmGoodInputBox::frmGoodInputBox(QWidget* owner) : QDialog(owner) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_prompt = new QLabel;
    m_prompt->setObjectName("lblCaption");
    m_prompt->setMinimumWidth(300);
    layout->addWidget(m_prompt);
    m_text = new QLineEdit;
    m_text->setObjectName("Text1");
    QFont font("Arial");
    font.setPointSizeF(9.75);
    m_text->setFont(font);
    layout->addWidget(m_text);
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton("Cancel");
    auto* ok = new QPushButton("OK");
    cancel->setObjectName("cmdCancel");
    ok->setObjectName("cmdOk");
    cancel->setAutoDefault(false);
    ok->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addStretch();
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &frmGoodInputBox::cmdOk_Click);
    connect(cancel, &QPushButton::clicked, this, &frmGoodInputBox::reject);
}

void frmGoodInputBox::Prepare(const std::string& prompt, const std::string& title,
                              const std::string& defaultText, int32_t maxLength,
                              const std::string& passwordChar) {
    setWindowTitle(TextCodec::ToQString(title).trimmed());
    m_prompt->setText(TextCodec::ToQString(prompt).trimmed());
    // A QLineEdit cuts its text to its maximum length, so the default goes in first and the
    // limit then keeps typing within it: a longer default stays whole until it is shortened.
    m_text->setMaxLength(32767);
    m_text->setText(TextCodec::ToQString(defaultText));
    m_text->setMaxLength(maxLength > 0 ? std::max(maxLength, static_cast<int32_t>(m_text->text().size()))
                                       : 32767);
    if (maxLength > 0) {
        const int32_t limit = maxLength;
        connect(m_text, &QLineEdit::textChanged, this, [this, limit] {
            m_text->setMaxLength(std::max(limit, static_cast<int32_t>(m_text->text().size())));
        });
    }
    if (!passwordChar.empty()) {
        m_text->setEchoMode(QLineEdit::Password);
        const QString mask = TextCodec::ToQString(passwordChar.substr(0, 1));
        m_text->setStyleSheet(
            QString("lineedit-password-character: %1").arg(mask.isEmpty() ? 42 : mask[0].unicode()));
    }
    m_text->selectAll();
    m_text->setFocus();
}

void frmGoodInputBox::cmdOk_Click() {
    m_answer = TextCodec::FromQString(m_text->text());
    m_cancelled = false;
    accept();
}

void frmGoodInputBox::reject() {
    m_cancelled = true;
    m_answer.clear();
    QDialog::reject();
}

namespace modGoodInputBox {

bool GoodInputBox(const std::string& Prompt, const std::string& Title, const std::string& DefaultText,
                  int32_t MaxLength, std::string& Result, QWidget* OwnerForm,
                  const std::string& PasswordChar) {
    frmGoodInputBox box(OwnerForm);
    box.Prepare(Prompt, Title, DefaultText, MaxLength, PasswordChar);
    box.exec();
    Result = box.Cancelled() ? std::string() : box.Answer();
    return box.Cancelled();
}

} // namespace modGoodInputBox

// The input box: a prompt, one line of text, OK and Cancel, above every other window. The
// settings dialogs ask it for text only, so it has the text field alone.
#pragma once

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;

class frmGoodInputBox : public QDialog {
public:
    explicit frmGoodInputBox(QWidget* owner = nullptr);

    // Caption and prompt trimmed; the default text shown whole even beyond maxLength, which
    // limits only what is typed (0: no limit); a password character masks what is typed.
    void Prepare(const std::string& prompt, const std::string& title, const std::string& defaultText,
                 int32_t maxLength, const std::string& passwordChar);
    // True until OK confirms it: Cancel, Escape and the close box all leave it cancelled.
    bool Cancelled() const { return m_cancelled; }
    // What OK took: the text as typed, untrimmed; empty after Cancel.
    const std::string& Answer() const { return m_answer; }

    QLabel* Prompt() const { return m_prompt; }
    QLineEdit* Text() const { return m_text; }
    void cmdOk_Click();
    void reject() override;

private:
    QLabel* m_prompt = nullptr;
    QLineEdit* m_text = nullptr;
    bool m_cancelled = true;
    std::string m_answer;
};

namespace modGoodInputBox {

// Asks for a line of text in a new input box, modally over the owner (none: over every window).
// True when the user cancelled, with result emptied; else False with result as typed.
bool GoodInputBox(const std::string& Prompt, const std::string& Title, const std::string& DefaultText,
                  int32_t MaxLength, std::string& Result, QWidget* OwnerForm = nullptr,
                  const std::string& PasswordChar = "");

} // namespace modGoodInputBox

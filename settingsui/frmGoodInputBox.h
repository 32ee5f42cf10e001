// The input box: a prompt, one input control, OK and Cancel, above every other window. It asks
// for a line of text, or for a choice from an editable combo box, a drop-down list (plain or
// sorted), a list of check boxes or a plain list whose chosen entry is answered by its number.
#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QComboBox;
class QIcon;
class QLabel;
class QLineEdit;
class QListWidget;
class QWidget;

class frmGoodInputBox : public QDialog {
public:
    // The mode is the first of these flags that is set, in this order; with none set the box
    // asks for text. Whoever shows the box in another mode sets its flag and fills and shows
    // its control (ShowChoices does all three).
    bool ReturnCombo = false;
    bool ReturnList = false;
    bool ReturnSortedList = false;
    bool ReturnMultiList = false;
    bool ReturnMultiListNonSel = false;
    // Marks text mode; decides nothing.
    bool ReturnText = true;

    enum class Mode { Text, Combo, List, SortedList, MultiList, MultiListNonSel };

    explicit frmGoodInputBox(QWidget* owner = nullptr);

    // Caption and prompt trimmed; the default text shown whole even beyond maxLength, which
    // limits only what is typed (0: no limit); a password character masks what is typed.
    void Prepare(const std::string& prompt, const std::string& title, const std::string& defaultText,
                 int32_t maxLength, const std::string& passwordChar);
    // Puts the box in the mode: sets its flag, fills its control with the entries (the sorted
    // list sorts them by text), shows it and hides the text field. Text mode shows the field.
    void ShowChoices(Mode mode, const std::vector<std::string>& entries);
    // The mode the flags decide.
    Mode CurrentMode() const;
    // The background colour as a colour value (&HBBGGRR; system colours allowed).
    void SetBackColour(int32_t colour);

    // True until OK confirms it: Cancel, Escape and the close box all leave it cancelled.
    bool Cancelled() const { return m_cancelled; }
    // What OK took, as the mode gives it: the text as typed (untrimmed), the combo box's text,
    // the chosen entry's text, the ticked entries' numbers ("1,3,4") or the chosen entry's
    // number; empty after Cancel.
    const std::string& Answer() const { return m_answer; }

    QLabel* Prompt() const { return m_prompt; }
    QLineEdit* Text() const { return m_text; }
    QComboBox* comboCombo() const { return m_combo; }
    QComboBox* comboList() const { return m_list; }
    QComboBox* comboSortedList() const { return m_sortedList; }
    QListWidget* listMulti() const { return m_multi; }
    QListWidget* listMultiNonSel() const { return m_numbered; }
    void cmdOk_Click();
    void reject() override;

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The mode's control, the text field in text mode.
    QWidget* ModeControl() const;

    QLabel* m_prompt = nullptr;
    QLineEdit* m_text = nullptr;
    QComboBox* m_combo = nullptr;
    QComboBox* m_list = nullptr;
    QComboBox* m_sortedList = nullptr;
    QListWidget* m_multi = nullptr;
    QListWidget* m_numbered = nullptr;
    int32_t m_maxLength = 0;
    bool m_cancelled = true;
    std::string m_answer;
};

namespace modGoodInputBox {

// Asks for a line of text in a new input box owned by the owner (none: over every window).
// Modal shows it modally; else it is shown modeless and the call waits, running the pending
// events, until it has gone. The icon is FormIcon, else the owner's, else the box's own; the
// owner is shown again afterwards. True when the user cancelled, with result emptied; else
// False with result as typed.
bool GoodInputBox(const std::string& Prompt, const std::string& Title, const std::string& DefaultText,
                  int32_t MaxLength, std::string& Result, QWidget* OwnerForm = nullptr,
                  const std::string& PasswordChar = "", bool Modal = true,
                  int32_t BackColour = static_cast<int32_t>(0x8000000F), // the system button face
                  const QIcon* FormIcon = nullptr);

} // namespace modGoodInputBox

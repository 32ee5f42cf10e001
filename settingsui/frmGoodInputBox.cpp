// The input box and its one entry point.
#include "settingsui/frmGoodInputBox.h"

#include "controls/ControlUnits.h"
#include "platform/MessageService.h"
#include "platform/NestedEventLoops.h"
#include "platform/TextCodec.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// What a QLineEdit takes without a limit of its own.
constexpr int32_t kNoLimit = 32767;

} // namespace

// Asks the user for one value through a dialog that shows a text field, one of three combo boxes
// or one of two lists. GoodInputBox builds the box, prepares it, waits for it modally or in a loop
// of its own, and then reads the outcome. The constructor creates the controls once; ShowChoices
// sets the mode flags, fills that mode's control and hides the others, and cmdOk_Click reads the
// same control back. Prepare ends by switching to text mode, so ShowChoices for another mode must
// come after it.
frmGoodInputBox::frmGoodInputBox(QWidget* owner) : QDialog(owner) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    // The fixed-size constraint ties the dialog to its size hint, so it resizes itself when
    // ShowChoices swaps the visible control.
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
    // The other modes' controls stand in the same place; the hidden ones take no room, so the
    // buttons always sit below the one shown.
    m_combo = new QComboBox;
    m_combo->setObjectName("comboCombo");
    m_combo->setEditable(true);
    m_list = new QComboBox;
    m_list->setObjectName("comboList");
    m_sortedList = new QComboBox;
    m_sortedList->setObjectName("comboSortedList");
    m_multi = new QListWidget;
    m_multi->setObjectName("listMulti");
    m_numbered = new QListWidget;
    m_numbered->setObjectName("listMultiNonSel");
    m_numbered->setSelectionMode(QAbstractItemView::SingleSelection);
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_combo, m_list, m_sortedList, m_multi, m_numbered}) {
        control->hide();
        layout->addWidget(control);
    }
    m_text->installEventFilter(this);
    m_combo->installEventFilter(this);
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton("Cancel");
    auto* ok = new QPushButton("OK");
    cancel->setObjectName("cmdCancel");
    ok->setObjectName("cmdOk");
    // A push button in a dialog is otherwise auto-default and would take Enter while it has the
    // focus; this way Enter stays with OK.
    cancel->setAutoDefault(false);
    ok->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addStretch();
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &frmGoodInputBox::cmdOk_Click);
    connect(cancel, &QPushButton::clicked, this, &frmGoodInputBox::reject);
    // A double click goes through the OK handler, so its check for a selected row and its
    // numbering apply here as well.
    connect(m_numbered, &QListWidget::itemDoubleClicked, this, &frmGoodInputBox::cmdOk_Click);
}

void frmGoodInputBox::Prepare(const std::string& prompt, const std::string& title,
                              const std::string& defaultText, int32_t maxLength,
                              const std::string& passwordChar) {
    setWindowTitle(TextCodec::ToQString(title).trimmed());
    m_prompt->setText(TextCodec::ToQString(prompt).trimmed());
    // A QLineEdit cuts its text to its maximum length, so the default goes in first and the
    // limit then keeps typing within it: a longer default stays whole until it is shortened.
    m_text->setMaxLength(kNoLimit);
    m_text->setText(TextCodec::ToQString(defaultText));
    // Zero and negative lengths both mean no limit.
    m_maxLength = std::max(maxLength, 0);
    // With a limit of 5 and a default of 8 characters the maximum starts at 8.
    m_text->setMaxLength(m_maxLength > 0 ? std::max(m_maxLength, static_cast<int32_t>(m_text->text().size()))
                                         : kNoLimit);
    if (m_maxLength > 0) {
        // The maximum follows the text down but not below the limit: with a limit of 5, cutting 8
        // characters to 7 makes it 7, and cutting to 3 makes it 5. The connection lasts as long as
        // the box, so Prepare is a call to make once.
        connect(m_text, &QLineEdit::textChanged, this, [this] {
            m_text->setMaxLength(std::max(m_maxLength, static_cast<int32_t>(m_text->text().size())));
        });
    }
    if (!passwordChar.empty()) {
        m_text->setEchoMode(QLineEdit::Password);
        // Only the first byte is used as the mask. The style property wants a character code, and
        // 42, the asterisk, steps in when that byte decodes to nothing.
        const QString mask = TextCodec::ToQString(passwordChar.substr(0, 1));
        m_text->setStyleSheet(
            QString("lineedit-password-character: %1").arg(mask.isEmpty() ? 42 : mask[0].unicode()));
    }
    ShowChoices(Mode::Text, {});
    m_text->selectAll();
}

void frmGoodInputBox::ShowChoices(Mode mode, const std::vector<std::string>& entries) {
    // All six flags are compared with the same mode, so exactly one ends up true, which
    // CurrentMode relies on.
    ReturnCombo = mode == Mode::Combo;
    ReturnList = mode == Mode::List;
    ReturnSortedList = mode == Mode::SortedList;
    ReturnMultiList = mode == Mode::MultiList;
    ReturnMultiListNonSel = mode == Mode::MultiListNonSel;
    ReturnText = mode == Mode::Text;
    QStringList texts;
    for (const std::string& entry : entries) {
        texts << TextCodec::ToQString(entry);
    }
    switch (mode) {
    case Mode::Text:
        break;
    case Mode::Combo:
        m_combo->clear();
        m_combo->addItems(texts);
        break;
    case Mode::List:
        m_list->clear();
        m_list->addItems(texts);
        break;
    // The sort is stable, so entries differing only in case keep their given order: b, A, a
    // becomes A, a, b. The answer is the entry's text, not its position, so the new order does not
    // affect it.
    case Mode::SortedList:
        // Sorted by text regardless of letter case, as the list a user scans reads.
        std::stable_sort(texts.begin(), texts.end(), [](const QString& a, const QString& b) {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        });
        m_sortedList->clear();
        m_sortedList->addItems(texts);
        break;
    case Mode::MultiList:
        m_multi->clear();
        for (const QString& text : texts) {
            // Giving the list as parent both inserts the item and hands it over, so it is neither
            // added nor deleted here.
            auto* item = new QListWidgetItem(text, m_multi);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // An item shows its check box only once a check state has been set, so this line is
            // needed even though nothing is ticked.
            item->setCheckState(Qt::Unchecked);
        }
        break;
    case Mode::MultiListNonSel:
        m_numbered->clear();
        m_numbered->addItems(texts);
        break;
    }
    // ModeControl reads the flags, so they must be set by this point.
    QWidget* shown = ModeControl();
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_text, m_combo, m_list, m_sortedList, m_multi, m_numbered}) {
        control->setVisible(control == shown);
    }
    shown->setFocus();
}

// Text is the fallback when no flag is set.
frmGoodInputBox::Mode frmGoodInputBox::CurrentMode() const {
    if (ReturnCombo) {
        return Mode::Combo;
    }
    if (ReturnList) {
        return Mode::List;
    }
    if (ReturnSortedList) {
        return Mode::SortedList;
    }
    if (ReturnMultiList) {
        return Mode::MultiList;
    }
    if (ReturnMultiListNonSel) {
        return Mode::MultiListNonSel;
    }
    return Mode::Text;
}

QWidget* frmGoodInputBox::ModeControl() const {
    switch (CurrentMode()) {
    case Mode::Combo:
        return m_combo;
    case Mode::List:
        return m_list;
    case Mode::SortedList:
        return m_sortedList;
    case Mode::MultiList:
        return m_multi;
    case Mode::MultiListNonSel:
        return m_numbered;
    case Mode::Text:
        break;
    }
    return m_text;
}

void frmGoodInputBox::SetBackColour(int32_t colour) {
    // Only the window role of a palette copy changes, so the fields keep their own background.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ControlUnits::ToQColor(colour));
    setPalette(palette);
    setAutoFillBackground(true);
}

void frmGoodInputBox::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange) {
        // A busy pointer a caller left up would otherwise stay over the box it waits on.
        while (QApplication::overrideCursor() != nullptr) {
            // Override cursors are stacked and one call removes only the top one, hence the loop.
            // A later restore by the caller finds the stack empty, which Qt ignores.
            QApplication::restoreOverrideCursor();
        }
        // The event also comes when the box loses activation, and the focus should move only when
        // it gains it.
        if (isActiveWindow()) {
            QWidget* control = ModeControl();
            if (control->isVisible()) {
                control->setFocus();
            }
        }
    }
    QDialog::changeEvent(event);
}

bool frmGoodInputBox::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        // After the click that gave the focus has placed the cursor, so typing replaces all.
        if (watched == m_text) {
            // A zero timer fires once control is back in the event loop, and with the field as its
            // context it is dropped if the field is destroyed first.
            QTimer::singleShot(0, m_text, &QLineEdit::selectAll);
        } else if (watched == m_combo && m_combo->lineEdit() != nullptr) {
            QTimer::singleShot(0, m_combo->lineEdit(), &QLineEdit::selectAll);
        }
    }
    // The focus event is only observed and still reaches the control, which needs it to show its
    // cursor.
    return QDialog::eventFilter(watched, event);
}

void frmGoodInputBox::cmdOk_Click() {
    std::string answer;
    switch (CurrentMode()) {
    case Mode::Text:
        answer = TextCodec::FromQString(m_text->text());
        break;
    case Mode::Combo:
        answer = TextCodec::FromQString(m_combo->currentText());
        break;
    case Mode::List:
        answer = TextCodec::FromQString(m_list->currentText());
        break;
    case Mode::SortedList:
        answer = TextCodec::FromQString(m_sortedList->currentText());
        break;
    case Mode::MultiList:
        for (int i = 0; i < m_multi->count(); ++i) {
            if (m_multi->item(i)->checkState() == Qt::Checked) {
                // Positions count from 1: ticking the first and third entries gives "1,3". With
                // nothing ticked the answer is empty, yet it still counts as OK.
                answer += (answer.empty() ? "" : ",") + std::to_string(i + 1);
            }
        }
        break;
    case Mode::MultiListNonSel: {
        const int chosen = m_numbered->currentRow();
        // A list can have a current row that is not selected, so both are checked. Returning here
        // keeps the box open with no answer stored.
        if (chosen < 0 || m_numbered->currentItem() == nullptr || !m_numbered->currentItem()->isSelected()) {
            MessageService::Show("You must select an item before clicking 'OK'", MessageService::Buttons::OK,
                                 MessageService::Icon::Exclamation);
            return;
        }
        answer = std::to_string(chosen + 1);
        break;
    }
    }
    // The outcome is stored before accept(), which hides the box and so ends the wait in
    // GoodInputBox.
    m_answer = answer;
    m_cancelled = false;
    accept();
}

// Cancel, Escape and the window's close button all end here, so each of them clears the answer.
void frmGoodInputBox::reject() {
    m_cancelled = true;
    m_answer.clear();
    QDialog::reject();
}

namespace modGoodInputBox {

// Returns true for a cancel, not for an answer. Result is overwritten either way and emptied on a
// cancel, so only the return value tells a cancel from an empty answer.
bool GoodInputBox(const std::string& Prompt, const std::string& Title, const std::string& DefaultText,
                  int32_t MaxLength, std::string& Result, QWidget* OwnerForm, const std::string& PasswordChar,
                  bool Modal, int32_t BackColour, const QIcon* FormIcon) {
    // The owner may go while the box waits (the modeless way runs every pending event).
    const QPointer<QWidget> owner(OwnerForm);
    bool cancelled = true;
    {
        // The inner block destroys the box before the owner is shown again.
        frmGoodInputBox box(OwnerForm);
        if (FormIcon != nullptr && !FormIcon->isNull()) {
            box.setWindowIcon(*FormIcon);
        } else if (OwnerForm != nullptr) {
            box.setWindowIcon(OwnerForm->windowIcon());
        }
        box.SetBackColour(BackColour);
        box.Prepare(Prompt, Title, DefaultText, MaxLength, PasswordChar);
        if (Modal) {
            box.exec();
        } else {
            box.show();
            // A nested loop as much as a modal one: a stop releases nothing below it, closes the
            // box, and one opened once the program is stopping is left at once.
            const NestedEventLoops::Scope nested;
            // Both accept() and reject() hide the box, so visibility is the sign that it is done.
            // Waiting for events lets the loop sleep between them.
            while (box.isVisible() && !NestedEventLoops::Ending()) {
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            }
        }
        cancelled = box.Cancelled();
        Result = cancelled ? std::string() : box.Answer();
    }
    // The guarded pointer turns null if the owner was destroyed during the wait, where the plain
    // OwnerForm would dangle.
    if (owner != nullptr) {
        owner->show();
    }
    return cancelled;
}

} // namespace modGoodInputBox

// Message boxes, notices, choosers and input boxes as Qt dialogs.
#include "app/cQtMessageBackend.h"

#include "controls/MessageBoxFit.h"
#include "platform/NestedEventLoops.h"
#include "platform/TextCodec.h"

#include <QInputDialog>
#include <QMessageBox>

namespace {

using MessageService::Answer;
using MessageService::Buttons;
using MessageService::Icon;

// The property of a notice's box that holds its cause.
constexpr char kCauseProperty[] = "noticeCause";

QMessageBox::StandardButtons ButtonsOf(Buttons buttons) {
    switch (buttons) {
    case Buttons::OKCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case Buttons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case Buttons::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    case Buttons::AbortRetryIgnore:
        return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case Buttons::OK:
        break;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon IconOf(Icon icon) {
    switch (icon) {
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Exclamation:
        return QMessageBox::Warning;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::Stop:
        return QMessageBox::Critical;
    case Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

int32_t AnswerOf(int button) {
    switch (button) {
    case QMessageBox::Cancel:
        return Answer::Cancel;
    case QMessageBox::Abort:
        return Answer::Abort;
    case QMessageBox::Retry:
        return Answer::Retry;
    case QMessageBox::Ignore:
        return Answer::Ignore;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Ok;
    }
}

// The box's button for one of the answer codes; NoButton for 0 or an unknown code.
QMessageBox::StandardButton ButtonOf(int32_t answer) {
    switch (answer) {
    case Answer::Ok:
        return QMessageBox::Ok;
    case Answer::Cancel:
        return QMessageBox::Cancel;
    case Answer::Abort:
        return QMessageBox::Abort;
    case Answer::Retry:
        return QMessageBox::Retry;
    case Answer::Ignore:
        return QMessageBox::Ignore;
    case Answer::Yes:
        return QMessageBox::Yes;
    case Answer::No:
        return QMessageBox::No;
    default:
        return QMessageBox::NoButton;
    }
}

} // namespace

int32_t cQtMessageBackend::Show(const MessageService::Message& message) {
    QMessageBox box(IconOf(message.IconKind), TextCodec::ToQString(message.Title),
                    TextCodec::ToQString(message.Text), ButtonsOf(message.ButtonSet));
    if (const QMessageBox::StandardButton button = ButtonOf(message.DefaultButton);
        button != QMessageBox::NoButton) {
        box.setDefaultButton(button);
    }
    MessageBoxFit::Fit(box);
    const NestedEventLoops::Scope nested;
    return AnswerOf(box.exec());
}

cQtMessageBackend::~cQtMessageBackend() {
    for (const QPointer<QMessageBox>& box : m_notices) {
        delete box.data();
    }
}

void cQtMessageBackend::ShowNotice(const MessageService::Message& message) {
    std::erase_if(m_notices, [](const QPointer<QMessageBox>& box) { return box.isNull(); });
    // The summary of the notices beyond the bound grows in its own box, where the operator
    // already looks, rather than in a new one on top.
    const QString causeText = TextCodec::ToQString(message.Cause);
    for (const QPointer<QMessageBox>& standing : m_notices) {
        if (standing->isVisible() && standing->property(kCauseProperty).toString() == causeText) {
            standing->setIcon(IconOf(message.IconKind));
            standing->setWindowTitle(TextCodec::ToQString(message.Title));
            // The grown summary keeps its paths whole as a new box does (its width was fitted
            // when it opened: fitting again would stack a row for every notice it takes in).
            standing->setText(MessageBoxFit::KeepPathsWhole(TextCodec::ToQString(message.Text)));
            return;
        }
    }
    auto* box = new QMessageBox(IconOf(message.IconKind), TextCodec::ToQString(message.Title),
                                TextCodec::ToQString(message.Text), QMessageBox::Ok);
    box->setWindowModality(Qt::NonModal);
    // The operator may be typing elsewhere (a cart number, a break's time): the notice must not
    // take the keys, nor an Enter meant for another window close it unread.
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    box->setProperty(kCauseProperty, causeText);
    const std::string cause = message.Cause;
    QObject::connect(box, &QMessageBox::finished, box, [box, cause] {
        MessageService::NoticeClosed(cause);
        // Its own button's handler is on the stack, maybe inside a nested loop.
        NestedEventLoops::DeleteAtTopLevel(box);
    });
    m_notices.emplace_back(box);
    MessageBoxFit::Fit(*box);
    box->show();
}

int32_t cQtMessageBackend::Choose(const MessageService::Choice& choice) {
    QStringList items;
    for (const std::string& item : choice.Items) {
        items << TextCodec::ToQString(item);
    }
    bool ok = false;
    const QString chosen =
        QInputDialog::getItem(nullptr, TextCodec::ToQString(choice.Title),
                              TextCodec::ToQString(choice.Prompt), items, choice.Suggested, false, &ok);
    return ok ? static_cast<int32_t>(items.indexOf(chosen)) : -1;
}

bool cQtMessageBackend::Input(const std::string& title, const std::string& prompt, std::string& text) {
    bool ok = false;
    const QString typed =
        QInputDialog::getText(nullptr, TextCodec::ToQString(title), TextCodec::ToQString(prompt),
                              QLineEdit::Normal, TextCodec::ToQString(text), &ok);
    if (ok) {
        text = TextCodec::FromQString(typed);
    }
    return ok;
}

// Message boxes, notices, choosers and input boxes as Qt dialogs.
#include "app/cQtMessageBackend.h"

#include "controls/MessageBoxFit.h"
#include "controls/NoticeBox.h"
#include "controls/NoticePlacement.h"
#include "platform/NestedEventLoops.h"
#include "platform/TextCodec.h"

#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QScreen>

#include <set>

namespace {

using MessageService::Answer;
using MessageService::Buttons;
using MessageService::Icon;

// The properties of a notice's box that hold its cause and its place in the cascade.
constexpr char kCauseProperty[] = "noticeCause";
constexpr char kPlaceProperty[] = "noticePlace";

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
    for (const QPointer<NoticeBox>& box : m_notices) {
        delete box.data();
    }
}

void cQtMessageBackend::SetMainWindow(QWidget* window) {
    m_mainWindow = window;
    if (window == nullptr) {
        return;
    }
    for (const QPointer<NoticeBox>& box : m_notices) {
        if (box.isNull() || box->parentWidget() == window) {
            continue;
        }
        // Given a parent, a window is hidden until shown again, where it stood.
        const bool shown = box->isVisible();
        box->setParent(window, box->windowFlags());
        PlaceNotice(*box);
        if (shown) {
            box->show();
        }
    }
}

void cQtMessageBackend::PlaceNotice(NoticeBox& box) {
    const QScreen* screen = box.screen() != nullptr ? box.screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    box.move(NoticePlacement::Place(screen->availableGeometry(), box.size(),
                                    box.property(kPlaceProperty).toInt()));
}

void cQtMessageBackend::ShowNotice(const MessageService::Message& message) {
    std::erase_if(m_notices,
                  [](const QPointer<NoticeBox>& box) { return box.isNull() || !box->isVisible(); });
    // The summary of the notices beyond the bound grows in its own box, where the operator
    // already looks, rather than in a new one on top.
    const QString causeText = TextCodec::ToQString(message.Cause);
    std::set<int> taken;
    for (const QPointer<NoticeBox>& standing : m_notices) {
        if (standing->property(kCauseProperty).toString() == causeText) {
            standing->SetIcon(IconOf(message.IconKind));
            standing->setWindowTitle(TextCodec::ToQString(message.Title));
            standing->SetText(TextCodec::ToQString(message.Text));
            // Grown, it may need to stand higher to stay whole on the screen.
            PlaceNotice(*standing);
            return;
        }
        taken.insert(standing->property(kPlaceProperty).toInt());
    }
    auto* box = new NoticeBox(IconOf(message.IconKind), TextCodec::ToQString(message.Title),
                              TextCodec::ToQString(message.Text), m_mainWindow.data());
    box->setWindowModality(Qt::NonModal);
    // The operator may be typing elsewhere (a cart number, a break's time): the notice must not
    // take the keys, nor an Enter meant for another window close it unread.
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    box->setProperty(kCauseProperty, causeText);
    // Each new notice opens in the first free place of the cascade, down and to the right of
    // the ones before it, so that the operator sees how many stand.
    int place = 0;
    while (taken.count(place) != 0) {
        ++place;
    }
    box->setProperty(kPlaceProperty, place);
    const std::string cause = message.Cause;
    QObject::connect(box, &QDialog::finished, box, [box, cause] {
        MessageService::NoticeClosed(cause);
        // Its own button's handler is on the stack, maybe inside a nested loop.
        NestedEventLoops::DeleteAtTopLevel(box);
    });
    m_notices.emplace_back(box);
    PlaceNotice(*box);
    box->show();
}

void cQtMessageBackend::CloseNotice(const std::string& cause) {
    const QString causeText = TextCodec::ToQString(cause);
    for (const QPointer<NoticeBox>& box : m_notices) {
        if (!box.isNull() && box->isVisible() && box->property(kCauseProperty).toString() == causeText) {
            // As its OK button closes it: it goes at the top level, its place free for the next.
            box->accept();
        }
    }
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

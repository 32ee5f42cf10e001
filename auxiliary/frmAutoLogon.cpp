/*
 * Lets the user switch automatic logon on or off for one account, editing the settings held by an
 * AutoLogonStore. The constructor builds the controls and calls Load last, which copies the stored
 * values into them. Changes to the tick and the user name stay in the window until cmdOk_Click
 * writes them together, while the reminder tick is saved the moment it is clicked.
 */
#include "auxiliary/frmAutoLogon.h"

#include "controls/ControlUnits.h"
#include "controls/FormHelper.h"
#include "controls/uHoverButton.h"
#include "foundation/twGeneral.h"
#include "platform/TextCodec.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

frmAutoLogon::frmAutoLogon(AutoLogonStore store, QWidget* owner) : QDialog(owner), m_store(std::move(store)) {
    setWindowTitle(QStringLiteral("Windows Automatic Logon"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint & ~Qt::WindowMinMaxButtonsHint);
    setFont(ControlUnits::MakeFont("Tahoma", 8));
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);

    auto* intro = new QLabel(
        QStringLiteral(
            "This computer does not log an account on by itself when it starts. To have the display "
            "manager log on the account that runs Lumora Network at every start, tick Automatically "
            "Logon and enter the account's user name below."),
        this);
    intro->setWordWrap(true);
    intro->setAlignment(Qt::AlignCenter);

    m_automatic = new QCheckBox(QStringLiteral("Automatically Logon"), this);
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    auto* fields = new QFormLayout(frame);
    m_username = new QLineEdit(frame);
    m_username->installEventFilter(this);
    fields->addRow(QStringLiteral("&Username:"), m_username);
    // The display managers log the account on without a password and know no domain, so
    // the window asks for neither; it says so where those boxes would be.
    m_note = new QLabel(QStringLiteral("The display manager logs this account on without its password, so no "
                                       "password or domain is needed here."),
                        frame);
    m_note->setWordWrap(true);
    fields->addRow(m_note);

    m_showAgain = new QCheckBox(QStringLiteral("Don't show this window again "), this);
    m_ok = new uHoverButton(this);
    m_ok->SetCaption("OK");
    // Sizes are given in twips, 1440 to an inch: at 96 dpi, 1095 by 375 twips make 73 by 25
    // pixels.
    m_ok->setMinimumSize(ControlUnits::TwipsToPixels(1095, logicalDpiX()),
                         ControlUnits::TwipsToPixels(375, logicalDpiY()));

    auto* bottom = new QHBoxLayout();
    bottom->addWidget(m_showAgain);
    bottom->addStretch(1);
    bottom->addWidget(m_ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(m_automatic);
    layout->addWidget(frame);
    layout->addLayout(bottom);

    // setChecked does not emit clicked, so Load has to call ApplyTick itself, and loading the
    // reminder tick writes nothing back to the store.
    connect(m_automatic, &QCheckBox::clicked, this, [this] { ApplyTick(); });
    connect(m_showAgain, &QCheckBox::clicked, this, [](bool ticked) {
        // The reminder flag is kept at once, whatever happens to the window afterwards.
        if (!AutoLogonStore::SetNoReminder(ticked)) {
            twGeneral::ReportProblem("saving the reminder setting", "the machine store could not be written",
                                     false);
        }
    });
    connect(m_ok, &QAbstractButton::clicked, this, [this] { cmdOk_Click(); });

    resize(ControlUnits::TwipsToPixels(4845, logicalDpiX()),
           ControlUnits::TwipsToPixels(3195, logicalDpiY()));
    // The size set above is only a minimum: where the layout asks for more, as with larger fonts,
    // the window is fixed at that instead.
    setFixedSize(sizeHint().expandedTo(size()));
    Load();
}

void frmAutoLogon::Load() {
    m_automatic->setChecked(m_store.Enabled());
    ApplyTick();
    m_username->setText(TextCodec::ToQString(m_store.UserName()));
    m_showAgain->setChecked(AutoLogonStore::NoReminder() == 1);
}

void frmAutoLogon::ApplyTick() {
    FormHelper::EnableField(m_username, m_automatic->isChecked());
}

void frmAutoLogon::cmdOk_Click() {
    const std::string user = TextCodec::FromQString(m_username->text().trimmed());
    std::string error;
    // A failed write leaves the window open with the entries intact, so the user can correct them
    // or try again. The user name is passed on even when the tick is off.
    if (!m_store.Write(m_automatic->isChecked(), user, error)) {
        twGeneral::ReportProblem("setting up automatic logon", error, false);
        return;
    }
    accept();
}

// Selects the whole user name when the field gains focus, so that typing replaces it. The event is
// passed on and not consumed, because the line edit still has to handle the focus itself.
bool frmAutoLogon::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_username && event->type() == QEvent::FocusIn) {
        FormHelper::SelectAllText(m_username);
    }
    return QDialog::eventFilter(watched, event);
}

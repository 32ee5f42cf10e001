/*
 * Shows the state of a support-file controller in a dialog and passes the user's input back to it.
 * Input signals call the controller, which reports through its Changed hook, and Refresh then
 * copies the controller's state onto the widgets. The m_refreshing flag keeps values written by
 * the code from returning as user input. The hooks must be set before Form_Load, and the reason
 * and dates are copied from the state once after it. Escape, reject and the close box all meet in
 * closeEvent, where the controller may refuse.
 */
#include "auxiliary/frmSupportFile.h"

#include "controls/ControlUnits.h"
#include "controls/uHoverButton.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/IMainWindowServices.h"
#include "foundation/twGeneral.h"
#include "platform/GeneralHelper.h"
#include "platform/TextCodec.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Day 0 of the platform's date count; both conversions below must use the same one.
const QDate kDayZero(1899, 12, 30);

QLabel* BorderedLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setFont(ControlUnits::MakeFont("Courier New", 8));
    return label;
}

} // namespace

// Counts whole days from day zero, so 1 January 1900 gives 2.
PlatformDate frmSupportFile::ToPlatformDate(const QDate& date) {
    return static_cast<PlatformDate>(kDayZero.daysTo(date));
}

// The fraction, which is the time of day, is dropped: 45000.75 becomes day 45000, 15 March 2023.
QDate frmSupportFile::FromPlatformDate(PlatformDate date) {
    return kDayZero.addDays(static_cast<qint64>(std::floor(date)));
}

frmSupportFile::frmSupportFile(ISupportFileGenerator& generator, QWidget* parent)
    : QDialog(parent), m_controller(generator) {
    setWindowTitle(QString::fromLatin1(cSupportFileController::kCaption));
    setObjectName(QStringLiteral("frmSupportFile"));
    // Replaces the whole set of window flags, so each title bar part that is wanted has to be
    // named here.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    auto* layout = new QVBoxLayout(this);
    auto* idRow = new QHBoxLayout;
    lblSupportIDDesc = new QLabel(QStringLiteral("Support &ID:"), this);
    lblSupportIDPrefix = BorderedLabel(QStringLiteral("[TWL"), this);
    txtSupportID = new QLineEdit(this);
    txtSupportID->setMaxLength(8);
    txtSupportID->setFont(ControlUnits::MakeFont("Courier New", 8));
    // Room for ten digits in a fixed-pitch font, though only eight can be typed; the other two
    // leave space for the field's frame and margins.
    txtSupportID->setFixedWidth(txtSupportID->fontMetrics().horizontalAdvance(QString(10, QLatin1Char('0'))));
    // eventFilter selects the text on entry and screens the typed characters.
    txtSupportID->installEventFilter(this);
    lblSupportIDDesc->setBuddy(txtSupportID);
    Label1 = BorderedLabel(QStringLiteral("]"), this);
    idRow->addWidget(lblSupportIDDesc);
    idRow->addWidget(lblSupportIDPrefix);
    idRow->addWidget(txtSupportID);
    idRow->addWidget(Label1);
    idRow->addStretch();
    layout->addLayout(idRow);

    fraReason = new QGroupBox(QStringLiteral("&Reason for sending Support File:"), this);
    auto* reasonLayout = new QVBoxLayout(fraReason);
    txtReason = new QPlainTextEdit(fraReason);
    txtReason->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtReason->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves on to the next field instead of putting a tab character into the reason.
    txtReason->setTabChangesFocus(true);
    txtReason->installEventFilter(this);
    reasonLayout->addWidget(txtReason);
    layout->addWidget(fraReason);

    fraInformation = new QGroupBox(QStringLiteral("Information to include:"), this);
    auto* information = new QGridLayout(fraInformation);
    chkAppLogFiles = new QCheckBox(QStringLiteral("Send Ad Log, Rec. Files and App Logs:"), fraInformation);
    lblAdLogsStartDateDesc = new QLabel(QStringLiteral("Start Date:"), fraInformation);
    dtpAdLogsStartDate = new QDateEdit(fraInformation);
    dtpAdLogsStartDate->setCalendarPopup(true);
    lblAdLogsEndDateDesc = new QLabel(QStringLiteral("End Date:"), fraInformation);
    dtpAdLogsEndDate = new QDateEdit(fraInformation);
    dtpAdLogsEndDate->setCalendarPopup(true);
    // Air between the date and the box's edge and button.
    for (QDateEdit* box : {dtpAdLogsStartDate, dtpAdLogsEndDate}) {
        box->setToolTip(QString::fromLatin1(cSupportFileController::kMostDaysText));
        box->setMinimumWidth(box->sizeHint().width() + 8);
    }
    information->addWidget(chkAppLogFiles, 0, 0, 1, 4);
    information->addWidget(lblAdLogsStartDateDesc, 1, 0);
    information->addWidget(dtpAdLogsStartDate, 1, 1);
    information->addWidget(lblAdLogsEndDateDesc, 1, 2);
    information->addWidget(dtpAdLogsEndDate, 1, 3);
    layout->addWidget(fraInformation);

    pnlStatus = new QFrame(this);
    pnlStatus->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* status = new QHBoxLayout(pnlStatus);
    lblStatus = new QLabel(QStringLiteral("Preparing..."), pnlStatus);
    prgProgress = new QProgressBar(pnlStatus);
    // Refresh limits the progress to this same range.
    prgProgress->setRange(0, 100);
    cmdStop = new uHoverButton(pnlStatus);
    cmdStop->setToolTip(QStringLiteral("Stop"));
    cmdStop->setFixedSize(24, 24);
    status->addWidget(lblStatus);
    status->addWidget(prgProgress, 1);
    status->addWidget(cmdStop);
    // Stays hidden until the controller's state asks for it in Refresh.
    pnlStatus->hide();
    layout->addWidget(pnlStatus);

    auto* buttons = new QHBoxLayout;
    cmdEditPerson = new QPushButton(QStringLiteral("Edit Personal Details"), this);
    cmdMakeFile = new QPushButton(QStringLiteral("Make File"), this);
    // Enter makes the file, except while the reason has the focus; eventFilter switches this off
    // and on.
    cmdMakeFile->setDefault(true);
    buttons->addWidget(cmdEditPerson);
    buttons->addStretch();
    buttons->addWidget(cmdMakeFile);
    layout->addLayout(buttons);

    // Without main window services the dialog keeps the palette it was given.
    if (MainWindowServices != nullptr) {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, ControlUnits::ToQColor(MainWindowServices->RendererBackColour(
                                               IMainWindowServices::Renderer::Default)));
        setPalette(palette);
        setAutoFillBackground(true);
    }

    m_controller.Changed = [this] { Refresh(); };
    // Lets waiting events, such as a click on Stop, be handled while the controller is in the
    // middle of its work. Any slot of this dialog can therefore run inside that call.
    m_controller.ProcessEvents = [] { QApplication::processEvents(); };
    m_controller.Hourglass = [](bool on) {
        if (on) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
        } else {
            // Switching off empties the whole cursor stack, so repeated switching on needs no
            // matching number of calls.
            while (QApplication::overrideCursor() != nullptr) {
                QApplication::restoreOverrideCursor();
            }
        }
    };
    m_controller.ButtonFaceColour =
        static_cast<uint32_t>(ControlUnits::FromQColor(QApplication::palette().color(QPalette::Button)));

    // textEdited comes from the user's typing only, so this needs no m_refreshing test. The
    // reason's textChanged below also fires for setPlainText and does need it.
    connect(txtSupportID, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_controller.SetSupportID(TextCodec::FromQString(text)); });
    connect(txtReason, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_refreshing) {
            m_controller.SetReason(TextCodec::FromQString(txtReason->toPlainText()));
        }
    });
    // clicked is not sent by setChecked, so Refresh can set the tick without calling the
    // controller again.
    connect(chkAppLogFiles, &QCheckBox::clicked, this,
            [this](bool ticked) { m_controller.chkAppLogFiles_Click(ticked); });
    connect(dtpAdLogsStartDate, &QDateEdit::dateChanged, this, [this] { DatesChanged(); });
    connect(dtpAdLogsEndDate, &QDateEdit::dateChanged, this, [this] { DatesChanged(); });
    connect(cmdMakeFile, &QPushButton::clicked, this, [this] { m_controller.cmdMakeFile_Click(); });
    connect(cmdEditPerson, &QPushButton::clicked, this, [this] { m_controller.cmdEditPerson_Click(); });
    connect(cmdStop, &QAbstractButton::clicked, this, [this] { m_controller.cmdStop_Click(); });

    // Fills the state that the lines below copy into the fields, so it has to run first and with
    // every hook set.
    m_controller.Form_Load();
    // Without the flag, setting the start date would at once send it to the controller together
    // with the end picker's old date. Refresh does not write the reason or the dates, so they are
    // filled here.
    m_refreshing = true;
    txtReason->setPlainText(TextCodec::ToQString(m_controller.Current().Reason));
    dtpAdLogsStartDate->setDate(FromPlatformDate(m_controller.Current().StartDate));
    dtpAdLogsEndDate->setDate(FromPlatformDate(m_controller.Current().EndDate));
    m_refreshing = false;
    Refresh();
}

// Both dates go together whichever picker changed, so the controller can judge them as a pair.
// dateChanged also fires for setDate, hence the test.
void frmSupportFile::DatesChanged() {
    if (!m_refreshing) {
        m_controller.SetDates(ToPlatformDate(dtpAdLogsStartDate->date()),
                              ToPlatformDate(dtpAdLogsEndDate->date()));
    }
}

// Copies the controller's state onto the widgets, with m_refreshing held on from the first write
// to the last. It changes nothing in the controller.
void frmSupportFile::Refresh() {
    const cSupportFileController::State& state = m_controller.Current();
    m_refreshing = true;
    chkAppLogFiles->setChecked(state.AppLogFiles);
    chkAppLogFiles->setEnabled(state.AppLogFilesEnabled);
    for (QWidget* date :
         {static_cast<QWidget*>(dtpAdLogsStartDate), static_cast<QWidget*>(dtpAdLogsEndDate),
          static_cast<QWidget*>(lblAdLogsStartDateDesc), static_cast<QWidget*>(lblAdLogsEndDateDesc)}) {
        // The pickers and their labels also sit inside fraInformation, which follows FieldsEnabled
        // below. A disabled parent disables its children, so the dates can be used only when both
        // flags are on.
        date->setEnabled(state.DatesEnabled);
    }
    txtSupportID->setEnabled(state.FieldsEnabled);
    txtReason->setEnabled(state.FieldsEnabled);
    fraReason->setEnabled(state.FieldsEnabled);
    fraInformation->setEnabled(state.FieldsEnabled);
    cmdMakeFile->setEnabled(state.MakeEnabled);
    cmdEditPerson->setEnabled(state.EditPersonEnabled);
    pnlStatus->setVisible(state.StatusVisible);
    if (state.StatusVisible) {
        pnlStatus->raise();
    }
    lblStatus->setText(TextCodec::ToQString(state.StatusText));
    // A progress bar ignores a value outside its range and would keep the old one, so the value is
    // limited first: 130 shows as 100, and 49.5 rounds to 50.
    prgProgress->setValue(static_cast<int>(std::lround(std::clamp(state.Progress, 0.0f, 100.0f))));
    cmdStop->setEnabled(state.StopEnabled);
    // Follows the enabling above because a disabled field cannot take the focus. Any other request
    // leaves the focus where it is.
    if (state.FocusRequest == cSupportFileController::Focus::Reason) {
        txtReason->setFocus();
    } else if (state.FocusRequest == cSupportFileController::Focus::SupportID) {
        txtSupportID->setFocus();
    }
    m_refreshing = false;
}

bool frmSupportFile::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtReason && event->type() == QEvent::FocusIn) {
        // Enter starts a new line in the reason rather than making the file.
        cmdMakeFile->setDefault(false);
        cmdMakeFile->setAutoDefault(false);
        // While the placeholder is still in the reason, in upper or lower case, the whole text is
        // selected so that typing replaces it.
        if (twGeneral::FindNoCase(TextCodec::FromQString(txtReason->toPlainText()),
                                  cSupportFileController::kReasonPlaceholder) != std::string::npos) {
            txtReason->selectAll();
        }
    } else if (watched == txtReason && event->type() == QEvent::FocusOut) {
        cmdMakeFile->setDefault(true);
    } else if (watched == txtSupportID && event->type() == QEvent::FocusIn) {
        // Queued, because the mouse click that brings the focus places the cursor afterwards and
        // would undo a selection made right now.
        QMetaObject::invokeMethod(txtSupportID, &QLineEdit::selectAll, Qt::QueuedConnection);
    } else if (watched == txtSupportID && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Only printable characters are put to the numeric filter, and a 0 from it swallows the
        // key. Backspace arrives as 8 and Delete as 127, so both pass on to the field, as do keys
        // without text.
        if (text.size() == 1 && text.at(0).unicode() >= 32 && text.at(0).unicode() != 127 &&
            GeneralHelper::NumericKeyFilter(text.at(0).unicode(), 1) == 0) {
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Escape is caught here and closes through closeEvent; other keys, such as Enter for the default
// button, are left to the dialog.
void frmSupportFile::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Sends the dialog's own way of cancelling through closeEvent, so the controller is asked there
// too.
void frmSupportFile::reject() {
    close();
}

// The base closeEvent is not called, since it would call reject, which here only asks for another
// close. done hides the dialog, sets the Rejected result and ends a running exec.
void frmSupportFile::closeEvent(QCloseEvent* event) {
    // False for an ordinary close while the program is running.
    const bool sessionEnding = QApplication::closingDown();
    if (!m_controller.QueryUnload(sessionEnding)) {
        event->ignore();
        return;
    }
    event->accept();
    QDialog::done(QDialog::Rejected);
}

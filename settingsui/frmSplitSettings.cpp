// The split settings dialog on screen, bound to its form.
#include "settingsui/frmSplitSettings.h"

#include "audio/AudioSettings.h"
#include "platform/DateTimeHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/MessageService.h"
#include "platform/TextCodec.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Builds a three-tab dialog and moves values between its widgets and m_form, which works out the
// captions, the sample name and the outcome of the checks. The constructor makes and registers the
// widgets once, and Load then fills them from a split. Edits travel back through Gather, which has
// to run before m_form is read for the sample name, for CurrentForm or for OK. While Load fills
// the fields, m_showing holds off the change handlers. OK validates, then calls Store if one is
// set, then closes; Cancel, Escape and the close box go through reject.
QString ToQString(const std::string& text) {
    return TextCodec::ToQString(text);
}

std::string ToStdString(const QString& text) {
    return TextCodec::FromQString(text);
}

} // namespace

frmSplitSettings::frmSplitSettings(QWidget* parent) : QDialog(parent) {
    // This call replaces the whole set of window flags, so the title bar and the close button have
    // to be named along with Qt::Dialog.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    // The chooser is a replaceable member, and Browse calls whatever it holds at that moment. A
    // cancelled folder dialog returns an empty text, which Browse takes as no choice.
    ChooseFolder = [this](const std::string& title, const std::string& start) {
        return ToStdString(QFileDialog::getExistingDirectory(this, ToQString(title), ToQString(start)));
    };
    auto* layout = new QVBoxLayout(this);
    // The fixed size follows the layout's size hint, so the dialog shrinks when Load hides the log
    // groups and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_tabs = new QTabWidget(this);
    Name(m_tabs, "tbsSettings");
    layout->addWidget(m_tabs);

    // Pages and most widgets are made without a parent. They get one, and with it an owner, when
    // their layout is set on a page or the page is added to the tabs.
    auto* general = new QWidget;
    auto* generalLayout = new QVBoxLayout(general);
    auto* names = new QGroupBox("General Settings");
    auto* namesLayout = new QGridLayout(names);
    m_name = Edit("txtSplitName");
    m_chain = Edit("txtLogTXChainCode");
    namesLayout->addWidget(new QLabel("Split Name:"), 0, 0);
    namesLayout->addWidget(m_name, 0, 1, 1, 2);
    namesLayout->addWidget(new QLabel("Transmitter Code:"), 1, 0);
    namesLayout->addWidget(m_chain, 1, 1);
    namesLayout->addWidget(new QLabel("(Usually left blank)"), 1, 2);
    generalLayout->addWidget(names);

    m_locations = new QGroupBox("File Locations");
    Name(m_locations, "fraLogFileLocations");
    auto* locations = new QGridLayout(m_locations);
    m_source = Edit("txtSourceDirectory");
    m_destination = Edit("txtDestinationDirectory");
    auto* browseSource = new QPushButton("...");
    auto* browseDest = new QPushButton("...");
    Name(browseSource, "cmdBrowseSource");
    Name(browseDest, "cmdBrowseDest");
    for (QPushButton* button : {browseSource, browseDest}) {
        // Buttons in a dialog are auto-default unless told otherwise; a browse button with the
        // focus would then take Enter away from OK.
        button->setAutoDefault(false);
    }
    connect(browseSource, &QPushButton::clicked, this,
            [this] { Browse(m_source, "Select Directory to copy Log files from"); });
    connect(browseDest, &QPushButton::clicked, this,
            [this] { Browse(m_destination, "Select Directory to copy Log files to"); });
    auto* sourceLabel = new QLabel("Directory to check for new &incoming log files from:");
    // The "&" in the label gives Alt+I, which needs a buddy to have a field to move the focus to.
    sourceLabel->setBuddy(m_source);
    locations->addWidget(sourceLabel, 0, 0, 1, 2);
    locations->addWidget(m_source, 1, 0);
    locations->addWidget(browseSource, 1, 1);
    locations->addWidget(new QLabel("Directory to copy log files into and work from:"), 2, 0, 1, 2);
    locations->addWidget(m_destination, 3, 0);
    locations->addWidget(browseDest, 3, 1);
    generalLayout->addWidget(m_locations);

    m_logFile = new QGroupBox("Log file");
    Name(m_logFile, "fraLogFile");
    auto* logFile = new QGridLayout(m_logFile);
    m_prefix = Edit("txtPrefix");
    m_suffix = Edit("txtSuffix");
    m_format = Edit("txtFormat");
    m_extension = Edit("txtFileExtension");
    m_recExtension = Edit("txtReconcileFileExtension");
    m_sample = new QLabel;
    m_sample->setFrameShape(QFrame::Box);
    Name(m_sample, "lblSampleFilename");
    logFile->addWidget(new QLabel("Prefix:"), 0, 0);
    logFile->addWidget(m_prefix, 0, 1);
    logFile->addWidget(new QLabel("Suffix:"), 0, 2);
    logFile->addWidget(m_suffix, 0, 3);
    logFile->addWidget(new QLabel("Date format :"), 1, 0);
    logFile->addWidget(m_format, 1, 1);
    logFile->addWidget(new QLabel("File Extension :"), 1, 2);
    logFile->addWidget(m_extension, 1, 3);
    logFile->addWidget(new QLabel("Reconcile Extension:"), 2, 2);
    logFile->addWidget(m_recExtension, 2, 3);
    logFile->addWidget(new QLabel("Sample Filename:"), 3, 0);
    logFile->addWidget(m_sample, 3, 1, 1, 3);
    // These four edits refresh the sample on each change. The reconcile extension is not among
    // them, so typing there leaves the sample as it stands.
    for (QLineEdit* edit : {m_prefix, m_suffix, m_format, m_extension}) {
        connect(edit, &QLineEdit::textChanged, this, [this] { UpdateSampleFilename(); });
    }
    generalLayout->addWidget(m_logFile);

    m_cartNumbers = new QGroupBox("Cart Numbers in the Log Files");
    Name(m_cartNumbers, "fraLogCartNumbers");
    auto* cartNumbers = new QHBoxLayout(m_cartNumbers);
    m_offset = new QCheckBox("Add or subtract an amount the cart number:");
    Name(m_offset, "chkHDRefOffset");
    // The limit of 8 characters holds for typed and pasted text and also cuts what setText puts in
    // from code.
    m_offsetText = Edit("txtHDOffset", 8);
    cartNumbers->addWidget(m_offset);
    cartNumbers->addWidget(m_offsetText);
    generalLayout->addWidget(m_cartNumbers);
    m_tabs->addTab(general, "General");

    auto* audio = new QWidget;
    auto* audioLayout = new QVBoxLayout(audio);
    auto* audioFrame = new QGroupBox("Audio Settings");
    auto* audioFrameLayout = new QVBoxLayout(audioFrame);
    m_players = new QLabel;
    m_players->setFrameShape(QFrame::Box);
    m_players->setWordWrap(true);
    Name(m_players, "lblPlayers");
    auto* advanced = new QPushButton("Advanced Audio Settings");
    advanced->setAutoDefault(false);
    Name(advanced, "cmdAdvAudioSettings");
    connect(advanced, &QPushButton::clicked, this, &frmSplitSettings::AdvancedAudioSettings);
    audioFrameLayout->addWidget(m_players);
    audioFrameLayout->addWidget(advanced);
    audioLayout->addWidget(audioFrame);
    audioLayout->addStretch();
    m_tabs->addTab(audio, "Audio Settings");

    auto* kvt = new QWidget;
    auto* kvtLayout = new QVBoxLayout(kvt);
    m_useKVT = new QCheckBox("Send Currently Playing information to KVT / Brindle");
    Name(m_useKVT, "chkUseKVT");
    m_kvtDetails = new QGroupBox;
    Name(m_kvtDetails, "fraKVTDetails");
    auto* details = new QGridLayout(m_kvtDetails);
    m_kvtServer = Edit("txtKVTServer");
    m_kvtPort = new QComboBox;
    Name(m_kvtPort, "comboKVTPort");
    // Entries go in by ascending index, so the combo's current index is the KVTPortIndex that Load
    // and Gather exchange.
    for (int32_t i = 0; i < SplitSettingsForm::NumberKVTPorts; ++i) {
        m_kvtPort->addItem(ToQString(SplitSettingsForm::KVTPortEntry(i)));
    }
    details->addWidget(new QLabel("Computer/TCP-IP Address:"), 0, 0);
    details->addWidget(m_kvtServer, 0, 1);
    details->addWidget(new QLabel("Connect using:"), 1, 0);
    details->addWidget(m_kvtPort, 1, 1);
    kvtLayout->addWidget(m_useKVT);
    kvtLayout->addWidget(m_kvtDetails);
    kvtLayout->addStretch();
    m_tabs->addTab(kvt, "KVT Settings");

    // toggled fires only when the state changes, by a click or by setChecked, so a box set to the
    // state it already has calls nothing.
    for (QCheckBox* box : {m_offset, m_useKVT}) {
        connect(box, &QCheckBox::toggled, this, [this] { ApplyRules(); });
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton("OK");
    auto* cancel = new QPushButton("Cancel");
    Name(ok, "cmdOK");
    Name(cancel, "cmdCancel");
    // As the default button, OK is pressed by Enter from within a line edit.
    ok->setDefault(true);
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &frmSplitSettings::cmdOK_Click);
    connect(cancel, &QPushButton::clicked, this, &frmSplitSettings::reject);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}

// Registers the widget under its object name for Field to find. Names must be unique, as a second
// use would replace the first entry; the map does not own the widgets.
void frmSplitSettings::Name(QWidget* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    m_fields[name] = widget;
}

// Gives null for a name that was never registered, so callers have to test the result or know the
// name.
QWidget* frmSplitSettings::Field(const std::string& name) const {
    const auto found = m_fields.find(name);
    return found != m_fields.end() ? found->second : nullptr;
}

// Makes a registered line edit whose events pass through eventFilter. A maxLength of 0 leaves Qt's
// own limit in place. The edit has no parent until a layout takes it.
QLineEdit* frmSplitSettings::Edit(const char* name, int maxLength) {
    auto* edit = new QLineEdit;
    Name(edit, name);
    if (maxLength > 0) {
        edit->setMaxLength(maxLength);
    }
    edit->installEventFilter(this);
    return edit;
}

// Shows a split afresh and can be called again for another one. The audio pointer is only
// borrowed: it must stay valid while the dialog can use it, until the next Load replaces it.
void frmSplitSettings::Load(const cSplit& split, AudioSettings* audio) {
    // Must be raised before the first setText. Otherwise the change of m_extension would run
    // UpdateSampleFilename, whose Gather would copy the old texts of the fields not yet filled
    // over m_form, and the lines below would show those instead of the split's values.
    m_showing = true;
    m_audio = audio;
    Cancelled = false;
    m_form.Load(split);
    const SplitSettingsForm& f = m_form;
    setWindowTitle(ToQString(SplitSettingsForm::Caption(f.SplitNumber)));
    // Hiding these groups does not empty them: their fields are still filled below and still read
    // by Gather.
    for (QWidget* frame : std::initializer_list<QWidget*>{m_locations, m_logFile, m_cartNumbers}) {
        frame->setVisible(f.LogFeatureOn);
    }
    m_players->setText(ToQString(SplitSettingsForm::PlayerList(m_audio)));
    m_name->setText(ToQString(f.SplitName));
    m_chain->setText(ToQString(f.TXChainCode));
    m_extension->setText(ToQString(f.FileExtension));
    m_recExtension->setText(ToQString(f.ReconcileExtension));
    m_format->setText(ToQString(f.Format));
    m_prefix->setText(ToQString(f.Prefix));
    m_suffix->setText(ToQString(f.Suffix));
    m_source->setText(ToQString(f.SourceDirectory));
    m_destination->setText(ToQString(f.DestinationDirectory));
    m_offset->setChecked(f.HDOffset);
    m_offsetText->setText(ToQString(f.HDOffsetText));
    m_useKVT->setChecked(f.UseKVT);
    m_kvtServer->setText(ToQString(f.KVTServer));
    m_kvtPort->setCurrentIndex(f.KVTPortIndex);
    m_tabs->setCurrentIndex(SplitSettingsForm::TabGeneral);
    // Lowered before the two calls below, since both return at once while it is up. They make up
    // for the change signals ignored during the fill.
    m_showing = false;
    UpdateSampleFilename();
    ApplyRules();
}

// Copies the widgets into m_form as they stand, with no trimming and no checks. Form values
// without a widget, such as SplitNumber and LogFeatureOn, are not touched here.
void frmSplitSettings::Gather() {
    SplitSettingsForm& f = m_form;
    f.SplitName = ToStdString(m_name->text());
    f.TXChainCode = ToStdString(m_chain->text());
    f.SourceDirectory = ToStdString(m_source->text());
    f.DestinationDirectory = ToStdString(m_destination->text());
    f.Prefix = ToStdString(m_prefix->text());
    f.Suffix = ToStdString(m_suffix->text());
    f.Format = ToStdString(m_format->text());
    f.FileExtension = ToStdString(m_extension->text());
    f.ReconcileExtension = ToStdString(m_recExtension->text());
    f.HDOffset = m_offset->isChecked();
    f.HDOffsetText = ToStdString(m_offsetText->text());
    f.UseKVT = m_useKVT->isChecked();
    f.KVTServer = ToStdString(m_kvtServer->text());
    f.KVTPortIndex = m_kvtPort->currentIndex();
}

// The reference is to the dialog's own form, so its contents change with the next Gather or Load.
const SplitSettingsForm& frmSplitSettings::CurrentForm() {
    Gather();
    return m_form;
}

// Greys the fields that depend on a check box. A greyed field keeps its text, and Gather still
// reads it.
void frmSplitSettings::ApplyRules() {
    if (m_showing) {
        return;
    }
    m_offsetText->setEnabled(m_offset->isChecked());
    const bool kvt = m_useKVT->isChecked();
    m_kvtDetails->setEnabled(kvt);
    m_kvtServer->setEnabled(kvt);
    m_kvtPort->setEnabled(kvt);
}

void frmSplitSettings::UpdateSampleFilename() {
    if (m_showing) {
        return;
    }
    // SampleFilename works from m_form and not from the widgets, so the latest keystroke has to be
    // gathered first. The sample is made for the current day.
    Gather();
    m_sample->setText(ToQString(m_form.SampleFilename(DateTimeHelper::NowSD().Day)));
}

// Starts the chooser at the folder now in the field. An empty answer, or no chooser set, leaves
// the field unchanged.
void frmSplitSettings::Browse(QLineEdit* field, const char* title) {
    const std::string chosen = ChooseFolder ? ChooseFolder(title, ToStdString(field->text())) : "";
    if (!chosen.empty()) {
        field->setText(ToQString(chosen));
    }
}

void frmSplitSettings::AdvancedAudioSettings() {
    if (m_audio == nullptr) {
        MessageService::Show(SplitSettingsForm::NoPlayersYet, MessageService::Buttons::OK,
                             MessageService::Icon::Information);
        return;
    }
    int32_t option = 15;
    // False ends here without a message and without refreshing the player list.
    if (!m_audio->ShowPlayerAssignment(option)) {
        return;
    }
    // This only warns: the new assignment stays and the method goes on. The player count is handed
    // to Validate when OK is pressed.
    if (m_audio->NumberPlayers() < SplitSettingsForm::MinimumPlayers) {
        MessageService::Show("WARNING: You must allocate at least " +
                                 GeneralHelper::LongToText(SplitSettingsForm::MinimumPlayers) +
                                 " Players for a Lumora Network Split",
                             MessageService::Buttons::OK, MessageService::Icon::Exclamation);
    }
    m_players->setText(ToQString(SplitSettingsForm::PlayerList(m_audio)));
    MessageService::Show(
        "Any changes made to your Player Sound Cart Assignments will take effect the next time "
        "you start Lumora Network",
        MessageService::Buttons::OK, MessageService::Icon::Information);
}

void frmSplitSettings::cmdOK_Click() {
    Gather();
    // A split opened for the first time has no players yet: they are made from its audio
    // profile once the dialog is confirmed, so there is nothing to count.
    const int32_t players = m_audio != nullptr ? m_audio->NumberPlayers() : SplitSettingsForm::MinimumPlayers;
    // Validate brings up a tab by its number through the callback, so the numbers must match the
    // order of the addTab calls: 0 General, 1 Audio Settings, 2 KVT Settings.
    const SplitSettingsForm::Outcome outcome =
        m_form.Validate(players, [this](int32_t tab) { m_tabs->setCurrentIndex(tab); });
    // Store runs only after the checks have passed, and an unset Store counts as success. On
    // either failure the dialog stays open with the user's edits.
    if (outcome != SplitSettingsForm::Outcome::Passed || (Store && !Store())) {
        return;
    }
    Cancelled = false;
    accept();
}

void frmSplitSettings::reject() {
    // Set before the base class closes the dialog, so whatever runs on closing already sees it.
    // m_form is not put back and may hold gathered edits, so a caller has to look at Cancelled
    // first.
    Cancelled = true;
    QDialog::reject();
}

// Sees the events of each edit made by Edit before the edit does. True swallows the event, false
// lets the edit handle it.
bool frmSplitSettings::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit == nullptr) {
        return QDialog::eventFilter(watched, event);
    }
    if (event->type() == QEvent::FocusIn) {
        // Selecting waits for the next turn of the event loop, because the mouse press that gives
        // the focus would otherwise clear the selection again. With edit as context, the call
        // lapses if the edit is destroyed.
        QTimer::singleShot(0, edit, &QLineEdit::selectAll);
    } else if (event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Keys without text, such as the arrows, and control codes, such as Backspace (8) and
        // Enter (13), go through to the edit, as does input of several characters at once.
        if (text.size() != 1 || text[0].unicode() < 32) {
            return false;
        }
        const char16_t typed = text[0].unicode();
        if (edit == m_kvtServer) {
            // A blank is swallowed in the server address; other characters pass.
            return typed == u' ';
        }
        if (edit == m_offsetText) {
            // Signs pass at any position, and a filter result of 0 swallows the key. The test for
            // 128 comes before the narrowing to char, which could turn a foreign letter into a
            // digit: code 305 would become 49, the character "1".
            return typed != u'+' && typed != u'-' &&
                   (typed >= 128 || GeneralHelper::NumericKeyFilter(static_cast<char>(typed), 1) == 0);
        }
    } else if (event->type() == QEvent::FocusOut && edit == m_offsetText) {
        // The offset is corrected once the field is left, as a half-typed one such as "-" must be
        // allowed to stand. The event then goes on, so the edit still does its own focus handling.
        edit->setText(ToQString(SplitSettingsForm::CorrectOffset(ToStdString(edit->text()))));
    }
    return false;
}

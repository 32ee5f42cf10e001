// The general settings dialog on screen, bound to its form.
#include "settingsui/frmSettings.h"

#include "settingsui/WeekGridModel.h"
#include "settingsui/frmGoodInputBox.h"

#include "controls/ControlUnits.h"
#include "controls/LayoutCheck.h"
#include "foundation/cSettings.h"
#include "network/cNetworkControl.h"
#include "platform/GeneralHelper.h"
#include "platform/IniRegistryHelper.h"
#include "platform/MessageService.h"
#include "platform/TextCodec.h"
#include "platform/uComm3.h"
#include "split/AdvertLog_FN.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

using Form = GeneralSettingsForm;

// How a field filters the keys typed into it.
enum class Keys { Any, Numeric, NumericPoint, NumericMinus, NoSpace };
// The key under which a field carries its Keys value, stored as an int in a Qt dynamic property.
// eventFilter reads it back at each keystroke, so one filter serves fields with different rules. A
// field that never gets the property reads back as 0, which is Keys::Any: every character goes in.
const char* const kKeysProperty = "settingsKeys";

// The form holds its texts as std::string and the widgets as QString. Texts cross here on the way
// to the screen, and S brings them back through the same codec, so neither direction should be
// replaced by a plain Qt conversion on its own.
QString Q(const std::string& text) {
    return TextCodec::ToQString(text);
}

std::string S(const QString& text) {
    return TextCodec::FromQString(text);
}

// The text is read as Latin-1, one character a byte. A caption with a character outside Latin-1,
// written as UTF-8 in the source, would show as several wrong characters. Without a parent the
// label belongs to nobody until a layout places it in a window.
QLabel* Label(const char* text, QWidget* parent = nullptr) {
    return new QLabel(QString::fromLatin1(text), parent);
}

// The week grid's figures, one a cell, in the middle of their cells.
class CentredCells : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base call must come first: it fills the whole option from the item, the alignment
    // included, and would overwrite a value set before it. Centring here spares the 168 cells (7
    // days by 24 hours) an alignment of their own, which ShowForm would have to set again each
    // time it replaces them.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->displayAlignment = Qt::AlignCenter;
    }
};

} // namespace

// Builds the empty dialog only: widgets, names and signal connections. The values come later
// through Load, which fills the form and calls ShowForm. Until then no settings are held, and
// cmdOK_Click tests for that before it commits anything.
frmSettings::frmSettings(QWidget* parent) : QDialog(parent) {
    // The settings here hold for the whole station, as the split settings' title names its one
    // split: a title ending in a bare colon read as cut.
    setWindowTitle("General Settings: every split");
    // The result follows GoodInputBox: true means the user cancelled, false means result holds
    // what was typed. SelectPort relies on that sense and also treats an empty function as a
    // cancel, so whatever is put here instead must keep to it.
    InputBox = [](const std::string& prompt, const std::string& title, const std::string& defaultText,
                  int32_t maxLength, std::string& result) {
        return modGoodInputBox::GoodInputBox(prompt, title, defaultText, maxLength, result);
    };
    // This replaces the whole set of window flags, so the title bar gets just what is listed: a
    // title and a close box. The close box ends in reject, as Escape does.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    // The layout keeps the dialog at its size hint and the user cannot resize it. When ShowForm
    // hides the fields of a switched-off feature, the window therefore shrinks to fit without
    // further code.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_tabs = new QTabWidget(this);
    Name(m_tabs, "tbsSettings");
    layout->addWidget(m_tabs);
    // The order of these four calls is the order of the tabs. The form names a page by its index,
    // in TabGeneral and in the Tab of a fault, and setCurrentIndex takes that number as it is; a
    // page moved here would send the user to the wrong tab after a failed check.
    BuildGeneralTab();
    BuildNetworkTab();
    BuildAudioTab();
    BuildLogTab();
    // Every page measured in the style and fonts it is drawn in, so that the dialog has the
    // one size of its largest page on every tab.
    m_tabs->ensurePolished();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton("OK", this);
    auto* cancel = new QPushButton("Cancel", this);
    m_ok = ok;
    m_cancel = cancel;
    Name(ok, "cmdOK");
    Name(cancel, "cmdCancel");
    // Enter anywhere in the dialog presses OK. Cancel has its auto-default taken away, since an
    // auto-default button becomes the default as soon as it gets the focus. GridEditorFocus
    // switches OK's part off while a grid cell is being edited.
    ok->setDefault(true);
    ok->setAutoDefault(true);
    cancel->setAutoDefault(false);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &frmSettings::cmdOK_Click);
    connect(cancel, &QPushButton::clicked, this, &frmSettings::cmdCancel_Click);
}

// Gives the widget its Qt object name and enters it in the table that Field searches. Names must
// be unique in the dialog: a second widget with the same name would take the place of the first in
// the table, and Field would no longer find the first.
void frmSettings::Name(QWidget* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    m_fields[name] = widget;
}

// Searches without inserting, so an unknown name gives a null pointer and leaves the table as it
// was. Callers have to test the result, and cast it to the kind of widget they expect.
QWidget* frmSettings::Field(const std::string& name) const {
    const auto found = m_fields.find(name);
    return found != m_fields.end() ? found->second : nullptr;
}

// Makes a named text field that takes part in the dialog's common field behaviour. It is created
// without a parent and gets one when a layout takes it in. A maxLength of 0 or less leaves Qt's
// own limit in place.
QLineEdit* frmSettings::Edit(const char* name, int maxLength) {
    auto* edit = new QLineEdit;
    Name(edit, name);
    if (maxLength > 0) {
        edit->setMaxLength(maxLength);
    }
    // From here on eventFilter sees this field's events: it selects the text when the focus
    // arrives, refuses unfitting keys and corrects the text when the focus leaves. The key rule
    // may be set after this line, because it is looked up at the time of each key press.
    edit->installEventFilter(this);
    return edit;
}

void frmSettings::BuildGeneralTab() {
    // The page and the widgets below start without a parent. Adding them to a layout, and the page
    // to the tab widget at the end, hands them over, so that the dialog deletes them with itself.
    // A widget made here but placed nowhere would be neither shown nor deleted.
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);

    auto* database = new QGroupBox("Connection to Lumora v5 Database:");
    auto* databaseLayout = new QHBoxLayout(database);
    databaseLayout->addWidget(Label("Connected to Lumora v5 Database:"));
    m_database = new QLabel;
    m_database->setFrameShape(QFrame::Box);
    Name(m_database, "lblLumora5Database");
    databaseLayout->addWidget(m_database, 1);
    m_clearDatabase = new QPushButton("...");
    m_clearDatabase->setToolTip("Choose a different Lumora 5 Database");
    m_clearDatabase->setAutoDefault(false);
    Name(m_clearDatabase, "cmdClearLumora5Connection");
    connect(m_clearDatabase, &QPushButton::clicked, this, &frmSettings::ClearDatabase);
    databaseLayout->addWidget(m_clearDatabase);
    layout->addWidget(database);

    auto* general = new QGroupBox("General Settings");
    auto* generalLayout = new QVBoxLayout(general);
    auto* splits = new QHBoxLayout;
    QLabel* numberSplits = Label("Number of &Splits to use:");
    splits->addWidget(numberSplits);
    m_numberSplits = new QComboBox;
    // The ampersand in the label works only through a buddy: Alt+S then moves the focus to the
    // combo box, since a label cannot take it.
    numberSplits->setBuddy(m_numberSplits);
    Name(m_numberSplits, "comboNumberSplits");
    // The form stores the choice as an index into this list, and ShowForm and Gather pass the
    // index across unchanged. The entries must therefore stand in the box in the form's own order,
    // with nothing added before them and no sorting.
    for (const std::string& entry : Form::NumberSplitsEntries()) {
        m_numberSplits->addItem(Q(entry));
    }
    splits->addWidget(m_numberSplits);
    splits->addStretch();
    generalLayout->addLayout(splits);
    m_options = new QTreeWidget;
    Name(m_options, "ctlSettings");
    m_options->setHeaderHidden(true);
    m_options->setMinimumSize(505, 181);
    generalLayout->addWidget(m_options);
    m_dropBreaks = new QWidget;
    Name(m_dropBreaks, "picDropBreaks");
    auto* drop = new QHBoxLayout(m_dropBreaks);
    drop->setContentsMargins(0, 0, 0, 0);
    m_dropBreak = new QCheckBox("Drop a break if it is not played within");
    Name(m_dropBreak, "chkDropBreak");
    m_dropMins = Edit("txtDropMins", 3);
    m_dropMins->setProperty(kKeysProperty, static_cast<int>(Keys::Numeric));
    m_dropMins->setFixedWidth(40);
    drop->addWidget(m_dropBreak);
    drop->addWidget(m_dropMins);
    drop->addWidget(Label("minutes of it's scheduled play time."));
    drop->addStretch();
    generalLayout->addWidget(m_dropBreaks);
    layout->addWidget(general);

    auto* stretch = new QGroupBox("Time Stretch Options:");
    auto* stretchLayout = new QGridLayout(stretch);
    m_stretchLogItems = new QCheckBox("Stretch Log Items to match 'Scheduled' Lengths, with ");
    Name(m_stretchLogItems, "chkTimeStretchLogItems");
    m_adjustMS = Edit("txtTimeStretchAdjustMS", 5);
    m_adjustMS->setProperty(kKeysProperty, static_cast<int>(Keys::NumericMinus));
    m_adjustMS->setFixedWidth(60);
    m_adjustMSDesc = Label("milliseconds adjustment (>30secs)");
    stretchLayout->addWidget(m_stretchLogItems, 0, 0);
    stretchLayout->addWidget(m_adjustMS, 0, 1);
    stretchLayout->addWidget(m_adjustMSDesc, 0, 2);
    m_stretchCartGroups = new QCheckBox("Stretch Cart Groups to match 'Required' Lengths");
    Name(m_stretchCartGroups, "chkTimeStretchCartGroups");
    stretchLayout->addWidget(m_stretchCartGroups, 1, 0, 1, 3);
    auto* range = new QWidget;
    Name(range, "picTimeStretchRange");
    auto* rangeLayout = new QHBoxLayout(range);
    rangeLayout->setContentsMargins(0, 0, 0, 0);
    m_maxPercDesc = Label("Only allow Stretching up to ");
    m_maxPercDesc->installEventFilter(this); // a click on it applies the limit rule, as the boxes do
    // No key rule is set on this field, so any character can be typed, two at most. The text is
    // put right by CorrectMaxPercent when the focus leaves the field or when OK is pressed with
    // the focus still in it.
    m_maxPerc = Edit("txtTimeStretchMaxPerc", 2);
    m_maxPerc->setFixedWidth(40);
    m_maxPercRange = Label("% - (Minimum 1%, Maximum 50%)");
    rangeLayout->addWidget(m_maxPercDesc);
    rangeLayout->addWidget(m_maxPerc);
    rangeLayout->addWidget(m_maxPercRange);
    rangeLayout->addStretch();
    stretchLayout->addWidget(range, 2, 0, 1, 3);
    layout->addWidget(stretch);
    layout->addStretch();

    // The toggled signal comes from a user's click and from setChecked in code alike. That is why
    // ShowForm raises m_showing while it fills the fields: ApplyRules then returns at once instead
    // of working on a half-filled page.
    for (QCheckBox* box : {m_dropBreak, m_stretchLogItems, m_stretchCartGroups}) {
        connect(box, &QCheckBox::toggled, this, [this] { ApplyRules(); });
    }
    m_tabs->addTab(page, "General");
}

void frmSettings::BuildNetworkTab() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);

    auto* master = new QGroupBox("Network Control");
    auto* masterLayout = new QGridLayout(master);
    // The four options become children of the same group box, and Qt makes radio buttons with one
    // parent exclusive. Gather relies on this when it tests them one after another. Moving one of
    // them into another container would let two be ticked together.
    m_masterNone = new QRadioButton("Do not use a 'Network Master'");
    m_masterStation =
        new QRadioButton("Allow Lumora to connect to this computer as it's 'On-Air' 'Network Master'");
    m_masterNetwork = new QRadioButton("Connect to a computer running 'Lumora Network' :");
    m_masterSerial = new QRadioButton("Use the Custom Serial Control (see frame below)");
    Name(m_masterNone, "optNetMasterNone");
    Name(m_masterStation, "optNetMasterLumora");
    Name(m_masterNetwork, "optNetMasterLumNet");
    Name(m_masterSerial, "optNetMasterSerial");
    m_networkMaster = Edit("txtNetworkMaster");
    m_networkMaster->setProperty(kKeysProperty, static_cast<int>(Keys::NoSpace));
    m_selectPort = new QPushButton("Select Port");
    m_selectPort->setAutoDefault(false);
    Name(m_selectPort, "cmdNetMasterLumoraPort");
    connect(m_selectPort, &QPushButton::clicked, this, &frmSettings::SelectPort);
    masterLayout->addWidget(m_masterNone, 0, 0, 1, 2);
    masterLayout->addWidget(m_masterStation, 1, 0);
    masterLayout->addWidget(m_selectPort, 1, 1);
    masterLayout->addWidget(m_masterNetwork, 2, 0);
    masterLayout->addWidget(m_networkMaster, 2, 1);
    masterLayout->addWidget(m_masterSerial, 3, 0, 1, 2);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    masterLayout->addWidget(line, 4, 0, 1, 2);
    m_slavePort = new QCheckBox("Allow Slave Lumora Networks to connect to this computer via TCP/IP port:");
    Name(m_slavePort, "chkSlavePort");
    m_slavePortText = Edit("txtSlavePort", 5);
    m_slavePortText->setProperty(kKeysProperty, static_cast<int>(Keys::Numeric));
    masterLayout->addWidget(m_slavePort, 5, 0);
    masterLayout->addWidget(m_slavePortText, 5, 1);
    m_slaveHostsDesc = Label("Allowed Slave Hosts:");
    m_slaveHosts = Edit("txtSlaveAllowedHosts");
    m_slaveHosts->setToolTip("The IPv4 or IPv6 addresses of the slave computers, separated by commas. Empty: "
                             "every remote computer is refused.");
    masterLayout->addWidget(m_slaveHostsDesc, 6, 0);
    masterLayout->addWidget(m_slaveHosts, 6, 1);
    layout->addWidget(master);

    // This box stands outside the frame it governs. ApplyRules disables the frame as a whole, and
    // Qt disables the children with their parent, so a switch placed inside could not be ticked
    // again once it had been cleared.
    m_serialEnabled = new QCheckBox("Use Custom Serial Control from RS232 or TCP/IP");
    Name(m_serialEnabled, "chkSerialEnabled");
    layout->addWidget(m_serialEnabled);
    m_serialFrame = new QGroupBox;
    Name(m_serialFrame, "frameUseSerial");
    auto* serial = new QGridLayout(m_serialFrame);
    m_profileDesc = Label("Serial Profile:");
    m_profiles = new QComboBox;
    Name(m_profiles, "comboDataProfile");
    // The activated signal comes only when the user picks an entry, not from setCurrentIndex.
    // Showing a loaded form therefore leaves the stored serial settings alone; with
    // currentIndexChanged they would be replaced by those of the profile during loading.
    connect(m_profiles, &QComboBox::activated, this, &frmSettings::ProfileChosen);
    serial->addWidget(m_profileDesc, 0, 0);
    serial->addWidget(m_profiles, 0, 1, 1, 3);
    m_kvtSource = new QCheckBox("KVT Source:");
    Name(m_kvtSource, "chkSerialKVTSource");
    m_kvtSourceText = Edit("txtSerialKVTSource");
    serial->addWidget(m_kvtSource, 1, 0);
    serial->addWidget(m_kvtSourceText, 1, 1, 1, 3);
    m_linkRemote = new QRadioButton("Connect to a remote TCP/IP address to recieve Commands");
    Name(m_linkRemote, "optSerialRemoteTCP");
    m_remoteAddress = Edit("txtSerialRemoteAddress");
    serial->addWidget(m_linkRemote, 2, 0, 1, 4);
    // These labels are named, unlike most captions, so that Field can find them. They are also
    // kept in small lists, because ApplyRules greys them together with the input they describe.
    // The positions in each list are used below to place the labels in the grid.
    const auto namedLabel = [this](const char* text, const char* name) {
        QLabel* label = Label(text);
        Name(label, name);
        return label;
    };
    m_remoteLabels = {namedLabel("TCP/IP Address:", "lblSerialRemoteAddressDesc"),
                      namedLabel("ie remotehost:1234", "lblSerialRemoteAddressDesc2")};
    serial->addWidget(m_remoteLabels[0], 3, 0);
    serial->addWidget(m_remoteAddress, 3, 1, 1, 2);
    serial->addWidget(m_remoteLabels[1], 3, 3);
    m_linkTcpPort = new QRadioButton("Commands will be sent to a TCP Port on this computer");
    Name(m_linkTcpPort, "optSerialTCPPort");
    m_tcpPort = Edit("txtSerialTCPPort", 5);
    m_tcpPort->setProperty(kKeysProperty, static_cast<int>(Keys::Numeric));
    serial->addWidget(m_linkTcpPort, 4, 0, 1, 4);
    m_tcpPortLabels = {namedLabel("TCP/IP Port:", "lblSerialTCPPort")};
    serial->addWidget(m_tcpPortLabels[0], 5, 0);
    serial->addWidget(m_tcpPort, 5, 1);
    m_serialHostsDesc = Label("Allowed Hosts:");
    m_serialHosts = Edit("txtSerialMasterAllowedHosts");
    m_serialHosts->setToolTip("The IPv4 or IPv6 addresses of the computers that may send commands to the TCP "
                              "port, separated by commas. Empty: every remote computer is refused.");
    serial->addWidget(m_serialHostsDesc, 5, 2);
    serial->addWidget(m_serialHosts, 5, 3);
    m_linkCom = new QRadioButton("Commands will be sent to a Serial Port on this computer");
    Name(m_linkCom, "optSerialCOMMPort");
    serial->addWidget(m_linkCom, 6, 0, 1, 4);
    m_comPort = new QComboBox;
    Name(m_comPort, "comboSerialPort");
    // Beside each port, the device the serial link opens for it.
    for (int n = 1; n <= Form::NumberComPorts; ++n) {
        // The entry's index is one less than the port number: index 0 is Com 1, index 4 is Com 5.
        // The form keeps the index in SerialPortIndex, while the port number itself is attached to
        // the entry as its data.
        m_comPort->addItem(QString("Com %1 - %2").arg(n).arg(Q(uComm3::SerialDevicePath(n))), n);
    }
    m_serialSettings = Edit("txtSerialSettings");
    m_handshaking = new QComboBox;
    Name(m_handshaking, "comboSerialHandshaking");
    for (const std::string& entry : Form::HandshakingEntries()) {
        m_handshaking->addItem(Q(entry));
    }
    m_comPortLabels = {namedLabel("Serial Port:", "lblSerialPortDesc"),
                       namedLabel("Settings:", "lblSerialSettingsDesc"),
                       namedLabel("ie 9600,n,8,1", "lblSerialExample"),
                       namedLabel("Handshaking:", "lblSerialHandshakingDesc")};
    serial->addWidget(m_comPortLabels[0], 7, 0);
    serial->addWidget(m_comPort, 7, 1);
    serial->addWidget(m_comPortLabels[1], 8, 0);
    serial->addWidget(m_serialSettings, 8, 1);
    serial->addWidget(m_comPortLabels[2], 8, 2);
    serial->addWidget(m_comPortLabels[3], 9, 0);
    serial->addWidget(m_handshaking, 9, 1, 1, 2);
    layout->addWidget(m_serialFrame);
    layout->addStretch();

    // The list type is spelled out because it mixes check boxes and radio buttons, from which the
    // compiler could not deduce one common type. Choosing another radio button runs ApplyRules
    // twice, once for the button let go and once for the one taken; both runs read the widgets
    // afresh.
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{
             m_masterNone, m_masterStation, m_masterNetwork, m_masterSerial, m_slavePort, m_serialEnabled,
             m_kvtSource, m_linkRemote, m_linkTcpPort, m_linkCom}) {
        connect(button, &QAbstractButton::toggled, this, [this] { ApplyRules(); });
    }
    m_tabs->addTab(page, "Network Control");
}

void frmSettings::BuildAudioTab() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    m_audio = new QGroupBox("Audio and Advert Break Lengths");
    Name(m_audio, "fraAudio");
    auto* audio = new QGridLayout(m_audio);
    m_audioThreshold = Edit("txtAudioLengthMismatchThreshold");
    m_breakThreshold = Edit("txtBreakLengthMismatchThreshold");
    for (QLineEdit* edit : {m_audioThreshold, m_breakThreshold}) {
        edit->setProperty(kKeysProperty, static_cast<int>(Keys::NumericPoint));
        edit->setFixedWidth(60);
    }
    audio->addWidget(Label("Highlight Adverts with more than "), 0, 0);
    audio->addWidget(m_audioThreshold, 0, 1);
    audio->addWidget(Label("seconds difference between the Scheduled Length and the Audio."), 0, 2);
    audio->addWidget(Label("Highlight Breaks with more than "), 1, 0);
    audio->addWidget(m_breakThreshold, 1, 1);
    audio->addWidget(Label("seconds difference from the other Splits."), 1, 2);
    layout->addWidget(m_audio);

    auto* router = new QGroupBox("Audio Router Control:");
    auto* routerLayout = new QHBoxLayout(router);
    // The line number is a 16-bit setting: four digits keep every typed value storable.
    m_sourceLine = Edit("txtSourceHWLine", 4);
    m_sourceLine->setProperty(kKeysProperty, static_cast<int>(Keys::Numeric));
    m_sourceLine->setFixedWidth(60);
    m_muteSource = new QCheckBox("Mute when playing Log?");
    m_muteSource->setLayoutDirection(Qt::RightToLeft);
    Name(m_muteSource, "chkMuteSource");
    routerLayout->addWidget(Label("Hardware Line to enable when software starts:"));
    routerLayout->addWidget(m_sourceLine);
    routerLayout->addStretch();
    routerLayout->addWidget(m_muteSource);
    layout->addWidget(router);

    auto* presets = new QGroupBox("Network Masters and matching KVT Sources (also via Hardware BCD):");
    auto* presetsLayout = new QVBoxLayout(presets);
    // Row r holds preset r + 1, column c the grid's column c + 1; the row headings number them.
    m_presets = new QTableWidget(Form::NumberPresets, 3);
    Name(m_presets, "grdNMBCD");
    m_presets->setHorizontalHeaderLabels({"Mode", "Network Master Address", "KVT Source"});
    m_presets->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_presets->horizontalHeader()->setStretchLastSection(true);
    m_presets->setColumnWidth(0, 80);
    m_presets->setColumnWidth(1, 200);
    m_presets->setMinimumHeight(220);
    // The filter sits on the viewport because that is the widget that receives the mouse in a Qt
    // item view. Installed on the table itself, it would miss the button release that opens an
    // editor.
    m_presets->viewport()->installEventFilter(this);
    // Hiding a cell editor that has the focus must not move the current cell as a Tab would.
    m_presets->setTabKeyNavigation(false);
    presetsLayout->addWidget(m_presets);
    // The two editors are children of the viewport, not of the table. Cell rectangles from
    // visualRect are given in viewport coordinates, so an editor can be laid over its cell without
    // converting them for the headers.
    m_presetMode = new QComboBox(m_presets->viewport());
    Name(m_presetMode, "comboNetMasterType");
    // Each entry carries its mode number as data, and the code goes by that data in both
    // directions: the handler below reads it with itemData, and OpenPresetEditor finds the entry
    // with findData. The position in the list is never taken for the mode itself.
    for (int mode = 0; mode < 4; ++mode) {
        m_presetMode->addItem(
            QString::fromLatin1(PresetGridModel::ModeNames()[static_cast<std::size_t>(mode)]), mode);
    }
    m_presetMode->hide();
    m_presetMode->installEventFilter(this);
    m_presetText = new QLineEdit(m_presets->viewport());
    Name(m_presetText, "txtNMBCD");
    m_presetText->hide();
    m_presetText->installEventFilter(this);
    // Only a choice or a keystroke of the user changes rows; opening an editor changes none.
    connect(m_presetMode, &QComboBox::activated, this, [this](int index) {
        // The rows and the column are those OpenPresetEditor noted when it opened the editor. One
        // choice is written to the whole selected run, and the rows are then read back from the
        // model, so that the table shows what the model made of it in all three columns.
        m_presetModel.ApplyMode(m_presetFirst, m_presetLast, m_presetMode->itemData(index).toInt());
        ShowPresetRows(m_presetFirst, m_presetLast);
    });
    connect(m_presetText, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_presetModel.ApplyText(m_presetFirst, m_presetLast, m_presetColumn, S(text));
        ShowPresetRows(m_presetFirst, m_presetLast);
    });
    // Scrolled either way, an open editor would stand over another cell than its own.
    connect(m_presets->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { HidePresetEditors(); });
    connect(m_presets->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { HidePresetEditors(); });
    layout->addWidget(presets);
    m_tabs->addTab(page, "Audio/Hardware");
}

void frmSettings::BuildLogTab() {
    m_logPage = new QWidget;
    auto* layout = new QVBoxLayout(m_logPage);

    m_checkLogFiles = new QCheckBox("Check for updated Log Files regularly:");
    Name(m_checkLogFiles, "chkCheckForUpdatedLogFiles");
    layout->addWidget(m_checkLogFiles);
    m_checkFrame = new QGroupBox;
    Name(m_checkFrame, "fraCheckNewLogFiles");
    auto* check = new QGridLayout(m_checkFrame);
    m_checkPeriodic = new QRadioButton("Check every:");
    Name(m_checkPeriodic, "optLogFileCheckPeriodic");
    m_periodic = Edit("txtCheckLogFilePeriodic", 4);
    m_periodic->setProperty(kKeysProperty, static_cast<int>(Keys::Numeric));
    m_checkHourly = new QRadioButton("Once an hour at:");
    Name(m_checkHourly, "optLogFileCheckHourly");
    m_hourly = Edit("mskLogFileCheckHourly");
    // Each 9 in the mask is a digit that may be left out, and the underscore stands for a blank
    // place. With only a 5 typed, text() gives "5:" but displayText() gives "5_:__". Gather takes
    // displayText, so the form can tell which places are empty.
    m_hourly->setInputMask("99:99;_");
    check->addWidget(m_checkPeriodic, 0, 0);
    check->addWidget(m_periodic, 0, 1);
    check->addWidget(Label("seconds."), 0, 2);
    check->addWidget(m_checkHourly, 1, 0);
    check->addWidget(m_hourly, 1, 1);
    check->addWidget(Label("minutes past the hour"), 1, 2);
    check->addWidget(
        Label("For each hour of the week, checks the following number of days ahead for Advert Logs:"), 2, 0,
        1, 3);
    // Rows are the days and columns the hours, in the same order as WeekGrid in the form: cell (2,
    // 13) is WeekGrid[2][13]. The table itself holds the edited figures until Gather reads them,
    // so nothing else has to be updated when a cell changes.
    m_week = new QTableWidget(7, 24);
    Name(m_week, "gridWeek");
    for (int day = 0; day < 7; ++day) {
        m_week->setVerticalHeaderItem(day,
                                      new QTableWidgetItem(QString::fromLatin1(WeekGridModel::DayName(day))));
    }
    m_week->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_week->setSelectionMode(QAbstractItemView::SingleSelection);
    m_week->viewport()->installEventFilter(this);
    m_week->setTabKeyNavigation(false);
    m_weekEditor = new QLineEdit(m_week->viewport());
    Name(m_weekEditor, "txtLogWarning");
    // One character a cell, so a cell holds 0 to 9 or nothing as typed. The key filter refuses
    // other characters, and CellFromTyped decides what goes into the cell.
    m_weekEditor->setMaxLength(1);
    m_weekEditor->setAlignment(Qt::AlignCenter);
    m_weekEditor->hide();
    m_weekEditor->installEventFilter(this);
    // textEdited reports typing only, not setText, so a text loaded by OpenWeekEditor is not taken
    // for an edit. The figure goes to the current cell, which is the one the editor was laid over.
    connect(m_weekEditor, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (QTableWidgetItem* item = m_week->currentItem(); item != nullptr) {
            item->setText(Q(WeekGridModel::CellFromTyped(S(text))));
        }
    });
    for (int hour = 0; hour < 24; ++hour) {
        m_week->setHorizontalHeaderItem(hour, new QTableWidgetItem(QString::number(hour)));
        m_week->setColumnWidth(hour, 24);
    }
    // The whole week at once, a row of 300 twips for each day and its figures in the middle of
    // their cells: the grid is as large as its cells, never scrolled.
    m_week->setItemDelegate(new CentredCells(m_week));
    m_week->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A twip is 1/1440 inch, so a row of 300 twips is 20 pixels high at 96 dots per inch and 30 at
    // 144. Giving the height in twips lets the rows grow with the screen's resolution.
    m_week->verticalHeader()->setDefaultSectionSize(ControlUnits::TwipsToPixels(300, logicalDpiY()));
    m_week->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The grid's size follows its contents, and the scroll bars switched off below leave no other
    // way to reach a hidden cell. The rows, the columns and this policy belong together: a larger
    // row height or column width makes the whole dialog larger.
    m_week->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    m_week->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_week->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_week->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_week->setProperty(LayoutCheck::ShowsAllRows, true);
    check->addWidget(m_week, 3, 0, 1, 3);
    layout->addWidget(m_checkFrame);

    m_resync =
        new QCheckBox("Automatically re-sync the Log and cue the next break after the current clock time:");
    Name(m_resync, "chkAutomaticLogResync");
    layout->addWidget(m_resync);
    m_resyncFrame = new QGroupBox;
    Name(m_resyncFrame, "fraLogFileReloading");
    auto* resync = new QGridLayout(m_resyncFrame);
    m_resyncDaily = new QRadioButton("Once a day at:");
    Name(m_resyncDaily, "optLogResyncDaily");
    // The two masks differ: the daily time has three pairs of digits for hours, minutes and
    // seconds, the hourly one below two. CorrectLeftField sends each to its own correction, so the
    // fields cannot be exchanged.
    m_resyncDailyTime = Edit("mskLogResyncDaily");
    m_resyncDailyTime->setInputMask("99:99:99;_");
    m_resyncHourly = new QRadioButton("Once an hour at:");
    Name(m_resyncHourly, "optLogResyncHourly");
    m_resyncHourlyTime = Edit("mskLogResyncHourly");
    m_resyncHourlyTime->setInputMask("99:99;_");
    resync->addWidget(m_resyncDaily, 0, 0);
    resync->addWidget(m_resyncDailyTime, 0, 1);
    resync->addWidget(Label("(24 hour clock)"), 0, 2);
    resync->addWidget(m_resyncHourly, 0, 3);
    resync->addWidget(m_resyncHourlyTime, 0, 4);
    resync->addWidget(Label("minutes past the hour"), 0, 5);
    layout->addWidget(m_resyncFrame);

    m_reconciliation = new QGroupBox("Reconciliation Files:");
    Name(m_reconciliation, "frameLogReconciliation");
    auto* rec = new QGridLayout(m_reconciliation);
    m_recLocation = new QComboBox;
    Name(m_recLocation, "comboRecFileLocation");
    // The form stores the index, 0 for the source and 1 for the destination directory, so the
    // order of the two entries is part of the setting.
    m_recLocation->addItems({"Source Directory", "Destination Directory"});
    m_recRange = new QCheckBox("Only log plays for items from Cart");
    Name(m_recRange, "chkRecAudioRange");
    m_recStart = Edit("txtRecAudioRangeStart", 5);
    m_recEnd = Edit("txtRecAudioRangeEnd", 5);
    for (QLineEdit* edit : {m_recStart, m_recEnd}) {
        edit->setProperty(kKeysProperty, static_cast<int>(Keys::Numeric));
    }
    rec->addWidget(Label("These files should be stored in the :"), 0, 0);
    rec->addWidget(m_recLocation, 0, 1, 1, 3);
    rec->addWidget(m_recRange, 1, 0);
    rec->addWidget(m_recStart, 1, 1);
    rec->addWidget(Label("to"), 1, 2);
    rec->addWidget(m_recEnd, 1, 3);
    layout->addWidget(m_reconciliation);

    m_logDisabled = new QGroupBox("Log Options:");
    Name(m_logDisabled, "fraLogDisabled");
    auto* disabled = new QVBoxLayout(m_logDisabled);
    auto* note =
        Label("Log playback is not available in this installation, so there are no Log File options.");
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    disabled->addWidget(note);
    m_logDisabled->hide();
    layout->addWidget(m_logDisabled, 1);
    layout->addStretch();

    // The check options and the resync options stand in different group boxes, so each pair is
    // exclusive by itself, and a choice in one leaves the other alone. All of them lead to the one
    // ApplyRules, which settles the whole dialog rather than just the box that changed.
    for (QAbstractButton* button :
         std::initializer_list<QAbstractButton*>{m_checkLogFiles, m_checkPeriodic, m_checkHourly, m_resync,
                                                 m_resyncDaily, m_resyncHourly, m_recRange}) {
        connect(button, &QAbstractButton::toggled, this, [this] { ApplyRules(); });
    }
    m_tabs->addTab(m_logPage, "Log Files");
}

// Copies the values into the form and shows them, but keeps the settings, the network control and
// the library by address. All three must outlive the dialog's use: OK validates against the
// library, then writes into the other two, although the settings come in as const. The folder is
// needed later for the serial profiles and for Settings.ini.
void frmSettings::Load(const cSettings& settings, cNetworkControl& network, const MediaLibrary* library,
                       const std::string& toolDataFolder) {
    m_settings = const_cast<cSettings*>(&settings);
    m_network = &network;
    m_library = library;
    m_toolDataFolder = toolDataFolder;
    Cancelled = false;
    m_form.Load(settings, network, library, toolDataFolder);
    ShowForm();
}

// Puts the form on the screen, and can run again for a new Load. The flag is needed because m_form
// is read here while ApplyRules would write to it: ticking chkTimeStretchLogItems would gather the
// still unfilled adjustment field into TimeStretchAdjustMS before that value had been shown, and
// the loaded value would be lost.
void frmSettings::ShowForm() {
    m_showing = true;
    const Form& f = m_form;
    // Hiding changes only what is seen. The hidden fields are filled below like the others, and
    // Gather reads them all the same, so the form does not lose the values of a feature that is
    // switched off.
    const bool log = f.LogFeatureOn;
    const bool groups = f.SplitGroupsFeatureOn;

    // Fields of a switched-off feature are hidden, and the others close up over them.
    m_dropBreaks->setVisible(log);
    m_stretchLogItems->setVisible(log);
    m_adjustMS->setVisible(log);
    m_adjustMSDesc->setVisible(log);
    m_stretchCartGroups->setVisible(groups);
    m_audio->setVisible(log);
    m_muteSource->setVisible(log);
    for (QWidget* widget : std::initializer_list<QWidget*>{m_checkLogFiles, m_checkFrame, m_resync,
                                                           m_resyncFrame, m_reconciliation}) {
        widget->setVisible(log);
    }
    m_logDisabled->setVisible(!log);

    m_database->setText(Q(f.DatabaseLabel));
    m_numberSplits->setCurrentIndex(f.NumberSplitsIndex);
    m_stretchLogItems->setChecked(f.TimeStretchLogItems);
    m_stretchCartGroups->setChecked(f.TimeStretchCartGroups);
    m_adjustMS->setText(Q(f.TimeStretchAdjustMS));
    m_maxPerc->setText(Q(f.TimeStretchMaxPerc));

    // Cleared first, so that a second Load does not add the groups again. Each item carries its
    // option's key under UserRole, and Gather returns the tick by that key; the captions can
    // change without touching the settings, the keys cannot.
    m_options->clear();
    for (const Form::OptionGroup& group : f.Options) {
        auto* heading = new QTreeWidgetItem(m_options, {Q(group.Caption)});
        heading->setData(0, Qt::UserRole, Q(group.Key));
        // A heading is enabled but neither selectable nor checkable. Only its children have a
        // tick, which is why Gather walks the children alone.
        heading->setFlags(Qt::ItemIsEnabled);
        for (const Form::Option& option : group.Options) {
            auto* item = new QTreeWidgetItem(heading, {Q(option.Caption)});
            item->setData(0, Qt::UserRole, Q(option.Key));
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            item->setCheckState(0, option.Value ? Qt::Checked : Qt::Unchecked);
        }
    }
    m_options->expandAll();

    m_slavePort->setChecked(f.SlavePort);
    m_slavePortText->setText(Q(f.SlavePortText));
    m_slaveHosts->setText(Q(f.SlaveAllowedHosts));
    m_serialHosts->setText(Q(f.SerialMasterAllowedHosts));
    switch (f.MasterChoice) {
    case Form::Master::StationPlayout:
        m_masterStation->setChecked(true);
        break;
    case Form::Master::Network:
        m_masterNetwork->setChecked(true);
        break;
    case Form::Master::Serial:
        m_masterSerial->setChecked(true);
        break;
    case Form::Master::None:
        m_masterNone->setChecked(true);
        break;
    }
    m_networkMaster->setText(Q(f.NetworkMaster));
    ShowPresets();

    // The entries are added in the order of the form's profiles, because ProfileIndex and
    // ProfileChosen both go by position. Clearing the list first keeps that true after a second
    // Load.
    m_profiles->clear();
    for (const Form::SerialProfile& profile : f.Profiles) {
        m_profiles->addItem(Q(profile.Name), Q(profile.FileName));
    }
    m_profiles->setCurrentIndex(f.ProfileIndex);
    m_kvtSourceText->setText(Q(f.SerialKVTSourceText));
    m_kvtSource->setChecked(f.SerialKVTSource);
    // With no link chosen in the form, the remote address option is ticked by the default case.
    // The next Gather then reads it as RemoteTCP, so a form that held None no longer does once it
    // has been shown.
    switch (f.SerialLinkChoice) {
    case Form::SerialLink::TCPPort:
        m_linkTcpPort->setChecked(true);
        break;
    case Form::SerialLink::COMPort:
        m_linkCom->setChecked(true);
        break;
    default:
        m_linkRemote->setChecked(true);
        break;
    }
    m_remoteAddress->setText(Q(f.SerialRemoteAddress));
    m_tcpPort->setText(Q(f.SerialTCPPort));
    m_comPort->setCurrentIndex(f.SerialPortIndex);
    m_serialSettings->setText(Q(f.SerialSettings));
    m_handshaking->setCurrentIndex(f.SerialHandshakingIndex);
    m_serialEnabled->setChecked(f.SerialEnabled);

    m_audioThreshold->setText(Q(f.AudioLengthMismatchThreshold));
    m_breakThreshold->setText(Q(f.BreakLengthMismatchThreshold));
    m_sourceLine->setText(Q(f.SourceHWLine));
    m_muteSource->setChecked(f.MuteSource);

    // Of the two options below one is always ticked: any choice but Hourly, None included, ticks
    // the periodic check. Gather then reads back Periodic where the form held None.
    m_checkLogFiles->setChecked(f.CheckForUpdatedLogFiles);
    (f.LogCheckChoice == Form::LogCheck::Hourly ? m_checkHourly : m_checkPeriodic)->setChecked(true);
    m_periodic->setText(Q(f.CheckLogFilePeriodic));
    m_hourly->setText(Q(f.LogFileCheckHourly));
    // The same holds for the resync, with the other option as the fallback: any choice but Daily
    // ticks the hourly one.
    m_resync->setChecked(f.AutomaticLogResync);
    (f.ResyncChoice == Form::Resync::Daily ? m_resyncDaily : m_resyncHourly)->setChecked(true);
    m_resyncDailyTime->setText(Q(f.LogResyncDaily));
    m_resyncHourlyTime->setText(Q(f.LogResyncHourly));
    m_dropBreak->setChecked(f.DropBreak);
    m_dropMins->setText(Q(f.DropMins));
    m_recLocation->setCurrentIndex(f.RecFileLocationIndex);
    m_recStart->setText(Q(f.RecAudioRangeStart));
    m_recEnd->setText(Q(f.RecAudioRangeEnd));
    m_recRange->setChecked(f.RecAudioRange);
    for (int day = 0; day < 7; ++day) {
        for (int hour = 0; hour < 24; ++hour) {
            // setItem takes over the new item and deletes the one it replaces, so pointers to
            // cells must not be kept across a call of ShowForm.
            m_week->setItem(day, hour,
                            new QTableWidgetItem(Q(
                                f.WeekGrid[static_cast<std::size_t>(day)][static_cast<std::size_t>(hour)])));
        }
    }
    m_week->setCurrentCell(0, 0);
    m_tabs->setCurrentIndex(Form::TabGeneral);
    // The flag has to fall before ApplyRules is called, which would otherwise return at once and
    // leave the fields enabled as they were before. This one call does the work of all the toggles
    // held back above.
    m_showing = false;
    ApplyRules();
}

void frmSettings::ShowPresets() {
    ShowPresetRows(1, Form::NumberPresets);
    m_presets->setCurrentCell(0, 0);
}

// The two ends may come in either order and rows outside the grid are passed over: 5 and 3 refresh
// presets 3, 4 and 5, and a row 0 is skipped. Rows count from 1 here, table rows from 0. The new
// items replace the old ones, which the table deletes.
void frmSettings::ShowPresetRows(int first, int last) {
    for (int row = std::min(first, last); row <= std::max(first, last); ++row) {
        if (row < 1 || row > Form::NumberPresets) {
            continue;
        }
        const std::array<std::string, 3> texts = m_presetModel.RowTexts(row);
        for (int column = 0; column < 3; ++column) {
            m_presets->setItem(row - 1, column,
                               new QTableWidgetItem(Q(texts[static_cast<std::size_t>(column)])));
        }
    }
}

void frmSettings::HidePresetEditors() {
    m_presetMode->hide();
    m_presetText->hide();
}

// Runs when the mouse button is released over the preset grid. It closes the old editor, works out
// which rows an edit will reach, and lays the fitting editor over the current cell. The noted rows
// and column stay valid for as long as the editor is open, and its signal handlers write by them.
void frmSettings::OpenPresetEditor() {
    const QModelIndex current = m_presets->currentIndex();
    HidePresetEditors();
    if (!current.isValid()) {
        return;
    }
    const int column = current.column();
    // The run of selected rows in the clicked column, from where the drag started.
    int first = current.row();
    // A drag over table rows 2 to 5 gives first 2 and last 5, noted below as presets 3 to 6. Of
    // several selected ranges only one that contains the current row counts. With none, both ends
    // stay at the current row and one preset is edited.
    int last = current.row();
    for (const QTableWidgetSelectionRange& range : m_presets->selectedRanges()) {
        if (range.topRow() <= current.row() && current.row() <= range.bottomRow()) {
            first = range.topRow();
            last = range.bottomRow();
        }
    }
    // The selection is redrawn as this one run in one column, so that the marked cells are the
    // ones an edit will change, even if the drag went across several columns.
    m_presets->clearSelection();
    m_presets->setRangeSelected(QTableWidgetSelectionRange(first, column, last, column), true);
    m_presetFirst = first + 1;
    m_presetLast = last + 1;
    m_presetColumn = column + 1;
    const int row = current.row() + 1;
    const QRect cell = m_presets->visualRect(current);
    switch (m_presetModel.EditorFor(row, m_presetColumn)) {
    case PresetGridModel::Editor::ModeList: {
        const QSignalBlocker quiet(m_presetMode);
        // findData gives -1 for a mode that is not in the list; the max turns that into entry 0,
        // so the box never opens empty. The list is set from the current row only, although a
        // choice applies to the whole run.
        m_presetMode->setCurrentIndex(std::max(0, m_presetMode->findData(m_presetModel.Mode(row))));
        // The list keeps its own natural height instead of the cell's, so it can stand over part
        // of the row below. The text editor further down takes the cell's rectangle exactly.
        m_presetMode->setGeometry(cell.x(), cell.y(), cell.width(), m_presetMode->sizeHint().height());
        m_presetMode->show();
        m_presetMode->setFocus();
        break;
    }
    case PresetGridModel::Editor::Text: {
        const QSignalBlocker quiet(m_presetText);
        m_presetText->setText(Q(m_presetModel.EditorText(row, m_presetColumn)));
        m_presetText->setGeometry(cell);
        m_presetText->show();
        m_presetText->setFocus();
        break;
    }
    case PresetGridModel::Editor::None:
        break;
    }
}

// Lays the editor over the current cell, but only after a press of the mouse in the grid:
// eventFilter raises m_weekMouseDown at the press and clears it after this call. The old editor is
// hidden in any case, even when no new one opens.
void frmSettings::OpenWeekEditor() {
    QTableWidgetItem* item = m_week->currentItem();
    m_weekEditor->hide();
    if (item == nullptr || !m_weekMouseDown) {
        return;
    }
    m_weekEditor->setGeometry(m_week->visualItemRect(item));
    {
        // Loading the cell's text into the editor writes nothing back.
        const QSignalBlocker quiet(m_weekEditor);
        m_weekEditor->setText(item->text());
    }
    m_weekEditor->show();
    m_weekEditor->setFocus();
}

// Keeps Enter in a cell editor from pressing OK. Both properties go off together, since the dialog
// may make an auto-default button its default again by itself. eventFilter calls this with true
// when an editor gets the focus and with false when it loses it, so the two calls must stay
// paired.
void frmSettings::GridEditorFocus(bool focused) {
    m_ok->setDefault(!focused);
    m_ok->setAutoDefault(!focused);
}

// Reads every field back into the form, the counterpart of ShowForm. It checks nothing; that is
// left to Validate. The port from SelectPort has no field and is therefore not read here: it
// already stands in the form. A field added to the dialog needs a line in both methods, or its
// edits are lost.
void frmSettings::Gather() {
    Form& f = m_form;
    f.NumberSplitsIndex = m_numberSplits->currentIndex();
    for (int g = 0; g < m_options->topLevelItemCount(); ++g) {
        const QTreeWidgetItem* heading = m_options->topLevelItem(g);
        for (int o = 0; o < heading->childCount(); ++o) {
            const QTreeWidgetItem* item = heading->child(o);
            f.SetOption(S(item->data(0, Qt::UserRole).toString()), item->checkState(0) != Qt::Unchecked);
        }
    }
    f.DropBreak = m_dropBreak->isChecked();
    f.DropMins = S(m_dropMins->text());
    f.TimeStretchLogItems = m_stretchLogItems->isChecked();
    f.TimeStretchAdjustMS = S(m_adjustMS->text());
    f.TimeStretchCartGroups = m_stretchCartGroups->isChecked();
    f.TimeStretchMaxPerc = S(m_maxPerc->text());

    // At most one of the options is ticked, so the order of the tests does not matter. A ticked
    // option counts even while it is disabled, which lets Validate see a choice that no longer
    // fits the rest.
    f.MasterChoice = m_masterStation->isChecked()   ? Form::Master::StationPlayout
                     : m_masterNetwork->isChecked() ? Form::Master::Network
                     : m_masterSerial->isChecked()  ? Form::Master::Serial
                                                    : Form::Master::None;
    f.NetworkMaster = S(m_networkMaster->text());
    f.SlavePort = m_slavePort->isChecked();
    f.SlavePortText = S(m_slavePortText->text());
    f.SlaveAllowedHosts = S(m_slaveHosts->text());
    f.SerialMasterAllowedHosts = S(m_serialHosts->text());
    f.SerialEnabled = m_serialEnabled->isChecked();
    f.ProfileIndex = m_profiles->currentIndex();
    f.SerialKVTSource = m_kvtSource->isChecked();
    f.SerialKVTSourceText = S(m_kvtSourceText->text());
    f.SerialLinkChoice = m_linkRemote->isChecked()    ? Form::SerialLink::RemoteTCP
                         : m_linkTcpPort->isChecked() ? Form::SerialLink::TCPPort
                         : m_linkCom->isChecked()     ? Form::SerialLink::COMPort
                                                      : Form::SerialLink::None;
    f.SerialRemoteAddress = S(m_remoteAddress->text());
    f.SerialTCPPort = S(m_tcpPort->text());
    f.SerialPortIndex = m_comPort->currentIndex();
    f.SerialSettings = S(m_serialSettings->text());
    f.SerialHandshakingIndex = m_handshaking->currentIndex();

    f.AudioLengthMismatchThreshold = S(m_audioThreshold->text());
    f.BreakLengthMismatchThreshold = S(m_breakThreshold->text());
    f.SourceHWLine = S(m_sourceLine->text());
    f.MuteSource = m_muteSource->isChecked();

    f.CheckForUpdatedLogFiles = m_checkLogFiles->isChecked();
    f.LogCheckChoice = m_checkPeriodic->isChecked() ? Form::LogCheck::Periodic
                       : m_checkHourly->isChecked() ? Form::LogCheck::Hourly
                                                    : Form::LogCheck::None;
    f.CheckLogFilePeriodic = S(m_periodic->text());
    // displayText keeps the mask's underscores where a digit is missing; text() would drop them
    // and shift the meaning of what is left.
    f.LogFileCheckHourly = S(m_hourly->displayText());
    for (int day = 0; day < 7; ++day) {
        for (int hour = 0; hour < 24; ++hour) {
            const QTableWidgetItem* item = m_week->item(day, hour);
            f.WeekGrid[static_cast<std::size_t>(day)][static_cast<std::size_t>(hour)] =
                item != nullptr ? S(item->text()) : "";
        }
    }
    f.AutomaticLogResync = m_resync->isChecked();
    f.ResyncChoice = m_resyncDaily->isChecked()    ? Form::Resync::Daily
                     : m_resyncHourly->isChecked() ? Form::Resync::Hourly
                                                   : Form::Resync::None;
    f.LogResyncDaily = S(m_resyncDailyTime->displayText());
    f.LogResyncHourly = S(m_resyncHourlyTime->displayText());
    f.RecFileLocationIndex = m_recLocation->currentIndex();
    f.RecAudioRange = m_recRange->isChecked();
    f.RecAudioRangeStart = S(m_recStart->text());
    f.RecAudioRangeEnd = S(m_recEnd->text());
}

// Gathers first, so the caller sees what is on the screen now. The result is a reference to the
// dialog's own form, not a copy: a later Gather changes it under the caller.
const GeneralSettingsForm& frmSettings::CurrentForm() {
    Gather();
    return m_form;
}

// Enables and disables the fields by what is ticked at the moment. The form decides, from the
// values just gathered, and this method only carries the answer to the widgets. It does not change
// any text, so a field that is disabled and enabled again still has what was typed.
void frmSettings::ApplyRules() {
    if (m_showing) {
        return;
    }
    Gather();
    const Form::Enabling rules = m_form.Rules();
    for (QWidget* widget : std::initializer_list<QWidget*>{m_slavePortText, m_slaveHostsDesc, m_slaveHosts}) {
        widget->setEnabled(rules.SlavePort);
    }
    m_dropMins->setEnabled(rules.DropMins);
    m_recStart->setEnabled(rules.RecAudioRange);
    m_recEnd->setEnabled(rules.RecAudioRange);
    m_adjustMS->setEnabled(rules.TimeStretchAdjustMS);
    m_maxPercDesc->setEnabled(rules.TimeStretchMaxPerc);
    m_maxPerc->setEnabled(rules.TimeStretchMaxPerc);
    m_maxPercRange->setEnabled(rules.TimeStretchMaxPerc);
    m_networkMaster->setEnabled(rules.NetworkMaster);
    m_selectPort->setEnabled(rules.NetMasterLumoraPort);
    // A disabled option keeps its selection, so OK can say what is wrong with it.
    m_masterSerial->setEnabled(rules.MasterSerialOption);
    // The frame's state reaches all its children, while the settings below are the children's own.
    // A child can be used only when both allow it, so the address fields stay grey in a disabled
    // frame whatever their own rule says.
    m_serialFrame->setEnabled(rules.MasterSerialOption);
    m_kvtSource->setEnabled(rules.MasterSerialOption);
    m_kvtSourceText->setEnabled(rules.SerialKVTSource);
    for (QWidget* widget :
         std::initializer_list<QWidget*>{m_linkRemote, m_linkTcpPort, m_linkCom, m_profiles, m_profileDesc}) {
        widget->setEnabled(rules.MasterSerialOption);
    }
    m_remoteAddress->setEnabled(rules.SerialRemoteAddress);
    for (QWidget* widget : m_remoteLabels) {
        widget->setEnabled(rules.SerialRemoteAddress);
    }
    for (QWidget* widget : std::initializer_list<QWidget*>{m_tcpPort, m_serialHostsDesc, m_serialHosts}) {
        widget->setEnabled(rules.SerialTCPPort);
    }
    for (QWidget* widget : m_tcpPortLabels) {
        widget->setEnabled(rules.SerialTCPPort);
    }
    for (QWidget* widget : std::initializer_list<QWidget*>{m_comPort, m_serialSettings, m_handshaking}) {
        widget->setEnabled(rules.SerialCOMPort);
    }
    for (QWidget* widget : m_comPortLabels) {
        widget->setEnabled(rules.SerialCOMPort);
    }
    m_checkFrame->setEnabled(rules.LogCheckGroup);
    m_periodic->setEnabled(rules.LogCheckPeriodic);
    m_hourly->setEnabled(rules.LogCheckHourly);
    m_week->setEnabled(rules.LogCheckGroup);
    m_resyncFrame->setEnabled(rules.ResyncGroup);
    m_resyncDailyTime->setEnabled(rules.ResyncDaily);
    m_resyncHourlyTime->setEnabled(rules.ResyncHourly);
}

// Gathers first, so the form works on what stands in the fields now. The form then takes over the
// profile's serial settings and handshaking, and both must be written back to their widgets at
// once: otherwise the next Gather would put the old field contents over the profile's values.
void frmSettings::ProfileChosen(int index) {
    Gather();
    m_form.ProfileChosen(index, m_toolDataFolder);
    m_serialSettings->setText(Q(m_form.SerialSettings));
    m_handshaking->setCurrentIndex(m_form.SerialHandshakingIndex);
}

// Asks for the control port and keeps it in the form. It reaches the settings only when OK commits
// the form, so Cancel drops it. The box opens with the port the form holds, which may be one
// chosen earlier in the same dialog.
void frmSettings::SelectPort() {
    std::string typed;
    if (!InputBox ||
        InputBox("Enter the TCP/IP Port number used to accept connections from Lumora:\n\n(Default is "
                 "6969)",
                 "Select Lumora Control Port", GeneralHelper::LongToText(m_form.NetMasterLumoraPort), 5,
                 typed)) {
        return;
    }
    // The number is rounded before it is tested, so a value of 0.4 becomes 0 and is dropped
    // without a message, as any value of 0 or below is. 70000 goes on to the message below, and
    // 7000 is taken.
    const double port = std::nearbyint(AdvertLog_FN::LeadingNumber(typed));
    if (port <= 0) {
        return;
    }
    // The box takes five digits; a port above 65535 would only fail when the server listens.
    if (port > 65535) {
        MessageService::Show("The Lumora Control port must be a number from 1 to 65535",
                             MessageService::Buttons::OK, MessageService::Icon::Exclamation);
        return;
    }
    // The tests above leave 1 to 65535, so the conversion can neither overflow nor lose a
    // fraction. Nothing on the screen changes: the port is seen again when the input box is next
    // opened.
    m_form.NetMasterLumoraPort = static_cast<int32_t>(port);
}

// Unlike the rest of the dialog this takes effect at once: the entry in Settings.ini is emptied
// here, and Cancel does not bring it back. That is why it asks first, with No as the preset
// answer. The folder comes from Load, which must have run before.
void frmSettings::ClearDatabase() {
    const int32_t answer = MessageService::Show(
        "Are you sure you want to change the Lumora v5 database that this database is connected to?\n\nYou "
        "will "
        "need to restart this application to choose the new Lumora v5 Database to connect to",
        MessageService::Buttons::YesNo, MessageService::Icon::Question, "", MessageService::No);
    if (answer != MessageService::Yes) {
        return;
    }
    // Only a choice that is gone from the file is gone at the restart.
    if (!IniRegistryHelper::WriteIniString("General", "Lumora5Database", "",
                                           m_toolDataFolder + "/Settings.ini")) {
        MessageService::Show("The Lumora v5 database could not be cleared, so it will still be used after a "
                             "restart.\n\n" +
                                 IniRegistryHelper::LastFileProblem(),
                             MessageService::Buttons::OK, MessageService::Icon::Exclamation);
        return;
    }
    // Only the label changes, and no other setting is touched: the connection goes on until the
    // restart. With the button disabled the same entry is not cleared a second time.
    m_database->setText(" (Cleared, need to restart to choose new database)");
    m_clearDatabase->setEnabled(false);
}

// Runs in a fixed order: correct the field in hand, gather, validate, commit to the live settings,
// then store. A fault stops it before anything is committed. With a Store function the dialog
// stays open and SaveOver finishes the work; without one it closes at once with the settings
// changed in memory only.
void frmSettings::cmdOK_Click() {
    // While a save is under way the live settings already hold the edits. A second run would read
    // those as the values in force, and a failed save could then no longer bring the old ones
    // back.
    if (m_saving) {
        return;
    }
    // Enter confirms without the field losing the focus; its correction is still part of OK.
    if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        edit != nullptr && isAncestorOf(edit)) {
        CorrectLeftField(edit);
    }
    // Has to follow the correction above, so that the form gets the corrected text and not the raw
    // one.
    Gather();
    Form::Fault fault;
    // The fault says what to tell the user, which tab to show and which field to go to. Some
    // faults turn to their tab before the message and others after it; the focus is set last in
    // either case, because a field can take it only once its page is in front.
    if (!m_form.Validate(fault, m_library)) {
        if (!fault.TabAfterMessage) {
            m_tabs->setCurrentIndex(fault.Tab);
        }
        MessageService::Show(fault.Message, MessageService::Buttons::OK, fault.IconKind);
        if (fault.TabAfterMessage) {
            m_tabs->setCurrentIndex(fault.Tab);
        }
        QWidget* focus = nullptr;
        switch (fault.Focus) {
        case Form::Field::NetworkMaster:
            focus = m_networkMaster;
            break;
        case Form::Field::SerialEnabled:
            focus = m_serialEnabled;
            break;
        case Form::Field::SlavePort:
            focus = m_slavePortText;
            break;
        case Form::Field::SerialTCPPort:
            focus = m_tcpPort;
            break;
        case Form::Field::SlaveAllowedHosts:
            focus = m_slaveHosts;
            break;
        case Form::Field::SerialMasterAllowedHosts:
            focus = m_serialHosts;
            break;
        case Form::Field::None:
            break;
        }
        // A field can be at fault and disabled at once, and a disabled widget does not take the
        // focus. The user is then left on the right tab without a cursor in the field.
        if (focus != nullptr && focus->isEnabled()) {
            focus->setFocus();
        }
        return;
    }
    if (m_settings != nullptr && m_network != nullptr) {
        // The values in force, read now rather than when the dialog opened: a peer's
        // configuration command may have changed them meanwhile.
        const GeneralSettingsForm::InForce inForce =
            GeneralSettingsForm::InForce::Read(*m_settings, *m_network);
        // Changes the live settings before they are stored. The snapshot above must be taken
        // before this line, since it is all that Restore has to go back to if the write fails.
        m_form.Commit(*m_settings, *m_network);
        if (Store) {
            // The write runs beside the playout thread; the dialog stands meanwhile.
            ShowSaving(true);
            // The save can outlast the dialog. The callback carries a bare this pointer, so it
            // first asks the weak pointer whether the dialog still exists. The callback works on
            // widgets and must therefore run on the thread of the user interface. It carries its
            // own copy of the snapshot, because the local one is gone by then.
            const std::weak_ptr<const void> alive = m_lifetime;
            Store([this, alive, inForce](bool saved) {
                if (!alive.expired()) {
                    SaveOver(saved, inForce);
                }
            });
            // The dialog is not closed here: the callback decides. ShowSaving(true) came before
            // Store, so the order holds even if Store calls back before it returns.
            return;
        }
    }
    Cancelled = false;
    accept();
}

// Ends the save that cmdOK_Click began. The saving state must be lifted first, because reject does
// nothing but note the wish to close while m_saving is set. After a failure the dialog stays open
// for another try, unless the user asked to close it in the meantime.
void frmSettings::SaveOver(bool saved, const GeneralSettingsForm::InForce& inForce) {
    ShowSaving(false);
    if (!saved) {
        // Not saved: the program goes on with what it held, the dialog with the edits.
        inForce.Restore(*m_settings, *m_network);
        // The user pressed Escape or the close box during the save. Since nothing was stored, that
        // wish is now carried out as a cancel. After a successful save it needs no care, as the
        // dialog closes anyway.
        if (m_closeWanted) {
            reject();
        }
        return;
    }
    Cancelled = false;
    accept();
}

// Locks the tabs and both buttons while the save runs, so that the fields still match what is
// being stored. Escape and the close box cannot be disabled this way; reject deals with them
// through m_saving.
void frmSettings::ShowSaving(bool saving) {
    m_saving = saving;
    m_tabs->setEnabled(!saving);
    m_ok->setEnabled(!saving);
    m_cancel->setEnabled(!saving);
    if (saving) {
        setCursor(Qt::BusyCursor);
    } else {
        unsetCursor();
    }
}

void frmSettings::cmdCancel_Click() {
    reject();
}

void frmSettings::reject() {
    // The settings in force are already the edits while their save is under way: the dialog
    // ends as the save does.
    if (m_saving) {
        m_closeWanted = true;
        return;
    }
    // Cancel, Escape and the close box all end here: nothing is stored.
    Cancelled = true;
    m_closeWanted = false;
    QDialog::reject();
}

// One filter for all watched widgets: the two grids' viewports, the three cell editors, the label
// of the limit and the text fields. Returning true swallows the event, false lets the widget
// handle it as usual. The editors are tested before the general text fields, because two of them
// are line edits too and must not fall through to the field rules.
bool frmSettings::eventFilter(QObject* watched, QEvent* event) {
    // The fields' filters are installed while the dialog is still being built.
    if (m_presets != nullptr && watched == m_presets->viewport() &&
        event->type() == QEvent::MouseButtonRelease) {
        OpenPresetEditor();
        return false;
    }
    if (m_week != nullptr && watched == m_week->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_weekMouseDown = true;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            // The editor opens while the flag is still up, as OpenWeekEditor tests it; clearing it
            // first would keep the editor from ever opening.
            OpenWeekEditor();
            m_weekMouseDown = false;
        }
        return false;
    }
    if (watched != nullptr &&
        (watched == m_presetMode || watched == m_presetText || watched == m_weekEditor)) {
        auto* editor = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape) {
                // The editor's own: the dialog is neither confirmed nor cancelled.
                editor->hide();
                return true;
            }
            const QString text = key->text();
            // One ASCII character is kept as it is; everything else becomes 0. That covers a key
            // without text, such as an arrow, and a character of 128 or more: é is 233 and gives
            // 0.
            const char typed =
                text.size() == 1 && text[0].unicode() < 128 ? static_cast<char>(text[0].unicode()) : 0;
            // Which characters fit depends on the column being edited, so m_presetColumn must be
            // set before the editor is shown. Backspace arrives here as character 8 and is put to
            // TextKeyAllowed too, so that function has to let control characters through.
            if (watched == m_presetText && typed != 0 &&
                !PresetGridModel::TextKeyAllowed(m_presetColumn, typed)) {
                return true;
            }
            // Control keys (Backspace, Tab) keep their work; of the characters only digits go in.
            if (watched == m_weekEditor && !text.isEmpty() &&
                (typed == 0 || (typed >= 32 && !WeekGridModel::KeyAllowed(typed)))) {
                return true;
            }
        } else if (event->type() == QEvent::FocusIn) {
            GridEditorFocus(true);
            if (auto* edit = qobject_cast<QLineEdit*>(editor); edit != nullptr) {
                // Delayed until the pending events are done, so that the click or setFocus that
                // brought the focus does not undo the selection. The editor is named as the
                // timer's context, so nothing is called if it has been deleted by then.
                QTimer::singleShot(0, edit, &QLineEdit::selectAll);
            }
        } else if (event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // The mode list's own drop-down takes the focus for a moment; that is no leaving.
            if (reason != Qt::PopupFocusReason) {
                // Leaving the cell closes its editor without a further write: each keystroke or
                // choice has already been taken over as it was made. OK becomes the default button
                // again right after.
                editor->hide();
                GridEditorFocus(false);
            }
        }
        return false;
    }
    if (watched == m_maxPercDesc && event->type() == QEvent::MouseButtonRelease) {
        ApplyRules();
        return false;
    }
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit == nullptr) {
        return QDialog::eventFilter(watched, event);
    }
    if (event->type() == QEvent::FocusIn) {
        // After the click that gave the focus has placed the cursor, so typing replaces all.
        QTimer::singleShot(0, edit, &QLineEdit::selectAll);
    } else if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Keys that put no character into the field pass unchecked: arrows have no text, and
        // Backspace or Ctrl+V come as control characters below 32. The rules below therefore see
        // typed characters only, not pasted ones.
        if (text.size() != 1 || text[0].unicode() < 32) {
            return false;
        }
        const auto keys = static_cast<Keys>(edit->property(kKeysProperty).toInt());
        if (text[0].unicode() >= 128) {
            // Only plain digits and the point or sign make a number.
            return keys != Keys::Any && keys != Keys::NoSpace;
        }
        const char typed = static_cast<char>(text[0].unicode());
        switch (keys) {
        // NumericKeyFilter answers 0 for a key it refuses. The comparison turns that into true,
        // which swallows the key. The two cases below let one more character through before they
        // ask it: the point for the thresholds, the minus for the time adjustment.
        case Keys::Numeric:
            return GeneralHelper::NumericKeyFilter(typed, 1) == 0;
        case Keys::NumericPoint:
            return typed != '.' && GeneralHelper::NumericKeyFilter(typed, 1) == 0;
        case Keys::NumericMinus:
            return typed != '-' && GeneralHelper::NumericKeyFilter(typed, 1) == 0;
        case Keys::NoSpace:
            return typed == ' ';
        case Keys::Any:
            return false;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // The text is corrected as soon as the focus leaves, so the user sees the value that will
        // be used. cmdOK_Click makes the same call for a field that still has the focus.
        CorrectLeftField(edit);
    }
    return false;
}

// Puts right the text of six fields, each by its own rule in the form; any other field is left as
// it is, the grids' editors included. The two time fields hand over displayText instead of the
// text read above, since their rules need to see which places of the mask are blank.
void frmSettings::CorrectLeftField(QLineEdit* edit) {
    const std::string text = S(edit->text());
    if (edit == m_slavePortText) {
        edit->setText(Q(Form::CorrectSlavePort(text)));
    } else if (edit == m_networkMaster) {
        edit->setText(Q(Form::CorrectNetworkMaster(text)));
    } else if (edit == m_adjustMS) {
        edit->setText(Q(Form::CorrectAdjustMS(text)));
    } else if (edit == m_maxPerc) {
        edit->setText(Q(Form::CorrectMaxPercent(text)));
    } else if (edit == m_resyncDailyTime) {
        edit->setText(Q(Form::CorrectDailyTime(S(edit->displayText()))));
    } else if (edit == m_resyncHourlyTime) {
        edit->setText(Q(Form::CorrectHourlyTime(S(edit->displayText()))));
    }
}

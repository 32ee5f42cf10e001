// "Select Date": the modal date picker with its optional hour and minute panel.
#include "editors/frmDatePicker.h"

#include "controls/ControlUnits.h"
#include "controls/uPanel.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/IMainWindowServices.h"
#include "platform/DateTimeHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/MessageService.h"
#include "platform/TextCodec.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

namespace {

using namespace DatePickerRules;

// The time panel takes this colour when no main window services are set; the strip behind the
// hours bar takes it in either case.
constexpr int32_t PanelDesignColour = 0x00927670;
constexpr int32_t BarArrowColour = 13740192;
// Twips, like the other measures handed to Place. The width comes from the layout but the height
// is fixed: the buttons end at 4020 + 375 = 4395, which leaves 120 below them.
constexpr int32_t ClientHeight = 4515;

// Day numbers are what the date rules work in, while the month view works in QDate; DayOf and
// DateOf are the two crossings between them.
int32_t DayOf(const QDate& date) {
    return DateTimeHelper::DayFromYMD(date.year(), date.month(), date.day());
}

// QDate turns invalid when the parts form no real date, so a caller with an unchecked day number
// must test isValid() before using the result.
QDate DateOf(int32_t day) {
    int32_t year = 0, month = 0, dayOfMonth = 0;
    DateTimeHelper::YMDFromDay(day, year, month, dayOfMonth);
    return QDate(year, month, dayOfMonth);
}

std::string TextOf(const QLineEdit* field) {
    return TextCodec::FromQString(field->text());
}

// Starts from the widget's own palette so that its other roles survive. Without autoFillBackground
// a plain child widget would not paint its Window colour at all.
void SetColours(QWidget* widget, int32_t back, int32_t text) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, ControlUnits::ToQColor(back));
    palette.setColor(QPalette::WindowText, ControlUnits::ToQColor(text));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace

// Builds and wires the controls once, at their full-width positions. Start must run before the
// dialog is shown: it picks the layout, fixes the size and fills the fields. Each control has a Qt
// parent, which deletes it.
frmDatePicker::frmDatePicker(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Select Date"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFont(ControlUnits::MakeFont("Arial", 8));

    pnlOuter = new uPanel(this);
    pnlInner = new uPanel(pnlOuter);
    dtMonth = new QCalendarWidget(pnlInner);
    dtMonth->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    picTime = new QWidget(pnlInner);
    const QFont big = ControlUnits::MakeFont("Arial", 24, true);
    const QFont small = ControlUnits::MakeFont("Arial", 8, true);

    lblDay = new QLabel(picTime);
    lblDay->setFrameShape(QFrame::Box);
    lblDay->setAlignment(Qt::AlignCenter);
    lblDay->setFont(big);
    // Both fonts are kept because ShowReading switches lblDay between the day's name in the big
    // one and a mark in the small one.
    m_dayFont = big;
    m_markFont = small;
    txtDate = new QLineEdit(picTime);
    txtDate->setAlignment(Qt::AlignCenter);
    txtDate->setFont(big);
    txtHours = new QLineEdit(picTime);
    txtHours->setAlignment(Qt::AlignCenter);
    txtHours->setMaxLength(2);
    txtHours->setFont(big);
    auto* lblColon = new QLabel(QStringLiteral(":"), picTime);
    // No member holds this label; ApplyColours finds it again by this object name, so the two
    // spellings must agree. The same goes for lblBreakfast and lblDrive.
    lblColon->setObjectName(QStringLiteral("lblColon"));
    lblColon->setAlignment(Qt::AlignCenter);
    lblColon->setFont(big);
    txtMinutes = new QLineEdit(picTime);
    txtMinutes->setAlignment(Qt::AlignCenter);
    txtMinutes->setMaxLength(2);
    txtMinutes->setFont(big);
    cmdHourUp = new uPanel(picTime);
    cmdHourDown = new uPanel(picTime);
    cmdMinuteUp = new uPanel(picTime);
    cmdMinuteDown = new uPanel(picTime);
    for (uPanel* button : {cmdHourUp, cmdMinuteUp}) {
        button->SetCaptionText(QStringLiteral("\u25B2"));
    }
    for (uPanel* button : {cmdHourDown, cmdMinuteDown}) {
        button->SetCaptionText(QStringLiteral("\u25BC"));
    }
    auto* lblBreakfast = new QLabel(QStringLiteral("Breakfast"), picTime);
    lblBreakfast->setObjectName(QStringLiteral("lblBreakfast"));
    lblBreakfast->setFont(small);
    auto* lblDrive = new QLabel(QStringLiteral("DriveTime"), picTime);
    lblDrive->setObjectName(QStringLiteral("lblDrive"));
    lblDrive->setFont(small);
    auto* picture1 = new QWidget(picTime);
    picture1->setObjectName(QStringLiteral("Picture1"));
    SetColours(picture1, PanelDesignColour, 0xFFFFFF);
    scrollHours = new QScrollBar(Qt::Horizontal, picture1);
    // Matches the limit of 23 given to StepField and LimitField for the hours. With both steps at
    // 1, a click on the groove moves one hour, just as an arrow does.
    scrollHours->setRange(0, 23);
    scrollHours->setPageStep(1);
    scrollHours->setSingleStep(1);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);

    // Positions are relative to each widget's parent, not to the dialog. The inner panel ends at
    // 180 + 8595 = 8775, which leaves the same 180 margin inside the outer panel's 8955.
    Place(pnlOuter, OuterLeft, 120, 8955, 3795);
    Place(pnlInner, 180, 120, 8595, 3525);
    Place(dtMonth, MonthLeft, 120, MonthWidth, 3270);
    Place(picTime, TimePanelLeft, 120, TimePanelWidth, 3375);
    // The day, the hours' colon and the fields beside them edge to edge, none over another.
    Place(lblDay, 0, 0, 1140, 615);
    Place(txtDate, 1140, 0, 3015, 615);
    Place(cmdHourUp, 1200, 780, 855, 435);
    // The hours end at 1200 + 855 = 2055, where the colon starts, and 2055 + 225 = 2280 is where
    // the minutes start. Changing one width means moving its neighbours.
    Place(txtHours, 1200, 1260, 855, 675);
    Place(lblColon, 2055, 1320, 225, 555);
    Place(txtMinutes, 2280, 1260, 855, 675);
    Place(cmdMinuteUp, 2280, 780, 855, 435);
    Place(cmdHourDown, 1200, 2040, 855, 435);
    Place(cmdMinuteDown, 2280, 2040, 855, 435);
    Place(lblBreakfast, 1140, 2640, 810, 210);
    Place(lblDrive, 2580, 2640, 840, 210);
    // Replaces the 840 by 210 size just given with the size the text needs; the position stays.
    lblDrive->adjustSize();
    Place(picture1, 0, 2880, 4155, 375);
    Place(scrollHours, 0, 0, 4095, 315);
    Place(cmdOK, 6420, 4020, ButtonWidth, 375);
    Place(cmdCancel, 7740, 4020, ButtonWidth, 375);
    // Has to follow the creation of the panels, buttons and bar, since it uses them without a null
    // check.
    ApplyColours();

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(dtMonth, &QCalendarWidget::selectionChanged, this, [this] { dtMonth_DateClick(); });
    connect(dtMonth, &QCalendarWidget::activated, this, [this] { dtMonth_DateDblClick(); });
    connect(txtDate, &QLineEdit::textChanged, this, [this] { txtDate_Change(); });
    connect(txtHours, &QLineEdit::textChanged, this, [this] { txtHours_Change(); });
    connect(scrollHours, &QScrollBar::valueChanged, this, [this] { scrollHours_Change(); });
    // Only the text is set here; its change signal then runs txtHours_Change, which brings the bar
    // along. The minutes have no bar, so their buttons need no such follow-up.
    cmdHourUp->Clicked = [this] {
        txtHours->setText(TextCodec::ToQString(StepField(TextOf(txtHours), 1, 23)));
    };
    cmdHourDown->Clicked = [this] {
        txtHours->setText(TextCodec::ToQString(StepField(TextOf(txtHours), -1, 23)));
    };
    cmdMinuteUp->Clicked = [this] {
        txtMinutes->setText(TextCodec::ToQString(StepField(TextOf(txtMinutes), 1, 59)));
    };
    cmdMinuteDown->Clicked = [this] {
        txtMinutes->setText(TextCodec::ToQString(StepField(TextOf(txtMinutes), -1, 59)));
    };
    for (QLineEdit* field : {txtDate, txtHours, txtMinutes}) {
        field->installEventFilter(this);
    }
    // The month view takes Enter for itself: after a click on a day it reaches OK, the default
    // button, as it does from every other field.
    m_monthDays = dtMonth->findChild<QAbstractItemView*>();
    if (m_monthDays != nullptr) {
        m_monthDays->installEventFilter(this);
    }
}

// Runs one whole selection: Start fills the form, exec blocks until it is accepted or rejected,
// and Answer reads the controls while the form still exists.
SDate frmDatePicker::SelectDate(const SDate& StartDate, int32_t DisplayFields, QWidget* parent) {
    frmDatePicker form(parent);
    form.Start(StartDate, DisplayFields);
    // The modal loop keeps the program's timers and links running; the form lives on this
    // stack frame, which the loop returns to before anything here is destroyed.
    // A loop ended by a stop, not by OK, chooses nothing.
    if (form.exec() != QDialog::Accepted) {
        return Cancelled();
    }
    return form.Answer();
}

void frmDatePicker::Start(const SDate& StartDate, int32_t DisplayFields) {
    bCancelled = false;
    // Kept for later: dtMonth_DateDblClick uses it to decide whether a double-click finishes the
    // dialog, and Answer passes it on to the date rules.
    m_displayFields = DisplayFields;
    const Layout layout = LayoutFor(DisplayFields);
    picTime->setVisible(layout.TimePanelVisible);
    cmdMinuteUp->setVisible(layout.MinutesEditable);
    cmdMinuteDown->setVisible(layout.MinutesEditable);
    txtMinutes->setReadOnly(!layout.MinutesEditable);
    QPalette palette = txtMinutes->palette();
    palette.setColor(QPalette::Base,
                     ControlUnits::ToQColor(layout.MinutesEditable ? ControlUnits::SystemWindow
                                                                   : ControlUnits::SystemButtonFace));
    txtMinutes->setPalette(palette);
    Place(pnlInner, 180, 120, layout.InnerWidth, 3525);
    Place(pnlOuter, OuterLeft, 120, layout.OuterWidth, 3795);
    Place(cmdCancel, layout.CancelLeft, 4020, ButtonWidth, 375);
    Place(cmdOK, layout.OkLeft, 4020, ButtonWidth, 375);
    const double dpi = logicalDpiX();
    setFixedSize(ControlUnits::TwipsToPixels(layout.ClientWidth, dpi),
                 ControlUnits::TwipsToPixels(ClientHeight, dpi));

    const StartFields fields = StartFrom(StartDate, DateTimeHelper::NowSD());
    // A day the month view cannot show leaves it where it stands.
    const QDate date = DateOf(fields.Day);
    if (date.isValid() && date >= dtMonth->minimumDate() && date <= dtMonth->maximumDate()) {
        // The guard does not nest. If the selection really changes, dtMonth_DateClick runs inside
        // this call and leaves m_dateGuard false, which is why it is set again before ShowDate
        // below.
        m_dateGuard = true;
        dtMonth->setSelectedDate(date);
        m_dateGuard = false;
    }
    m_dateGuard = true;
    // Called even when nothing was selected above, because the month view signals only a changed
    // date. It shows the month view's own day rather than fields.Day, so field and month agree
    // even if the start day was out of range.
    ShowDate(DayOf(dtMonth->selectedDate()));
    m_dateGuard = false;
    txtHours->setText(TextCodec::ToQString(fields.Hours));
    txtMinutes->setText(TextCodec::ToQString(fields.Minutes));
    // The same text does not signal a change, but the bar must still follow it.
    txtHours_Change();
}

// The day comes from the month view, not from the text. That works because txtDate_Change moves
// the month view to each answerable day typed, and an empty field leaves the view's day standing.
SDate frmDatePicker::Answer() const {
    if (bCancelled) {
        return Cancelled();
    }
    return DatePickerRules::Answer(DayOf(dtMonth->selectedDate()), TextOf(txtHours), TextOf(txtMinutes),
                                   m_displayFields);
}

// The reverse of Place's conversion. Place stored whole pixels, so the result can differ slightly
// from the twips first asked for.
int32_t frmDatePicker::TwipsWidth(const QWidget* widget) const {
    return ControlUnits::PixelsToTwips(widget->width(), logicalDpiX());
}

int32_t frmDatePicker::TwipsLeft(const QWidget* widget) const {
    return ControlUnits::PixelsToTwips(widget->x(), logicalDpiX());
}

// Cancel, Escape and the close box all end up here. The flag is set before the base class ends the
// modal loop, so Answer already reports a cancellation when the caller resumes.
void frmDatePicker::reject() {
    bCancelled = true;
    QDialog::reject();
}

void frmDatePicker::closeEvent(QCloseEvent* event) {
    // The close box cancels: the form is hidden and the caller reads the cancelled answer.
    event->ignore();
    reject();
}

// Serves the month view's inner day grid and the three text fields. Returning true swallows the
// event; whatever falls through to the base class still reaches the control, so a field completes
// its own focus handling.
bool frmDatePicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_monthDays && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // click() does nothing on a disabled button, so Enter cannot get past a date that
            // ShowReading has refused. The key is swallowed either way.
            cmdOK->click();
            return true;
        }
    }
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (field == nullptr) {
        return QDialog::eventFilter(watched, event);
    }
    if (event->type() == QEvent::FocusIn) {
        // Queued: the click that gave the focus would otherwise place the caret and undo it.
        QTimer::singleShot(0, field, [field] { field->selectAll(); });
    } else if (event->type() == QEvent::FocusOut) {
        // Leaving a field tidies its contents: a date that parses is rewritten in the standard
        // form, while hours and minutes go through LimitField with 23 and 59.
        if (field == txtDate) {
            txtDate_LostFocus();
        } else if (field == txtHours) {
            txtHours->setText(TextCodec::ToQString(LimitField(TextOf(txtHours), 23)));
        } else if (field == txtMinutes) {
            txtMinutes->setText(TextCodec::ToQString(LimitField(TextOf(txtMinutes), 59)));
        }
    } else if (event->type() == QEvent::KeyPress && field != txtDate) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Arrow and modifier keys carry no text and pass through. A filter result of 0 means the
        // character is refused. The date field is exempt from this check, as its text is judged as
        // a whole by ReadDateText.
        if (!text.isEmpty() && GeneralHelper::NumericKeyFilter(text.at(0).unicode(), 1) == 0) {
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Takes twips, 1440 to the inch, relative to the parent. At 96 dpi a pixel is 15 twips, so a width
// of 1140 becomes 76 pixels. The horizontal dpi is used for both directions.
void frmDatePicker::Place(QWidget* widget, int32_t left, int32_t top, int32_t width, int32_t height) {
    const double dpi = logicalDpiX();
    widget->setGeometry(ControlUnits::TwipsToPixels(left, dpi), ControlUnits::TwipsToPixels(top, dpi),
                        ControlUnits::TwipsToPixels(width, dpi), ControlUnits::TwipsToPixels(height, dpi));
}

void frmDatePicker::ApplyColours() {
    int32_t form = ControlUnits::SystemButtonFace;
    int32_t panel = PanelDesignColour;
    int32_t back = ControlUnits::SystemWindow;
    // Without main window services the system colours and PanelDesignColour stand. With them, the
    // form takes the same back colour as the two panels.
    if (MainWindowServices != nullptr) {
        back = MainWindowServices->RendererBackColour(IMainWindowServices::Renderer::Default);
        panel = MainWindowServices->RendererPanelColour(IMainWindowServices::Renderer::Default);
        form = back;
    }
    // Derived from the panel colour actually chosen, so the text contrasts with whatever the
    // renderer supplies.
    const int32_t panelText =
        static_cast<int32_t>(GeneralHelper::ContrastColour(static_cast<uint32_t>(panel)));
    SetColours(this, form, ControlUnits::SystemWindowText);
    pnlOuter->SetBackColour(back);
    pnlInner->SetBackColour(back);
    SetColours(picTime, panel, panelText);
    for (const char* name : {"lblColon", "lblBreakfast", "lblDrive"}) {
        // A name that matches no label is passed over silently, and that label then misses these
        // colours.
        if (auto* label = picTime->findChild<QLabel*>(QString::fromLatin1(name))) {
            SetColours(label, panel, panelText);
        }
    }
    for (uPanel* button : {cmdHourUp, cmdHourDown, cmdMinuteUp, cmdMinuteDown}) {
        button->SetBackColour(ControlUnits::SystemButtonFace);
    }
    // The bar's arrows keep their light blue; its groove takes the renderer's back colour.
    QPalette palette = scrollHours->palette();
    palette.setColor(QPalette::Button, ControlUnits::ToQColor(BarArrowColour));
    palette.setColor(QPalette::Window, ControlUnits::ToQColor(back));
    scrollHours->setPalette(palette);
}

// Checks the date first, then the hours, then the minutes. A refused date needs no message box
// because ShowReading has already marked it; bad hours get a warning, while minutes are simply
// limited.
void frmDatePicker::cmdOK_Click() {
    // A date that gives no single day is said beside the field; OK waits until it is mended
    // or cleared, rather than answering the month view's day, which nobody typed.
    if (!DateFieldAnswerable(ReadDateText(TextOf(txtDate)))) {
        return;
    }
    // Enter presses OK without moving the focus, so the limiting done when a field is left may not
    // have happened yet. Hours and minutes are therefore dealt with again here.
    if (!HoursAcceptable(TextOf(txtHours))) {
        MessageService::Show(HoursWarning, MessageService::Buttons::OK, MessageService::Icon::Exclamation);
        return;
    }
    // A minute value above 59 would put the answer past its day; the field shows what OK took.
    txtMinutes->setText(TextCodec::ToQString(LimitField(TextOf(txtMinutes), 59)));
    accept();
}

void frmDatePicker::dtMonth_DateClick() {
    // The selection moved because of typing. Writing the date back now would replace the user's
    // text and caret in the middle of an edit.
    if (m_monthFromText) {
        return;
    }
    m_dateGuard = true;
    ShowDate(DayOf(dtMonth->selectedDate()));
    m_dateGuard = false;
}

// Closes the dialog only when the date alone is asked for. With other fields on show, a
// double-click merely selects the day, so the time can still be set.
void frmDatePicker::dtMonth_DateDblClick() {
    if (m_displayFields == FieldDate) {
        // The day double-clicked is the answer; the field shows it, whatever it held.
        m_dateGuard = true;
        ShowDate(DayOf(dtMonth->selectedDate()));
        m_dateGuard = false;
        accept();
    }
}

void frmDatePicker::txtDate_Change() {
    // Text written by ShowDate is not read back: ShowDate calls ShowReading itself with the day it
    // already knows.
    if (m_dateGuard) {
        return;
    }
    const TypedDate::Reading reading = ReadDateText(TextOf(txtDate));
    // The second test is needed because an empty field is answerable too but carries no day to
    // move to.
    if (DateFieldAnswerable(reading) && reading.What == TypedDate::Reading::Outcome::Day) {
        m_monthFromText = true;
        dtMonth->setSelectedDate(DateOf(reading.Day));
        m_monthFromText = false;
    }
    // Runs for every outcome, so OK and the day label follow each keystroke, including those that
    // make the date incomplete.
    ShowReading(reading);
}

// The single rule for whether OK may proceed: an empty field passes, a reading that is not a day
// fails, and a day passes only within the month view's minimum and maximum, both included.
bool frmDatePicker::DateFieldAnswerable(const TypedDate::Reading& reading) const {
    if (reading.What == TypedDate::Reading::Outcome::Empty) {
        return true;
    }
    if (reading.What != TypedDate::Reading::Outcome::Day) {
        return false;
    }
    const QDate date = DateOf(reading.Day);
    return date.isValid() && date >= dtMonth->minimumDate() && date <= dtMonth->maximumDate();
}

// Brings OK, the day label and both tooltips into line with a reading. The accepted branch must
// undo all that the refused one sets, or an old mark's font, wrapping or tooltip would linger.
void frmDatePicker::ShowReading(const TypedDate::Reading& reading) {
    const bool answerable = DateFieldAnswerable(reading);
    cmdOK->setEnabled(answerable);
    if (answerable) {
        // An empty field leaves the month view's day, which OK then takes: its name shows.
        const int32_t day =
            reading.What == TypedDate::Reading::Outcome::Day ? reading.Day : DayOf(dtMonth->selectedDate());
        lblDay->setFont(m_dayFont);
        lblDay->setWordWrap(false);
        lblDay->setText(TextCodec::ToQString(DayName(day)));
        lblDay->setToolTip(QString());
        txtDate->setToolTip(QString());
        return;
    }
    // Works on a copy, as only the wording changes; the caller's reading keeps its outcome.
    TypedDate::Reading shown = reading;
    if (shown.What == TypedDate::Reading::Outcome::Day) {
        // Read, but beyond the days the month view offers.
        shown.What = TypedDate::Reading::Outcome::Unreadable;
    }
    const QString why = TextCodec::ToQString(TypedDate::Explanation(TextOf(txtDate), shown));
    lblDay->setFont(m_markFont);
    lblDay->setWordWrap(true);
    lblDay->setText(TextCodec::ToQString(TypedDate::Mark(shown)));
    lblDay->setToolTip(why);
    txtDate->setToolTip(why);
}

// Text that does not parse is left as typed, with its mark, so the user can correct it. A day that
// parses but lies outside the month view's range is still refused, since ShowDate goes through
// ShowReading.
void frmDatePicker::txtDate_LostFocus() {
    int32_t day = 0;
    if (ParseDateText(TextOf(txtDate), day)) {
        m_dateGuard = true;
        ShowDate(day);
        m_dateGuard = false;
    }
}

// The field and the bar drive each other, and each side raises a guard while it writes to the
// other. Typing 7 moves the bar, whose handler returns at once, so the typed text is not rewritten
// through TwoDigits.
void frmDatePicker::txtHours_Change() {
    if (m_hoursGuard) {
        return;
    }
    m_barGuard = true;
    scrollHours->setValue(BarValueForHours(TextOf(txtHours)));
    m_barGuard = false;
}

void frmDatePicker::scrollHours_Change() {
    if (m_barGuard) {
        return;
    }
    // Stops txtHours_Change from setting the bar again while it is being dragged.
    m_hoursGuard = true;
    txtHours->setText(TextCodec::ToQString(TwoDigits(scrollHours->value())));
    m_hoursGuard = false;
}

// Callers hold m_dateGuard around this; otherwise setText would run txtDate_Change, which would
// read the text again and move the month view. The text must be set before ShowReading, which
// takes the field's contents for its explanation.
void frmDatePicker::ShowDate(int32_t day) {
    txtDate->setText(TextCodec::ToQString(DateText(day)));
    TypedDate::Reading reading;
    reading.What = TypedDate::Reading::Outcome::Day;
    reading.Day = day;
    ShowReading(reading);
}

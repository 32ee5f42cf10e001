// The advert-log viewer on screen: its navigation bar, the log list, printing and the keys.
#include "editors/frmAdLogViewer.h"

#include "controls/ControlUnits.h"
#include "controls/FormHelper.h"
#include "editors/PrintList.h"
#include "editors/cPrinterSurface.h"
#include "editors/cPrinting.h"
#include "editors/frmDatePicker.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/IMainWindowServices.h"
#include "foundation/twGeneral.h"
#include "platform/DateTimeHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/MessageService.h"
#include "platform/TextCodec.h"
#include "split/cSplit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>

namespace {

// The hourglass while a log is read or printed, restored on every way out.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { Restore(); }
    void Restore() {
        if (m_shown) {
            QGuiApplication::restoreOverrideCursor();
            m_shown = false;
        }
    }

private:
    bool m_shown = true;
};

void SetBackColour(QWidget* widget, QPalette::ColorRole role, int32_t colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, ControlUnits::ToQColor(colour));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

constexpr int32_t NavigationWidth = 6015;
constexpr int32_t ControlGap = 45;

} // namespace

frmAdLogViewer::frmAdLogViewer(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      Reader(std::make_unique<AdLogReader>()) {
    setObjectName(QStringLiteral("frmAdLogViewer"));
    setWindowTitle(QStringLiteral("View Log"));
    setModal(false);

    tbsView = new QFrame(this);
    tbsView->setObjectName(QStringLiteral("tbsView"));
    tbsView->setFrameShape(QFrame::StyledPanel);
    picNavigation = new QWidget(tbsView);
    picNavigation->setObjectName(QStringLiteral("picNavigation"));

    cmdStart = new QPushButton(QStringLiteral("Display Log From:"), picNavigation);
    cmdStart->setObjectName(QStringLiteral("cmdStart"));
    // Enter is View's wherever the focus stands. A dialog's button otherwise takes Enter itself
    // while it has the focus, and the date picker hands the focus back to this button.
    cmdStart->setAutoDefault(false);
    lblStartDay = new QLabel(picNavigation);
    lblStartDay->setObjectName(QStringLiteral("lblStartDay"));
    lblStartDay->setFrameShape(QFrame::Box);
    lblStartDay->setAlignment(Qt::AlignCenter);
    txtStartDate = new QLineEdit(picNavigation);
    txtStartDate->setObjectName(QStringLiteral("txtStartDate"));
    txtStartDate->setAlignment(Qt::AlignCenter);
    txtStarthour = new QLineEdit(picNavigation);
    txtStarthour->setObjectName(QStringLiteral("txtStarthour"));
    txtStarthour->setMaxLength(2);
    // Digits only; the editing keys still work, and pasted text that is no number is refused.
    txtStarthour->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), txtStarthour));
    txtStartMinutes = new QLineEdit(QStringLiteral("00"), picNavigation);
    txtStartMinutes->setObjectName(QStringLiteral("txtStartMinutes"));
    txtStartMinutes->setReadOnly(true);
    SetBackColour(txtStartMinutes, QPalette::Base, ControlUnits::SystemButtonFace);
    cmdView = new QPushButton(picNavigation);
    cmdView->setObjectName(QStringLiteral("cmdView"));
    cmdView->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    cmdView->setAccessibleName(QStringLiteral("View"));
    cmdView->setToolTip(QStringLiteral("View the log of the day from the hour"));
    cmdView->setDefault(true);
    cmdPrint = new QPushButton(picNavigation);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdPrint->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    cmdPrint->setAccessibleName(QStringLiteral("Print"));
    cmdPrint->setToolTip(QStringLiteral("Print the selected rows"));
    cmdPrint->setAutoDefault(false);
    cmdPrint->setEnabled(false);

    lViewLog = new QTreeWidget(tbsView);
    lViewLog->setObjectName(QStringLiteral("lViewLog"));
    lViewLog->setRootIsDecorated(false);
    lViewLog->setUniformRowHeights(true);
    lViewLog->setAllColumnsShowFocus(true);
    lViewLog->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lViewLog->setHeaderLabels({QStringLiteral("Time"), QStringLiteral("Cart"), QStringLiteral("Title"),
                               QStringLiteral("Scheduler Ref"), QStringLiteral("Notes")});
    lViewLog->header()->setStretchLastSection(false);

    connect(cmdStart, &QPushButton::clicked, this, [this] { cmdStart_Click(); });
    connect(cmdView, &QPushButton::clicked, this, [this] { cmdView_Click(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { PrintInfo(); });
    connect(txtStartDate, &QLineEdit::textChanged, this, [this] { txtStartDate_Change(); });

    SelectDate = [this](const SDate& start, int32_t displayFields) {
        return frmDatePicker::SelectDate(start, displayFields, this);
    };
    OpenPrinter = [] {
        auto surface = std::make_unique<cPrinterSurface>();
        std::string name = TextCodec::FromQString(surface->PrinterName());
        const bool installed = surface->Available();
        return Printer{std::move(surface), std::move(name), installed};
    };

    // Every key reaches the window first, so Escape closes it wherever the focus stands.
    for (QWidget* child : findChildren<QWidget*>()) {
        child->installEventFilter(this);
    }

    // The designed widths suit the designed font; a wider font widens the button and the two
    // date fields to their longest texts, so no weekday or month is cut short.
    const QFontMetrics metrics(font());
    int32_t weekday = 0;
    int32_t date = 0;
    const int32_t anyWeek = DateTimeHelper::DayFromYMD(2026, 12, 14);
    for (int32_t day = anyWeek; day < anyWeek + 7; ++day) {
        weekday = std::max(weekday, TextTwips(metrics, AdLogReader::WeekdayText(day)));
    }
    for (const char* mark : {TypedDate::UnreadableMark, TypedDate::AmbiguousMark, TypedDate::DayOrYearMark}) {
        weekday = std::max(weekday, TextTwips(metrics, mark));
    }
    for (int32_t month = 1; month <= 12; ++month) {
        date = std::max(
            date, TextTwips(metrics, AdLogReader::DateBoxText(DateTimeHelper::DayFromYMD(2026, month, 28))));
    }
    m_bar = {cmdStart, lblStartDay, txtStartDate, txtStarthour, txtStartMinutes, cmdView, cmdPrint};
    m_barWidths = {std::max(1755, TextTwips(metrics, "Display Log From:") + 240),
                   std::max(1035, weekday + 120),
                   std::max(1635, date + 240),
                   315,
                   315,
                   375,
                   315};

    // Load.
    ApplyColours();
    txtStartDate->setText(TextCodec::ToQString(AdLogReader::DateBoxText(DateTimeHelper::NowSD().Day + 1)));
    txtStarthour->setText(QStringLiteral("00"));
    resize(Px(FormWidth), Px(FormHeight));
    Layout();
    BuildColumns();
}

frmAdLogViewer::~frmAdLogViewer() = default;

int32_t frmAdLogViewer::Px(double twips) const {
    return ControlUnits::TwipsToPixels(twips, logicalDpiX());
}

int32_t frmAdLogViewer::TextTwips(const QFontMetrics& metrics, const std::string& text) const {
    return Twips(metrics.horizontalAdvance(TextCodec::ToQString(text)));
}

int32_t frmAdLogViewer::Twips(int32_t pixels) const {
    return ControlUnits::PixelsToTwips(pixels, logicalDpiX());
}

void frmAdLogViewer::Place(QWidget* widget, int32_t left, int32_t top, int32_t width, int32_t height) {
    widget->setGeometry(Px(left), Px(top), Px(std::max(width, 0)), Px(std::max(height, 0)));
}

void frmAdLogViewer::ApplyColours() {
    // The window takes the colour scheme's back colour, as the date picker does.
    const int32_t back = MainWindowServices != nullptr
                             ? MainWindowServices->RendererBackColour(IMainWindowServices::Renderer::Default)
                             : ControlUnits::SystemButtonFace;
    SetBackColour(this, QPalette::Window, back);
    SetBackColour(tbsView, QPalette::Window, back);
}

void frmAdLogViewer::BuildColumns() {
    // The designed widths suit the designed font; where this one draws a time or an
    // eight-character cart wider, those columns widen so that no time is cut short on screen
    // or on paper, and the notes give up the difference.
    const QFontMetrics metrics(lViewLog->font());
    const int32_t padding =
        Twips(2 * lViewLog->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, lViewLog) + 8);
    const int32_t timeWidth =
        std::max(600, Twips(metrics.horizontalAdvance(QStringLiteral("00:00:00"))) + padding);
    const int32_t cartWidth =
        std::max(600, Twips(metrics.horizontalAdvance(QStringLiteral("TSTRETCH"))) + padding);
    int32_t widths[] = {timeWidth, cartWidth, 3000, 1000};
    int32_t fixed = FixedColumnsWidth - (600 + 600 + 3000 + 1000);
    // Nor is a column narrower than its caption ("Scheduler Ref").
    const QFontMetrics headerMetrics(lViewLog->header()->font());
    const int32_t headerPadding =
        Twips(2 * lViewLog->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, lViewLog->header()) + 8);
    for (int column = 0; column < 4; ++column) {
        const QString caption = lViewLog->headerItem()->text(column);
        widths[column] =
            std::max(widths[column], Twips(headerMetrics.horizontalAdvance(caption)) + headerPadding);
        lViewLog->setColumnWidth(column, Px(widths[column]));
        fixed += widths[column];
    }
    lViewLog->setColumnWidth(4, Px(GeneralHelper::MaxLong(Twips(lViewLog->width()) - fixed, 0)));
}

void frmAdLogViewer::Layout() {
    if (isMinimized()) {
        return;
    }
    const int32_t frameWidth = Twips(width()) - 2 * FrameOffset;
    const int32_t frameHeight = Twips(height()) - 2 * FrameOffset;
    Place(tbsView, FrameOffset, FrameOffset, frameWidth, frameHeight);
    int32_t left = 0;
    for (std::size_t i = 0; i < m_barWidths.size(); ++i) {
        Place(m_bar[i], left, 0, m_barWidths[i], NavigationHeight);
        left += m_barWidths[i] + ControlGap;
    }
    Place(picNavigation, 120, NavigationTop, std::max(NavigationWidth, left - ControlGap), NavigationHeight);
    const int32_t listTop = NavigationTop + NavigationHeight + 60;
    Place(lViewLog, 120, listTop, frameWidth - 240, frameHeight - 120 - listTop);
}

void frmAdLogViewer::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    Layout();
}

void frmAdLogViewer::DisplayLog(cSplit* Split, int32_t LogDate, float StartSeconds) {
    if (Split == nullptr) {
        return;
    }
    m_split = Split;
    m_splitLife = Split->Lifetime();
    m_splitNumber = Split->SplitNumber();
    lViewLog->clear();
    txtStartDate->setText(TextCodec::ToQString(AdLogReader::DateBoxText(LogDate)));
    txtStarthour->setText(TextCodec::ToQString(AdLogReader::HourText(StartSeconds)));

    WaitCursor hourglass;
    const AdLogReader::Display display = Reader->Read(*Split, LogDate, StartSeconds);
    setWindowTitle(TextCodec::ToQString(display.Caption));
    ShowRows(display);
    cmdPrint->setEnabled(CanPrint());
    hourglass.Restore();
    if (display.ReadFailed) {
        twGeneral::ReportProblem("reading the advert log " + display.Path, display.Error, false);
    }
}

void frmAdLogViewer::ShowRows(const AdLogReader::Display& display) {
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(display.Rows.size()));
    for (const AdLogReader::Row& row : display.Rows) {
        items.append(new QTreeWidgetItem(QStringList{
            TextCodec::ToQString(row.Time), TextCodec::ToQString(row.Cart), TextCodec::ToQString(row.Title),
            TextCodec::ToQString(row.SchedulerRef), TextCodec::ToQString(row.Notes)}));
    }
    // One insertion: the list lays itself out once instead of once a row.
    lViewLog->addTopLevelItems(items);
    if (display.RowToSelect >= 1 && display.RowToSelect <= items.size()) {
        QTreeWidgetItem* selected = items[display.RowToSelect - 1];
        lViewLog->setCurrentItem(selected);
        lViewLog->scrollToItem(selected);
    }
}

bool frmAdLogViewer::CanPrint() const {
    return lViewLog->topLevelItemCount() >= 1;
}

void frmAdLogViewer::PrintInfo() {
    WaitCursor hourglass;
    // The pending clicks and paints run once before the print holds the thread. A close they
    // carry only hides the window: its deferred delete waits for the top-level loop, below
    // this handler, so the window is still here afterwards.
    const QPointer<frmAdLogViewer> self(this);
    QCoreApplication::processEvents();
    if (self == nullptr) {
        return;
    }
    Printer printer = OpenPrinter();
    if (!printer.Installed) {
        // Not a problem with a printer: there is none, which the user must put right.
        hourglass.Restore();
        MessageService::Show(
            "No printer is installed, so the Advert Log cannot be printed.\nInstall a printer "
            "and print again.",
            MessageService::Buttons::OK, MessageService::Icon::Exclamation);
        return;
    }
    std::string text;
    {
        cPrinting ViewPrint(printer.Surface.get());
        const PrintList list = PrintListFromTree(*lViewLog);
        const bool printed = ViewPrint.PrintListView(
            &list, "Advert Log for " + TextCodec::FromQString(txtStartDate->text()), true);
        text = printed ? "Your Advert Log has been printed on " + printer.DeviceName
                       : "There was a problem printing your Advert Log on " + printer.DeviceName +
                             ViewPrint.GetLastError();
    }
    hourglass.Restore();
    MessageService::Show(text, MessageService::Buttons::OK, MessageService::Icon::Information);
}

void frmAdLogViewer::cmdView_Click() {
    const std::string typed = TextCodec::FromQString(txtStartDate->text());
    const TypedDate::Reading reading = AdLogReader::ReadDateBox(typed);
    if (reading.What == TypedDate::Reading::Outcome::Ambiguous) {
        // Either day would be a guess: the operator says which.
        MessageService::Show(TypedDate::Explanation(typed, reading), MessageService::Buttons::OK,
                             MessageService::Icon::Information);
        return;
    }
    if (reading.What != TypedDate::Reading::Outcome::Day) {
        MessageService::Show("You must enter a valid Date to view", MessageService::Buttons::OK,
                             MessageService::Icon::Information);
        return;
    }
    const int32_t day = reading.Day;
    txtStartDate_LostFocus();
    // As in PrintInfo: a close among the pending events leaves the window in place until the
    // top-level loop, and it has let go of its split, so the display below does nothing.
    const QPointer<frmAdLogViewer> self(this);
    QCoreApplication::processEvents();
    if (self == nullptr) {
        return;
    }
    if (m_split != nullptr && ShownSplit() == nullptr) {
        MessageService::Show(SplitGoneMessage(m_splitNumber), MessageService::Buttons::OK,
                             MessageService::Icon::Information);
        return;
    }
    DisplayLog(ShownSplit(), day, AdLogReader::HourBoxSeconds(TextCodec::FromQString(txtStarthour->text())));
}

std::string frmAdLogViewer::SplitGoneMessage(int16_t SplitNumber) {
    return "Split " + GeneralHelper::LongToText(SplitNumber) +
           " is no longer in use, so its log cannot be shown. Choose a split's log from View > View Log.";
}

void frmAdLogViewer::cmdStart_Click() {
    int32_t day = 0;
    if (!AdLogReader::ParseDateBox(TextCodec::FromQString(txtStartDate->text()), day)) {
        day = DateTimeHelper::NowSD().Day;
    }
    const SDate start{day, AdLogReader::HourBoxSeconds(TextCodec::FromQString(txtStarthour->text()))};
    const SDate chosen = SelectDate(start, 3);
    if (chosen.Day <= 0) {
        return;
    }
    // The list stays as it is until View.
    txtStartDate->setText(TextCodec::ToQString(AdLogReader::DateBoxText(chosen.Day)));
    txtStarthour->setText(TextCodec::ToQString(AdLogReader::PickedHourText(chosen.Seconds)));
}

void frmAdLogViewer::txtStartDate_Change() {
    // The label names the day View will show, or says that the text gives none, so that no
    // weekday of an earlier text stands beside one that cannot be read.
    const std::string typed = TextCodec::FromQString(txtStartDate->text());
    const TypedDate::Reading reading = AdLogReader::ReadDateBox(typed);
    const std::string label = reading.What == TypedDate::Reading::Outcome::Day
                                  ? AdLogReader::WeekdayText(reading.Day)
                                  : TypedDate::Mark(reading);
    lblStartDay->setText(TextCodec::ToQString(label));
    const QString why = TextCodec::ToQString(TypedDate::Explanation(typed, reading));
    lblStartDay->setToolTip(why);
    txtStartDate->setToolTip(why);
}

void frmAdLogViewer::txtStartDate_LostFocus() {
    int32_t day = 0;
    if (AdLogReader::ParseDateBox(TextCodec::FromQString(txtStartDate->text()), day)) {
        txtStartDate->setText(TextCodec::ToQString(AdLogReader::DateBoxText(day)));
    }
    FormHelper::SelectAllText(txtStartDate);
}

bool frmAdLogViewer::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    if (watched == txtStartDate) {
        if (event->type() == QEvent::FocusIn) {
            FormHelper::SelectAllText(txtStartDate);
        } else if (event->type() == QEvent::FocusOut) {
            txtStartDate_LostFocus();
        }
    } else if (watched == txtStarthour && event->type() == QEvent::FocusIn) {
        FormHelper::SelectAllText(txtStarthour);
    }
    return QDialog::eventFilter(watched, event);
}

void frmAdLogViewer::Unload() {
    m_split = nullptr;
    m_splitLife.reset();
}

void frmAdLogViewer::reject() {
    Unload();
    QDialog::reject();
}

void frmAdLogViewer::closeEvent(QCloseEvent* event) {
    Unload();
    QDialog::closeEvent(event);
}

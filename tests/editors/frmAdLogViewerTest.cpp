// The advert-log viewer on screen: its state after load, a display and its rows, the date and
// hour boxes, View, the date picker, printing on a recording page and into a real PDF, a log
// that cannot be read, Escape, and the one window the services keep.
#include "editors/frmAdLogViewer.h"

#include "editors/cEditorsServices.h"
#include "editors/cPrinterSurface.h"
#include "platform/DateTimeHelper.h"
#include "split/AdvertLog_FN.h"
#include "split/cSplit.h"
#include "support/TestDataRoot.h"
#include "support/WaitLimit.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTreeWidget>

#include <gmock/gmock.h>

#include <cerrno>

namespace {

using ::testing::ElementsAre;

// The same day as the clock set in SetUp. It is a Monday, and the tests expect the weekday names
// that follow from that.
const int32_t kToday = DateTimeHelper::DayFromYMD(2026, 12, 14);
const int32_t kTomorrow = kToday + 1;

// The title and the reference are built from the cart, so cart 2 reads "Advert 2" and "REF-2" and
// a printed row can be told by any of its cells. The time is in seconds from midnight: 21600 is
// 06:00.
std::string ViewerLine(float seconds, const std::string& cart) {
    return AdvertLog_FN::MakeLogLineAtTime(seconds, "", cart, "Advert " + cart, "REF-" + cart, 30, false, "",
                                           1);
}

// A page that keeps the texts printed on it; it can be made to fail at its first text.
class RecordingPage : public IPrintSurface {
public:
    // The texts are kept in a vector of the test's own because the page itself is handed over to
    // the viewer in a unique_ptr. The test can read them however long the page lives, and several
    // pages can add to the same vector.
    explicit RecordingPage(std::vector<std::string>& texts) : Texts(texts) {}
    std::vector<std::string>& Texts;
    bool Fail = false;

    double PixelWidth() const override { return 15; }
    double PixelHeight() const override { return 15; }
    double PrintableWidth() const override { return 11000; }
    double PrintableHeight() const override { return 15000; }
    double CurrentX() const override { return m_x; }
    double CurrentY() const override { return m_y; }
    void SetCurrentX(double x) override { m_x = x; }
    void SetCurrentY(double y) override { m_y = y; }
    void SetFontBold(bool) override {}
    void SetFontSize(double) override {}
    void SetFontUnderline(bool) override {}
    void SetLineWidth(int32_t) override {}
    // Narrow enough that no cell is cut short; blanks after a cell's text are not kept.
    double TextWidth(const std::string& text) const override {
        return 20.0 * static_cast<double>(text.size());
    }
    // Trailing blanks are cut off. For a text of blanks only, find_last_not_of gives npos, and
    // adding 1 wraps that to 0, so the text becomes empty and is not kept. A failing page returns
    // before it keeps anything.
    bool PrintText(const std::string& text, bool lineBreak) override {
        if (Fail) {
            return false;
        }
        const std::string shown = text.substr(0, text.find_last_not_of(' ') + 1);
        if (!shown.empty()) {
            Texts.push_back(shown);
        }
        m_y += lineBreak ? 240 : 0;
        return true;
    }
    bool DrawLine(double, double, double, double, int32_t) override { return true; }
    bool DrawBox(double, double, double, double, int32_t) override { return true; }
    bool NewPage() override { return true; }
    bool EndDocument() override { return true; }
    void AbortDocument() override {}
    std::string ErrorText() const override { return "The printer is out of paper"; }

private:
    double m_x = 0;
    double m_y = 0;
};

class frmAdLogViewerTest : public PlatformTest {
protected:
    // The locale and the clock are set before any viewer is built, since a viewer takes its first
    // date as it loads. The split's names give work/AD261215.log for tomorrow. Nothing is written
    // to the source directory, so a day without a file in work has no copy at all.
    void SetUp() override {
        PlatformTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        SetNowLocal(2026, 12, 14, 10, 0, 0);
        Split.LogSourceDirectoryRaw = Path("source");
        Split.LogDestinationDirectoryRaw = Path("work");
        Split.LogFilePrefix = "AD";
        Split.LogFileDateFormat = "yymmdd";
        Split.LogFileExtension = "log";
        // Tomorrow: a break at 06:00 of two items, a break at 07:00, a break at 08:00.
        WriteLog(kTomorrow, {ViewerLine(21600, "1"), ViewerLine(21600, "2"), "", ViewerLine(25200, "3"), "",
                             ViewerLine(28800, "4")});
    }
    // The default locale belongs to the whole process, so it has to be put back or later tests
    // would read and write dates the British way.
    void TearDown() override {
        QLocale::setDefault(QLocale::c());
        PlatformTest::TearDown();
    }

    // An empty string among the lines becomes a blank line, which separates two breaks and takes a
    // row of its own in the list. The file name comes from the split itself, so the viewer looks
    // for the very file written here.
    void WriteLog(int32_t day, const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) {
            text += line + "\r\n";
        }
        WriteFile("work/" + Split.GetLogFileName(day, false), text);
    }

    static std::vector<std::string> Column(const QTreeWidget& list, int column) {
        std::vector<std::string> cells;
        for (int row = 0; row < list.topLevelItemCount(); ++row) {
            cells.push_back(list.topLevelItem(row)->text(column).toStdString());
        }
        return cells;
    }
    // Counts rows from 1, so that 0 can stand for no selection. Several selected rows give 0 as
    // well.
    static int SelectedRow(const QTreeWidget& list) {
        const QList<QTreeWidgetItem*> selected = list.selectedItems();
        return selected.size() == 1 ? list.indexOfTopLevelItem(selected[0]) + 1 : 0;
    }
    std::vector<std::string> MessageTexts() const {
        std::vector<std::string> texts;
        for (const MessageService::Message& message : Messages.Messages) {
            texts.push_back(message.Text);
        }
        return texts;
    }
    // sendEvent delivers the key before it returns, so the caller can check the window on the next
    // line without running the event loop.
    static void PressEscape(QWidget* widget) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
    }

    // Viewers keep a pointer to this split. It is a member of the fixture and so outlives every
    // viewer that is a local of a test.
    cSplit Split;
};

TEST_F(frmAdLogViewerTest, ALoadedViewerOffersTomorrowFromMidnightWithNothingToPrint) {
    frmAdLogViewer viewer;
    EXPECT_EQ(viewer.windowTitle(), "View Log");
    EXPECT_EQ(viewer.txtStartDate->text(), "15 December 2026");
    EXPECT_EQ(viewer.lblStartDay->text(), "Tuesday");
    // Two digits after loading, as after the date picker; DisplayLog writes the hour without a
    // leading zero.
    EXPECT_EQ(viewer.txtStarthour->text(), "00");
    EXPECT_EQ(viewer.txtStartMinutes->text(), "00");
    EXPECT_TRUE(viewer.txtStartMinutes->isReadOnly());
    EXPECT_FALSE(viewer.cmdPrint->isEnabled());
    EXPECT_FALSE(viewer.CanPrint());
    EXPECT_EQ(viewer.ShownSplit(), nullptr);
    // The two picture buttons say what they do.
    EXPECT_EQ(viewer.cmdView->toolTip(), "View the log of the day from the hour");
    EXPECT_EQ(viewer.cmdPrint->toolTip(), "Print the selected rows");
    // The notes take what the list's width leaves of the four fixed columns, whose times and
    // carts fit the font.
    const QTreeWidget& list = *viewer.lViewLog;
    // The first four columns are added up in twips, and the fifth has to take the rest of the
    // list's width less 315. The tolerance of 60 allows for the rounding between pixels and twips.
    int32_t fixed = 0;
    for (int column = 0; column < 4; ++column) {
        fixed += viewer.Twips(list.columnWidth(column));
    }
    EXPECT_NEAR(viewer.Twips(list.columnWidth(4)), viewer.Twips(list.width()) - fixed - 315, 60);
    EXPECT_NEAR(viewer.Twips(list.columnWidth(2)), 3000, 15);
    EXPECT_GE(list.columnWidth(0), list.fontMetrics().horizontalAdvance(QStringLiteral("00:00:00")));
    EXPECT_GE(viewer.Twips(list.columnWidth(1)), 600);
}

TEST_F(frmAdLogViewerTest, ADisplayFillsTheListSelectsTheStartAndANullSplitChangesNothing) {
    frmAdLogViewer viewer;
    viewer.DisplayLog(&Split, kTomorrow, 25200);
    EXPECT_EQ(viewer.windowTitle(), "View Advert Log : Tuesday, 15 December 2026");
    // The time stands only on the first item of a break. Cart 2 is also at 06:00 and its time cell
    // is empty, and the blank lines between the breaks are rows with empty cells.
    EXPECT_THAT(Column(*viewer.lViewLog, 0), ElementsAre("06:00:00", "", "", "07:00:00", "", "08:00:00"));
    EXPECT_THAT(Column(*viewer.lViewLog, 1), ElementsAre("1", "2", "", "3", "", "4"));
    // 25200 seconds is 07:00. Carts 1 and 2 and the blank row come before that break, so its first
    // item is row 4.
    EXPECT_EQ(SelectedRow(*viewer.lViewLog), 4);
    EXPECT_EQ(viewer.lViewLog->currentItem(), viewer.lViewLog->topLevelItem(3));
    EXPECT_EQ(viewer.txtStarthour->text(), "7");
    EXPECT_TRUE(viewer.cmdPrint->isEnabled());
    EXPECT_EQ(viewer.ShownSplit(), &Split);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // The call also brings another day and hour, so the unchanged title, rows and date show that a
    // null split stops it before anything is taken over.
    viewer.DisplayLog(nullptr, kToday, 0);
    EXPECT_EQ(viewer.windowTitle(), "View Advert Log : Tuesday, 15 December 2026");
    EXPECT_EQ(viewer.lViewLog->topLevelItemCount(), 6);
    EXPECT_EQ(viewer.txtStartDate->text(), "15 December 2026");
    EXPECT_EQ(viewer.ShownSplit(), &Split);

    // A day with neither copy empties the list, even after one with rows.
    viewer.DisplayLog(&Split, kToday, 0);
    EXPECT_EQ(viewer.windowTitle(), "View Advert Log : Monday, 14 December 2026(Not copied in yet)");
    EXPECT_EQ(viewer.lViewLog->topLevelItemCount(), 0);
    EXPECT_FALSE(viewer.cmdPrint->isEnabled());
    EXPECT_EQ(viewer.lblStartDay->text(), "Monday");
}

TEST_F(frmAdLogViewerTest, ViewShowsTheTypedDayFromTheTypedHourOrRefusesADateItCannotRead) {
    // The two breaks are at 10:00 and 11:00, so the typed hour 11 has to select cart 8 in row 3
    // and not the top row.
    WriteLog(kToday, {ViewerLine(36000, "9"), "", ViewerLine(39600, "8")});
    frmAdLogViewer viewer;
    viewer.DisplayLog(&Split, kTomorrow, 0);

    // It has the form of a date, but February has no 31st day. The label beside the box follows
    // the text at once, before View is clicked.
    viewer.txtStartDate->setText("31 February 2026");
    // No weekday of the earlier date stands beside a text that is no date.
    EXPECT_EQ(viewer.lblStartDay->text(), "Not a date");
    EXPECT_EQ(viewer.lblStartDay->toolTip(),
              "\"31 February 2026\" is not a date: type the day, the month and the year, as 14 Dec 2026 or "
              "2026-12-14.");
    viewer.cmdView_Click();
    EXPECT_THAT(MessageTexts(), ElementsAre("You must enter a valid Date to view"));
    EXPECT_EQ(Messages.Messages[0].IconKind, MessageService::Icon::Information);
    // The refused date leaves the rows of the earlier display in place.
    EXPECT_EQ(viewer.lViewLog->topLevelItemCount(), 6);

    viewer.txtStartDate->setText("2026-12-14");
    EXPECT_EQ(viewer.lblStartDay->text(), "Monday");
    EXPECT_EQ(viewer.lblStartDay->toolTip(), "");
    viewer.txtStarthour->setText("11");
    viewer.cmdView_Click();
    // View writes the day back in the long form, so the box no longer shows the text as it was
    // typed.
    EXPECT_EQ(viewer.txtStartDate->text(), "14 December 2026");
    EXPECT_THAT(Column(*viewer.lViewLog, 1), ElementsAre("9", "", "8"));
    EXPECT_EQ(SelectedRow(*viewer.lViewLog), 3);
    EXPECT_EQ(viewer.txtStarthour->text(), "11");
}

// Under the demo's C locale the short forms an operator types view their day; a text whose
// day and month could be either way round, or whose first number could be the year, is said
// beside the box, and View shows no day for it.
TEST_F(frmAdLogViewerTest, UnderTheCLocaleTheShortFormsViewTheirDayAndAnAmbiguousOneIsSaid) {
    QLocale::setDefault(QLocale::c());
    WriteLog(kToday, {ViewerLine(36000, "9")});
    frmAdLogViewer viewer;
    // Each of these has one possible reading: 14 cannot be a month, which settles the day, and
    // 12/14/26 cannot start with the year either, as 14 would then be the month.
    for (const char* text : {"12/14/26", "14/12/2026", "12/14/2026"}) {
        SCOPED_TRACE(text);
        // Puts 15 December and its six rows back before each text, so that a pass cannot rest on
        // what the text before it left behind.
        viewer.DisplayLog(&Split, kTomorrow, 0);
        viewer.txtStartDate->setText(text);
        EXPECT_EQ(viewer.lblStartDay->text(), "Monday");
        viewer.cmdView_Click();
        EXPECT_EQ(viewer.txtStartDate->text(), "14 December 2026");
        EXPECT_THAT(Column(*viewer.lViewLog, 1), ElementsAre("9"));
    }
    EXPECT_THAT(MessageTexts(), ::testing::IsEmpty());

    viewer.DisplayLog(&Split, kTomorrow, 0);
    // No number here is ruled out in any place: day first gives 12 June 2026, month first 6
    // December 2026 and year first 26 June 2012. The message has to name all three.
    viewer.txtStartDate->setText("12/06/26");
    EXPECT_EQ(viewer.lblStartDay->text(), "Day or month?");
    viewer.cmdView_Click();
    EXPECT_THAT(MessageTexts(),
                ElementsAre("\"12/06/26\" could be 12 June 2026, 6 December 2026 or 26 June 2012: type "
                            "the month as a name, as 12 Jun 2026, or the year first, as 2026-06-12."));
    // The text stays as typed, so the user can correct it, and the rows are still those of the
    // earlier display.
    EXPECT_EQ(viewer.txtStartDate->text(), "12/06/26");
    EXPECT_THAT(Column(*viewer.lViewLog, 1), ElementsAre("1", "2", "", "3", "", "4"));

    Messages.Messages.clear();
    // 14 cannot be a month, which leaves the day first or the year first: 14 December 2026 or 26
    // December 2014. The label therefore asks about the year and not about the month.
    viewer.txtStartDate->setText("14-12-26");
    EXPECT_EQ(viewer.lblStartDay->text(), "Day or year?");
    viewer.cmdView_Click();
    EXPECT_THAT(MessageTexts(),
                ElementsAre("\"14-12-26\" could be 14 December 2026 or 26 December 2014: type the "
                            "month as a name, as 14 Dec 2026, or the year first, as 2026-12-14."));
    EXPECT_EQ(viewer.txtStartDate->text(), "14-12-26");
    EXPECT_THAT(Column(*viewer.lViewLog, 1), ElementsAre("1", "2", "", "3", "", "4"));
}

TEST_F(frmAdLogViewerTest, ThePickerSetsTheBoxesInTwoDigitsAndLeavesTheListUntilView) {
    frmAdLogViewer viewer;
    viewer.DisplayLog(&Split, kTomorrow, 0);
    std::vector<SDate> starts;
    std::vector<int32_t> fields;
    SDate answer{kToday, 7 * 3600.0f};
    // Stands in for the date picker. It notes what it was started with and returns the answer,
    // which is captured by reference so that the test can change it between two clicks.
    viewer.SelectDate = [&](const SDate& start, int32_t displayFields) {
        starts.push_back(start);
        fields.push_back(displayFields);
        return answer;
    };
    viewer.txtStarthour->setText("5");
    viewer.cmdStart_Click();
    ASSERT_EQ(starts.size(), 1u);
    // The picker starts from what the boxes say, the shown day and the typed hour 5, and not from
    // the hour the log was displayed from.
    EXPECT_EQ(starts[0].Day, kTomorrow);
    EXPECT_EQ(starts[0].Seconds, 5 * 3600.0f);
    EXPECT_THAT(fields, ElementsAre(3));
    EXPECT_EQ(viewer.txtStartDate->text(), "14 December 2026");
    EXPECT_EQ(viewer.txtStarthour->text(), "07");
    // Today has no log in this test, so a display of the picked day would have emptied the list.
    // The six rows show that the picker changes the boxes alone.
    EXPECT_EQ(viewer.lViewLog->topLevelItemCount(), 6);

    // A date box that is no date starts the picker on today; a cancelled picker changes nothing.
    viewer.txtStartDate->setText("soon");
    answer = SDate{0, 0.0f};
    viewer.cmdStart_Click();
    EXPECT_EQ(starts[1].Day, kToday);
    EXPECT_EQ(viewer.txtStartDate->text(), "soon");
    EXPECT_EQ(viewer.txtStarthour->text(), "07");
}

TEST_F(frmAdLogViewerTest, PrintPrintsTheSelectedRowsUnderTheDateBoxAsItStandsAndSaysHowItWent) {
    frmAdLogViewer viewer;
    std::vector<std::string> printed;
    bool fail = false;
    // Each print asks for a printer again, so a change of the flag between two calls of PrintInfo
    // takes effect in the next page.
    viewer.OpenPrinter = [&] {
        auto page = std::make_unique<RecordingPage>(printed);
        page->Fail = fail;
        return frmAdLogViewer::Printer{std::move(page), "Office LaserJet"};
    };
    viewer.DisplayLog(&Split, kTomorrow, 0);
    // The display has already selected the row of its start, which would otherwise be printed
    // along with the two chosen here.
    viewer.lViewLog->clearSelection();
    viewer.lViewLog->topLevelItem(1)->setSelected(true);
    viewer.lViewLog->topLevelItem(5)->setSelected(true);
    viewer.txtStartDate->setText("Edited after the display");

    viewer.PrintInfo();
    // The heading is the date box's text as it stands, even when it is no date. Cart 2 is the
    // second item of its break, so no time is printed before it, while cart 4 opens its break and
    // has one. The notes are empty in both rows and add nothing.
    EXPECT_THAT(printed, ElementsAre("Advert Log for Edited after the display", "Time", "Cart", "Title",
                                     "Scheduler Ref", "Notes", "2", "Advert 2", "REF-2", "08:00:00", "4",
                                     "Advert 4", "REF-4"));
    fail = true;
    viewer.PrintInfo();

    // One message for each print, and the failed one ends with the page's own ErrorText.
    EXPECT_THAT(MessageTexts(), ElementsAre("Your Advert Log has been printed on Office LaserJet",
                                            "There was a problem printing your Advert Log on Office LaserJet"
                                            "The printer is out of paper"));
    for (const MessageService::Message& message : Messages.Messages) {
        EXPECT_EQ(message.IconKind, MessageService::Icon::Information);
    }
    // The wait cursor has to be taken off after the failed print too, or the whole application
    // would keep it.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(viewer.lViewLog->topLevelItemCount(), 6);
}

// With no printer installed the user gets a plain warning saying so, and nothing is printed; a
// log of one row can be printed.
TEST_F(frmAdLogViewerTest, WithoutAPrinterAPlainWarningSaysSoAndALogOfOneRowPrints) {
    frmAdLogViewer viewer;
    std::vector<std::string> printed;
    bool installed = false;
    // The third member says whether a printer is installed. A page is handed over even when it is
    // not, so the empty list of texts shows that the viewer looks at the flag and leaves the page
    // alone.
    viewer.OpenPrinter = [&] {
        return frmAdLogViewer::Printer{std::make_unique<RecordingPage>(printed), "", installed};
    };
    viewer.DisplayLog(&Split, kTomorrow, 0);
    viewer.PrintInfo();
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_THAT(Messages.Messages[0].Text, ::testing::StartsWith("No printer is installed"));
    EXPECT_EQ(Messages.Messages[0].IconKind, MessageService::Icon::Exclamation);
    EXPECT_THAT(printed, ::testing::IsEmpty());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // A log of a single row can still be printed.
    WriteLog(kTomorrow + 1, {ViewerLine(21600, "1")});
    viewer.DisplayLog(&Split, kTomorrow + 1, 0);
    ASSERT_EQ(viewer.lViewLog->topLevelItemCount(), 1);
    // A single row is the edge between an empty list, where Print is disabled, and a longer one.
    EXPECT_TRUE(viewer.cmdPrint->isEnabled());
    installed = true;
    viewer.lViewLog->topLevelItem(0)->setSelected(true);
    viewer.PrintInfo();
    EXPECT_THAT(printed, ::testing::Contains("Advert 1"));
    EXPECT_THAT(Messages.Messages.back().Text, ::testing::StartsWith("Your Advert Log has been printed"));
}

TEST_F(frmAdLogViewerTest, TheHourBoxTakesDigitsOnly) {
    frmAdLogViewer viewer;
    viewer.DisplayLog(&Split, kTomorrow, 0);
    viewer.txtStarthour->clear();
    // The characters are sent one by one as key presses, because setText would go past the filter
    // for typed keys. Of the seven only 1 and 2 may reach the box; the blank, the minus sign and
    // the point are refused like the letters.
    for (const QChar character : QString("a1 -.2x")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
        QApplication::sendEvent(viewer.txtStarthour, &press);
    }
    EXPECT_EQ(viewer.txtStarthour->text(), "12");
}

TEST_F(frmAdLogViewerTest, ARealPdfHoldsTheHeadingAndTheSelectedRowsOnly) {
    const QString pdfToText = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    ASSERT_FALSE(pdfToText.isEmpty()) << "pdftotext (poppler-utils) is needed";
    const std::string pdf = Path("advert-log.pdf");
    frmAdLogViewer viewer;
    viewer.OpenPrinter = [&] {
        return frmAdLogViewer::Printer{std::make_unique<cPrinterSurface>(QString::fromStdString(pdf)), "PDF"};
    };
    viewer.DisplayLog(&Split, kTomorrow, 0);
    viewer.lViewLog->clearSelection();
    viewer.lViewLog->topLevelItem(1)->setSelected(true);
    // Rows 1 and 5 by index are carts 2 and 4. Carts 1 and 3 stay unselected and must be missing
    // from the file.
    viewer.lViewLog->topLevelItem(5)->setSelected(true);
    viewer.PrintInfo();
    ASSERT_THAT(MessageTexts(), ElementsAre("Your Advert Log has been printed on PDF"));

    QProcess process;
    process.start(pdfToText, {QString::fromStdString(pdf), QStringLiteral("-")});
    ASSERT_TRUE(WaitLimit::Finished(process, 60000));
    const std::string text = process.readAllStandardOutput().toStdString();
    EXPECT_NE(text.find("Advert Log for 15 December 2026"), std::string::npos) << text;
    EXPECT_NE(text.find("08:00:00"), std::string::npos) << text;
    EXPECT_NE(text.find("Advert 2"), std::string::npos) << text;
    EXPECT_NE(text.find("Advert 4"), std::string::npos) << text;
    // The heading cannot upset this check: it holds "Advert Log", which does not match "Advert 1".
    EXPECT_EQ(text.find("Advert 1"), std::string::npos) << text;
    EXPECT_EQ(text.find("Advert 3"), std::string::npos) << text;
}

// A log that cannot be opened once it passed its length test.
class RefusingReader : public AdLogReader {
protected:
    // Fails the way fopen does, with a null pointer and the reason in errno. EACCES is the code
    // behind "Permission denied" in the message the test expects.
    std::FILE* OpenForReading(const std::string&) override {
        errno = EACCES;
        return nullptr;
    }
};

TEST_F(frmAdLogViewerTest, ALogThatCannotBeReadLeavesTheListEmptyAndSaysWhichAndWhy) {
    frmAdLogViewer viewer;
    // Fills the list with six rows first, so that the empty list further down shows the failed
    // read clearing it.
    viewer.DisplayLog(&Split, kTomorrow, 0);
    viewer.Reader = std::make_unique<RefusingReader>();
    // The same split and day as before; only the reader differs, so the file is still there and
    // the failure comes from opening it.
    viewer.DisplayLog(&Split, kTomorrow, 0);
    EXPECT_EQ(viewer.lViewLog->topLevelItemCount(), 0);
    EXPECT_FALSE(viewer.cmdPrint->isEnabled());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_EQ(Messages.Messages[0].Text, "There was a problem reading the advert log " +
                                             Path("work/AD261215.log") +
                                             " and the error's description was reported as : \n\n"
                                             "\"Permission denied\"");
    EXPECT_EQ(Messages.Messages[0].IconKind, MessageService::Icon::Exclamation);
}

TEST_F(frmAdLogViewerTest, TheServicesKeepOneViewerThatEscapeClosesAndTheNextDisplayLoadsAfresh) {
    // Shares both directories with the fixture's split and differs in the prefix, so the two
    // splits have separate logs for the same day. One cart against six rows tells which log is
    // shown.
    cSplit other;
    other.LogDestinationDirectoryRaw = Path("work");
    other.LogSourceDirectoryRaw = Path("source");
    other.LogFilePrefix = "NO";
    other.LogFileDateFormat = "yymmdd";
    other.LogFileExtension = "log";
    WriteFile("work/" + other.GetLogFileName(kTomorrow, false), ViewerLine(43200, "55") + "\r\n");

    cEditorsServices services;
    services.DisplayLog(&Split, kTomorrow, 0);
    // A QPointer turns null when its window is deleted, which lets the test see below that the
    // viewer is really gone and not just hidden.
    QPointer<frmAdLogViewer> first = services.AdLogViewer();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->lViewLog->topLevelItemCount(), 6);

    services.DisplayLog(&other, kTomorrow, 0);
    // The second display uses the window that is already open, and the rows of the first split are
    // replaced, not added to.
    EXPECT_EQ(services.AdLogViewer(), first.data());
    EXPECT_THAT(Column(*first->lViewLog, 1), ElementsAre("55"));
    EXPECT_EQ(first->ShownSplit(), &other);

    // Escape in the list closes the window, which lets go of its split and goes.
    PressEscape(first->lViewLog);
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(first->ShownSplit(), nullptr);
    // Closing only asks for a later deletion, and no event loop runs here to carry it out, so the
    // pending deletion is delivered by hand. After it the services must have dropped their pointer
    // as well, or the next display would use a deleted window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(services.AdLogViewer(), nullptr);

    services.DisplayLog(&Split, kTomorrow, 3600);
    ASSERT_NE(services.AdLogViewer(), nullptr);
    EXPECT_EQ(services.AdLogViewer()->lViewLog->topLevelItemCount(), 6);
    // 3600 seconds is 01:00, which a new viewer shows as "1". No hour is carried over from the
    // closed one.
    EXPECT_EQ(services.AdLogViewer()->txtStarthour->text(), "1");
}

TEST_F(frmAdLogViewerTest, EnterInTheHourBoxViewsTheTypedDayAndHour) {
    frmAdLogViewer viewer;
    viewer.show();
    viewer.DisplayLog(&Split, kTomorrow, 0);
    viewer.txtStarthour->setFocus();
    viewer.txtStarthour->setText("8");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(viewer.txtStarthour, &enter);
    // The display from midnight had selected the top row. 8 o'clock is cart 4 in row 6, so the
    // selection shows that Enter ran View with the typed hour.
    EXPECT_EQ(SelectedRow(*viewer.lViewLog), 6);
    EXPECT_EQ(viewer.txtStarthour->text(), "8");
}

// The date picker hands the focus back to the button that opened it: Enter there is View's
// too, as it is after a date typed into the box.
TEST_F(frmAdLogViewerTest, EnterViewsTheDayWhereverTheFocusStandsAndNeverOpensThePicker) {
    WriteLog(kToday, {ViewerLine(36000, "9"), "", ViewerLine(39600, "8")});
    // Each case names the widget that has the focus when Enter is pressed, and whether the day got
    // into the box by the picker or by typing. Either way the box then says 14 December.
    const struct {
        const char* Focus;
        bool Picked; // the day chosen in the picker, else typed
    } cases[] = {{"txtStartDate", false}, {"cmdStart", true}};
    for (const auto& c : cases) {
        frmAdLogViewer viewer;
        int picks = 0;
        viewer.SelectDate = [&](const SDate&, int32_t) {
            ++picks;
            return SDate{kToday, 0.0f};
        };
        viewer.show();
        viewer.DisplayLog(&Split, kTomorrow, 0);
        SCOPED_TRACE(c.Focus);
        // Finds the widget by its Qt object name, so the viewer must give these widgets the names
        // used in the table.
        QWidget* focus = viewer.findChild<QWidget*>(c.Focus);
        ASSERT_NE(focus, nullptr);
        focus->setFocus();
        if (c.Picked) {
            viewer.cmdStart->click();
        } else {
            viewer.txtStartDate->setText("14 December 2026");
        }
        // Taken after the click, so it is 1 where the picker was used and 0 where the date was
        // typed. Enter must not raise it, though a focused button could take that key as a click.
        const int picked = picks;
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(focus, &enter);
        EXPECT_EQ(picks, picked);
        EXPECT_THAT(Column(*viewer.lViewLog, 1), ElementsAre("9", "", "8"));
    }
}

// In a locale whose short date has a two-digit year, a typed year is this century's, and the
// year written out is taken too.
TEST_F(frmAdLogViewerTest, AShortDateWithATwoDigitYearIsReadInThisCentury) {
    // The American short date puts the month first and has two digits for the year. Qt by itself
    // reads such a year as 19xx, which would make 26 the year 1926, a day without a log.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    WriteLog(kToday, {ViewerLine(36000, "9"), "", ViewerLine(39600, "8")});
    frmAdLogViewer viewer;
    viewer.DisplayLog(&Split, kTomorrow, 0);
    viewer.txtStartDate->setText("12/14/26");
    EXPECT_EQ(viewer.lblStartDay->text(), "Monday");
    viewer.cmdView_Click();
    EXPECT_EQ(viewer.txtStartDate->text(), "14 December 2026");
    EXPECT_THAT(Column(*viewer.lViewLog, 1), ElementsAre("9", "", "8"));
    // The same locale with the year in four digits. This is the day with six rows, so the count
    // shows that the list moved on from today's three.
    viewer.txtStartDate->setText("12/15/2026");
    viewer.cmdView_Click();
    EXPECT_EQ(viewer.txtStartDate->text(), "15 December 2026");
    EXPECT_EQ(viewer.lViewLog->topLevelItemCount(), 6);
    // Both texts were taken without a question or a refusal.
    EXPECT_TRUE(Messages.Messages.empty());
}

TEST_F(frmAdLogViewerTest, EscapeInATextBoxClosesTheWindowToo) {
    frmAdLogViewer viewer;
    viewer.show();
    // The key goes to the date box and not to the window, so the box must not keep Escape to
    // itself.
    PressEscape(viewer.txtStartDate);
    EXPECT_FALSE(viewer.isVisible());
}

} // namespace

// The date picker on screen: its answers for each set of fields, cancelling in each way, the
// spin buttons, the hour field and bar keeping each other in step, the hour warning, the date
// field, and one real modal call.
#include "editors/frmDatePicker.h"

#include "controls/uPanel.h"
#include "platform/Clock.h"
#include "platform/DateTimeHelper.h"
#include "platform/NestedEventLoops.h"
#include "support/TestDataRoot.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Checks the date picker mainly without its modal loop: Start fills the form from a day and a set
// of fields, the widgets are driven directly, and Answer is read once the form is confirmed or
// cancelled. The fields value is 1 for the date alone, 3 for date and whole hours, and 7 for date,
// hours and minutes. An SDate pairs a day number with the seconds since midnight, so 27930 is 7 *
// 3600 + 45 * 60 + 30, and an answer with day 0 means that nothing was chosen. The last two tests
// call SelectDate itself and act on the picker from timers, because that call returns only when
// the picker's loop has ended.
const SDate Start{40524, 27930.0f}; // Sunday 12 December 2010, 07:45:30

class frmDatePickerTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // The default locale holds for the whole process and affects how dates are read and shown,
        // so it is fixed here and put back to the C locale in TearDown, before the base fixture is
        // taken down.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    }
    void TearDown() override {
        QLocale::setDefault(QLocale::c());
        PlatformTest::TearDown();
    }

    // Sends a press and a release at the panel's centre straight to it, so the form need not be on
    // screen. The release names the left button as its cause but reports no button as still held,
    // as a real release does.
    static void Click(uPanel* panel) {
        const QPointF centre(panel->width() / 2.0, panel->height() / 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, centre, panel->mapToGlobal(centre), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(panel, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, centre, panel->mapToGlobal(centre), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(panel, &release);
    }
    // The event goes to the given widget whether or not it has the focus, so hidden forms can be
    // tested too. A key the widget does not use passes on to its parents, which is how Escape or
    // Return in a field reaches the form.
    static void Key(QWidget* widget, int key, const QString& text = QString()) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(widget, &release);
    }
    static void Type(QLineEdit* field, const QString& text) {
        for (const QChar character : text) {
            Key(field, character.unicode(), QString(character));
        }
    }
    // Only tells the field that it has lost the focus. No other widget takes it, yet the field
    // does its tidying as if the user had tabbed away.
    static void LeaveField(QLineEdit* field) {
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(field, &leave);
    }
};

TEST_F(frmDatePickerTest, AllFieldsStartFromTheStartAndOkAnswersHoursAndMinutes) {
    frmDatePicker form;
    form.Start(Start, 7);
    EXPECT_EQ(form.windowTitle(), "Select Date");
    EXPECT_EQ(form.dtMonth->selectedDate(), QDate(2010, 12, 12));
    EXPECT_EQ(form.txtDate->text(), "12 Dec 2010");
    EXPECT_EQ(form.lblDay->text(), "Sun");
    EXPECT_EQ(form.txtHours->text(), "07");
    EXPECT_EQ(form.txtMinutes->text(), "45");
    EXPECT_EQ(form.scrollHours->value(), 7);
    EXPECT_FALSE(form.txtMinutes->isReadOnly());
    form.cmdOK->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    const SDate answer = form.Answer();
    EXPECT_EQ(answer.Day, 40524);
    // The 30 seconds of the start are dropped, leaving 7 * 3600 + 45 * 60 = 27900.
    EXPECT_EQ(answer.Seconds, 27900.0f);
}

TEST_F(frmDatePickerTest, DateAndHoursLockTheMinutesAndAnswerWholeHours) {
    frmDatePicker form;
    form.Start(Start, 3);
    EXPECT_EQ(form.txtMinutes->text(), "45");
    EXPECT_TRUE(form.txtMinutes->isReadOnly());
    // The form is never shown here, so isVisible would be false for every child. isHidden tells
    // whether the form itself hid the button.
    EXPECT_TRUE(form.cmdMinuteUp->isHidden());
    EXPECT_TRUE(form.cmdMinuteDown->isHidden());
    form.cmdOK->click();
    EXPECT_EQ(form.Answer().Day, 40524);
    // The minutes still read 45 but do not count: 7 * 3600 = 25200.
    EXPECT_EQ(form.Answer().Seconds, 25200.0f);
}

TEST_F(frmDatePickerTest, PanelWidthsFollowTheTimePanel) {
    frmDatePicker form;
    form.Start(Start, 7);
    EXPECT_FALSE(form.picTime->isHidden());
    // The tolerance of 15 twips is one pixel at 96 dots per inch, which allows for rounding
    // between the two units.
    EXPECT_NEAR(form.TwipsWidth(form.pnlInner), 8595, 15);
    EXPECT_NEAR(form.TwipsWidth(form.pnlOuter), 8955, 15);
    // The same form is started again, so it has to shrink after having been wide. Both panels lose
    // 4500 twips, and the outer one stays 360 wider than the inner.
    form.Start(Start, 1);
    EXPECT_TRUE(form.picTime->isHidden());
    EXPECT_NEAR(form.TwipsWidth(form.pnlInner), 4095, 15);
    EXPECT_NEAR(form.TwipsWidth(form.pnlOuter), 4455, 15);
    // Cancel keeps to the right edge of the narrower form.
    EXPECT_NEAR(form.TwipsLeft(form.cmdCancel) + form.TwipsWidth(form.cmdCancel) + 240,
                form.TwipsWidth(&form), 15);
}

TEST_F(frmDatePickerTest, ADoubleClickConfirmsOnlyWhenTheDateAloneIsAsked) {
    for (const int32_t fields : {1, 3, 7}) {
        frmDatePicker form;
        form.Start(Start, fields);
        // A real double click selects the day before the calendar reports it as activated, so the
        // test follows the same order. The 14th is two days after the start, hence day 40526.
        form.dtMonth->setSelectedDate(QDate(2010, 12, 14));
        emit form.dtMonth->activated(QDate(2010, 12, 14));
        EXPECT_EQ(form.result() == QDialog::Accepted, fields == 1) << fields;
        EXPECT_EQ(form.txtDate->text(), "14 Dec 2010");
        EXPECT_EQ(form.lblDay->text(), "Tue");
        if (fields == 1) {
            EXPECT_EQ(form.Answer().Day, 40526);
            EXPECT_EQ(form.Answer().Seconds, 0.0f);
        }
    }
}

TEST_F(frmDatePickerTest, CancelEscapeAndTheCloseBoxEachAnswerNothing) {
    const std::vector<std::function<void(frmDatePicker&)>> ways = {
        [](frmDatePicker& form) { form.cmdCancel->click(); },
        [](frmDatePicker& form) { Key(form.txtHours, Qt::Key_Escape); },
        [](frmDatePicker& form) { form.close(); },
    };
    for (std::size_t way = 0; way < ways.size(); ++way) {
        frmDatePicker form;
        form.Start(Start, 7);
        // The form is shown so that being invisible afterwards proves it closed. Another day is
        // picked first, so that neither it nor the start may turn up in the answer.
        form.show();
        form.dtMonth->setSelectedDate(QDate(2010, 12, 20));
        ways[way](form);
        EXPECT_TRUE(form.bCancelled) << way;
        EXPECT_FALSE(form.isVisible()) << way;
        EXPECT_EQ(form.Answer().Day, 0) << way;
        EXPECT_EQ(form.Answer().Seconds, 0.0f) << way;
    }
}

TEST_F(frmDatePickerTest, AStartWithNoDayShowsTodayAndNow) {
    // The clock is fixed because a start with day 0 takes its date and time from it, and late in
    // the day, so that hour and minute differ plainly from an empty time.
    SetNowLocal(2026, 12, 14, 23, 51, 30);
    frmDatePicker form;
    form.Start(SDate{0, -1.0f}, 7);
    EXPECT_EQ(form.dtMonth->selectedDate(), QDate(2026, 12, 14));
    EXPECT_EQ(form.txtDate->text(), "14 Dec 2026");
    EXPECT_EQ(form.lblDay->text(), "Mon");
    EXPECT_EQ(form.txtHours->text(), "23");
    EXPECT_EQ(form.txtMinutes->text(), "51");
}

TEST_F(frmDatePickerTest, SpinButtonsStopAtTheEnds) {
    frmDatePicker form;
    // At 23:59 neither button may wrap round, and the minute must not carry over into the hour.
    // The second half checks the same at 00:00.
    form.Start(SDate{40524, 23 * 3600 + 59 * 60}, 7);
    Click(form.cmdHourUp);
    Click(form.cmdMinuteUp);
    EXPECT_EQ(form.txtHours->text(), "23");
    EXPECT_EQ(form.txtMinutes->text(), "59");
    form.Start(SDate{40524, 0}, 7);
    Click(form.cmdHourDown);
    Click(form.cmdMinuteDown);
    EXPECT_EQ(form.txtHours->text(), "00");
    EXPECT_EQ(form.txtMinutes->text(), "00");
    // One step up from 00 changes both the field and the bar, which shows that the clicks do reach
    // the buttons and that the fields above stood still because of the limit.
    Click(form.cmdHourUp);
    EXPECT_EQ(form.txtHours->text(), "01");
    EXPECT_EQ(form.scrollHours->value(), 1);
}

TEST_F(frmDatePickerTest, AnHourAbove23GetsTheWarningAtOkAndIsLimitedWhenTheFieldIsLeft) {
    frmDatePicker form;
    form.Start(Start, 7);
    form.show();
    // With the 07 selected, the first digit replaces it instead of being added to it.
    form.txtHours->selectAll();
    Type(form.txtHours, "9x9"); // the letter is swallowed
    EXPECT_EQ(form.txtHours->text(), "99");
    // The bar stops at its upper end of 23 while the field keeps the 99 as typed, so OK still has
    // the wrong hour to warn about.
    EXPECT_EQ(form.scrollHours->value(), 23);
    Key(form.txtHours, Qt::Key_Return, "\r");
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_EQ(Messages.Messages[0].Text, "You must enter a time from 0 to 23");
    EXPECT_EQ(Messages.Messages[0].IconKind, MessageService::Icon::Exclamation);
    EXPECT_TRUE(form.isVisible());
    // Leaving the field brings 99 down to 23, so the same Enter that was refused before now
    // confirms. The minutes keep their 45.
    LeaveField(form.txtHours);
    EXPECT_EQ(form.txtHours->text(), "23");
    EXPECT_EQ(form.scrollHours->value(), 23);
    Key(form.txtHours, Qt::Key_Return, "\r");
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.Answer().Seconds, 23 * 3600 + 45 * 60);
}

TEST_F(frmDatePickerTest, MinutesAbove59AtOkCountAs59) {
    frmDatePicker form;
    form.Start(Start, 7);
    form.txtMinutes->setText("99");
    // Unlike an hour that is too high, 99 minutes do not hold up OK: they are brought down to 59
    // and the answer is 7 * 3600 + 59 * 60 = 28740 seconds.
    form.cmdOK->click();
    EXPECT_EQ(form.txtMinutes->text(), "59");
    EXPECT_EQ(form.Answer().Seconds, 7 * 3600 + 59 * 60);
    form.txtMinutes->setText("99");
    LeaveField(form.txtMinutes);
    EXPECT_EQ(form.txtMinutes->text(), "59");
}

TEST_F(frmDatePickerTest, TheHourBarAndTheHourFieldFollowEachOther) {
    frmDatePicker form;
    form.Start(Start, 7);
    // A value set from the bar is written with two digits, so 6 becomes 06.
    form.scrollHours->setValue(6);
    EXPECT_EQ(form.txtHours->text(), "06");
    form.txtHours->setText("17");
    EXPECT_EQ(form.scrollHours->value(), 17);
    // Typing a single digit leaves the field as typed while the bar follows.
    form.txtHours->setText("4");
    EXPECT_EQ(form.txtHours->text(), "4");
    EXPECT_EQ(form.scrollHours->value(), 4);
}

TEST_F(frmDatePickerTest, TheDateFieldSteersTheMonthView) {
    frmDatePicker form;
    form.Start(Start, 7);
    form.txtDate->setText("20 Dec 2010");
    EXPECT_EQ(form.dtMonth->selectedDate(), QDate(2010, 12, 20));
    EXPECT_EQ(form.lblDay->text(), "Mon");
    EXPECT_EQ(form.txtDate->text(), "20 Dec 2010");
    // The text is understood in this form too, but is put into the usual form only when the field
    // is left.
    form.txtDate->setText("2010-12-21");
    LeaveField(form.txtDate);
    EXPECT_EQ(form.txtDate->text(), "21 Dec 2010");
    // A day that does not exist is said beside the field and leaves the month view; OK does
    // nothing until the field is mended.
    form.txtDate->setText("31 Feb 2010");
    EXPECT_EQ(form.lblDay->text(), "Not a date");
    EXPECT_EQ(form.dtMonth->selectedDate(), QDate(2010, 12, 21));
    // Leaving the field does not replace a text that is no date. It stays for the user to correct,
    // and the month view keeps the last valid day.
    LeaveField(form.txtDate);
    EXPECT_EQ(form.txtDate->text(), "31 Feb 2010");
    form.cmdOK->click();
    EXPECT_NE(form.result(), QDialog::Accepted);
    form.txtDate->setText("22 Dec 2010");
    form.cmdOK->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.Answer().Day, 40534);
}

// The demo runs under C.UTF-8: the short forms an operator types jump to the day typed; a text
// that gives no single day is said beside the field, and neither OK nor Enter answers the
// month view's day for it. Cleared, the field leaves the month view's day to OK.
TEST_F(frmDatePickerTest, UnderTheCLocaleTheTypedDayIsAnsweredAndATextThatGivesNoneHoldsOk) {
    QLocale::setDefault(QLocale::c());
    const QDate shown(2026, 12, 16);
    const SDate start{DateTimeHelper::DayFromYMD(2026, 12, 16), 5 * 3600.0f};
    // An Answer left invalid marks a text that must hold OK. In 12/17/26 the 17 cannot be a month,
    // which leaves one reading, whereas 16/12/26 can begin with the day or with the year. A
    // four-digit year settles 16/12/2026, and 12/17 gives no year at all.
    const struct {
        const char* Text;
        QDate Answer; // none: OK holds
        const char* Label;
        const char* Why = "";
    } cases[] = {
        {"12/17/26", QDate(2026, 12, 17), "Thu"},
        {"16/12/2026", QDate(2026, 12, 16), "Wed"},
        {"12/18/2026", QDate(2026, 12, 18), "Fri"},
        {"17 Dec 2026", QDate(2026, 12, 17), "Thu"},
        {"2026-12-17", QDate(2026, 12, 17), "Thu"},
        {"05/06/26", QDate(), "Day or month?", "could be 5 June 2026, 6 May 2026 or 26 June 2005"},
        // A two-digit first number may be the year: 16 December 2026 written year first.
        {"26-12-16", QDate(), "Day or year?", "could be 26 December 2016 or 16 December 2026"},
        {"16/12/26", QDate(), "Day or year?", "could be 16 December 2026 or 26 December 2016"},
        {"12/17", QDate(), "Not a date", "is not a date"},
        {"31/02/26", QDate(), "Not a date", "is not a date"},
    };
    for (const auto& c : cases) {
        for (const int32_t fields : {1, 3, 7}) {
            SCOPED_TRACE(std::string(c.Text) + " fields " + std::to_string(fields));
            frmDatePicker form;
            form.Start(start, fields);
            ASSERT_EQ(form.dtMonth->selectedDate(), shown);
            form.txtDate->setText(QString::fromLatin1(c.Text));
            EXPECT_EQ(form.lblDay->text().toStdString(), c.Label);
            EXPECT_NE(form.lblDay->toolTip().toStdString().find(c.Why), std::string::npos);
            // The days are drawn by a view inside the calendar widget, and that view receives the
            // keys, so it is looked up by its type.
            QWidget* days = form.dtMonth->findChild<QAbstractItemView*>();
            ASSERT_NE(days, nullptr);
            if (c.Answer.isValid()) {
                EXPECT_TRUE(form.cmdOK->isEnabled());
                Key(days, Qt::Key_Return);
                EXPECT_EQ(form.result(), QDialog::Accepted);
                EXPECT_EQ(form.Answer().Day,
                          DateTimeHelper::DayFromYMD(c.Answer.year(), c.Answer.month(), c.Answer.day()));
                continue;
            }
            EXPECT_FALSE(form.cmdOK->isEnabled());
            // A click on a disabled button does nothing, so the Enter after it is the separate
            // test: that way round the button has to be held as well.
            form.cmdOK->click();
            Key(days, Qt::Key_Return);
            EXPECT_NE(form.result(), QDialog::Accepted);
            EXPECT_EQ(form.dtMonth->selectedDate(), shown);
            // Cleared, the field leaves the day the month view shows, and says which.
            form.txtDate->clear();
            EXPECT_EQ(form.lblDay->text(), "Wed");
            EXPECT_EQ(form.lblDay->toolTip(), "");
            form.cmdOK->click();
            EXPECT_EQ(form.result(), QDialog::Accepted);
            EXPECT_EQ(form.Answer().Day, start.Day);
        }
    }
}

// Enter in the month view, after a click on a day, answers as OK does, with every set of fields.
TEST_F(frmDatePickerTest, EnterAfterAClickOnADayIsOk) {
    for (const int32_t fields : {1, 3, 7}) {
        frmDatePicker form;
        form.Start(Start, fields);
        form.dtMonth->setSelectedDate(QDate(2010, 12, 14));
        QWidget* days = form.dtMonth->findChild<QAbstractItemView*>();
        ASSERT_NE(days, nullptr);
        // The double-click test shows that the calendar's activated signal confirms only when the
        // date alone is asked. Enter has to confirm with hours and minutes too, so it cannot rest
        // on that signal.
        Key(days, Qt::Key_Return);
        EXPECT_EQ(form.result(), QDialog::Accepted) << fields;
        EXPECT_EQ(form.Answer().Day, 40526) << fields;
    }
}

TEST_F(frmDatePickerTest, TheModalCallReturnsWhenThePickerIsConfirmed) {
    // The picker is found and confirmed from the event loop it runs; should it not appear,
    // the second timer ends the wait so the test can never hang.
    // Both timers belong to this test and go with it.
    QObject owner;
    QTimer::singleShot(0, &owner, [] {
        // With no modal widget, or another kind of one, the cast gives null and nothing is
        // clicked.
        if (auto* form = dynamic_cast<frmDatePicker*>(QApplication::activeModalWidget())) {
            form->cmdOK->click();
        }
    });
    QTimer::singleShot(5000, &owner, [] {
        if (auto* form = dynamic_cast<frmDatePicker*>(QApplication::activeModalWidget())) {
            form->reject();
        }
    });
    // Blocks until one of the timers has closed the picker. With fields 3 the answer is the
    // start's day and its whole hours, 7 * 3600 = 25200.
    const SDate answer = frmDatePicker::SelectDate(Start, 3);
    EXPECT_EQ(answer.Day, 40524);
    EXPECT_EQ(answer.Seconds, 25200.0f);
}

// A stop ends the picker's loop without its OK: no date is chosen, so that nothing jumps.
TEST_F(frmDatePickerTest, APickerWhoseLoopAStopEndedChoosesNothing) {
    QObject owner;
    // The timer fires once the picker's loop is running, so EndAll has that loop to end. Neither
    // OK nor Cancel is pressed, and the answer must still be day 0 and not the day on show.
    QTimer::singleShot(0, &owner, [] { NestedEventLoops::EndAll(); });
    const SDate answer = frmDatePicker::SelectDate(Start, 3);
    EXPECT_EQ(answer.Day, 0);
}

} // namespace

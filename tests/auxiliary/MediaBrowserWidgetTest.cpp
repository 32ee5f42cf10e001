// Our browser and pad controls on the offscreen platform: the search as the operator types,
// the column order, the preview on its output, and a cart dragged onto a split's break.
#include "AuxiliaryTest.h"

#include "audio/AudioTestSignals.h"
#include "auxiliary/MediaImport.h"
#include "auxiliary/MediaPreview.h"
#include "auxiliary/MediaSearchFilter.h"
#include "platform/Clock.h"
#include "platform/DateTimeHelper.h"
#include "platform/IniRegistryHelper.h"
#include "splitdisplay/LogView.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>

using IniRegistryHelper::Hive;

// Each row pairs a typed text with one cart and says whether that cart is shown. A number counts
// from the start of the reference: "30" finds 3001 but not 1300, unless a word of the title starts
// with 30 too. Words may come in either order, but each must start some word of the title, so "mor
// news" does not find "Morning Jingle". Case and outer blanks do not matter.
TEST(MediaSearchFilterTest, ANumberOrTheStartsOfTitleWordsFindACart) {
    struct Case {
        const char* Text;
        const char* Reference;
        const char* Title;
        bool Shown;
    };
    // The edges sit at both ends of the table: an empty text shows the cart, while a lone hyphen
    // finds nothing, even in a title that holds one, though a hyphen does part two words in
    // "Breakfast-jingle".
    const std::vector<Case> cases = {
        {"", "100", "Anything", true},
        {"jin", "100", "Morning Jingle", true},
        {"JIN", "100", "morning jingle", true},
        {"jin", "100", "Breakfast-jingle", true},
        {"jin", "100", "Injinuity", false},
        {"mor jin", "100", "Morning Jingle", true},
        {"jin mor", "100", "Morning Jingle", true},
        {"mor news", "100", "Morning Jingle", false},
        {"30", "3001", "Spot", true},
        {"30", "1300", "Spot", false},
        {"30", "1300", "30 second spot", true},
        {" 30 ", "3001", "Spot", true},
        {"ad", "AD15", "Spot", true},
        {"-", "100", "Spot - promo", false},
    };
    for (const Case& c : cases) {
        // A failed expectation does not end the loop, so the trace is what tells which row failed.
        SCOPED_TRACE(std::string(c.Text) + " / " + c.Reference + " / " + c.Title);
        EXPECT_EQ(MediaSearchFilter::Matches(c.Text, c.Reference, c.Title), c.Shown);
    }
}

class MediaBrowserWidgetTest : public AuxiliaryTest {
protected:
    // The lengths all differ and so do the titles, which leaves one right order for each sort.
    // Cart 1300 has "30" and "jin" only inside its reference and title, to catch a search that
    // matches anywhere.
    void SetUp() override {
        AuxiliaryTest::SetUp();
        AddCart("3001", "Jingle long", 6);
        AddCart("3010", "Station ident", 1);
        AddCart("300", "Breakfast jingle", 3);
        AddCart("1300", "Injinuity advert", 2);
        AddCart("20", "Weather", 4);
    }
};

TEST_F(MediaBrowserWidgetTest, TypingNarrowsTheTableAndColumnsSortByTheirValues) {
    // Declared before the browser that is given its address, so it is destroyed after it.
    MediaPreview preview("null");
    MediaBrowserWidget browser(&preview);
    browser.SetMediaLibrary(MediaDatabase);
    browser.Initialise();
    browser.show();
    // References sort as numbers: as text, "1300" would stand before "20".
    EXPECT_EQ(browser.ShownReferences(), std::vector<std::string>({"20", "300", "1300", "3001", "3010"}));

    browser.SetSearchText("jin");
    EXPECT_EQ(browser.ShownReferences(), std::vector<std::string>({"300", "3001"}));
    browser.SetSearchText("30");
    EXPECT_EQ(browser.ShownReferences(), std::vector<std::string>({"300", "3001", "3010"}));
    // The sorts below are checked on all five carts, so the search has to be emptied first.
    browser.SetSearchText("");

    browser.Table().sortByColumn(MediaTableModel::LengthColumn, Qt::AscendingOrder);
    // The carts' lengths in this order are 1, 2, 3, 4 and 6 seconds.
    EXPECT_EQ(browser.ShownReferences(), std::vector<std::string>({"3010", "1300", "300", "20", "3001"}));
    browser.Table().sortByColumn(MediaTableModel::TitleColumn, Qt::DescendingOrder);
    EXPECT_EQ(browser.ShownReferences(), std::vector<std::string>({"20", "3010", "3001", "1300", "300"}));

    // The sort and the mode are kept under the browser's names for its next opening.
    browser.SetDisplayMode(3);
    browser.SaveSettings("Vuvavirez3", "AudioBrowser");
    const std::string key = "Software\\Vuvavirez3\\AudioBrowser";
    EXPECT_EQ(IniRegistryHelper::ReadRegistryDword(Hive::CurrentUser, key, "SortColumn", -1),
              MediaTableModel::TitleColumn);
    MediaBrowserWidget again(&preview);
    again.SetMediaLibrary(MediaDatabase);
    // The settings are loaded before Initialise here, and both the mode and the sort must survive
    // it.
    again.LoadSettings("Vuvavirez3", "AudioBrowser");
    again.Initialise();
    EXPECT_EQ(again.DisplayMode(), 3);
    // The order also proves that the direction was kept: sorted by title but ascending, the list
    // would start with 300 instead of 20.
    EXPECT_EQ(again.ShownReferences(), browser.ShownReferences());

    // A cart the search hides is shown again when it is selected.
    browser.SetSearchText("weather");
    // The search leaves only cart 20 at this point. Selecting 3010 has to bring back all five
    // rows, not just add the one selected.
    browser.SetHDReference("3010");
    EXPECT_EQ(browser.HDReference(), "3010");
    EXPECT_EQ(browser.ShownReferences().size(), 5u);
}

// The operator types part of a title and goes down into what was found: the first cart found
// is selected, and the next Down moves on from it.
TEST_F(MediaBrowserWidgetTest, DownFromTheSearchBoxSelectsTheFirstCartFound) {
    MediaPreview preview("null");
    MediaBrowserWidget browser(&preview);
    browser.SetMediaLibrary(MediaDatabase);
    browser.Initialise();
    // This selection is filtered out by the search that follows, so Down cannot simply move on
    // from the current row.
    browser.SetHDReference("20");
    browser.show();
    auto* search = browser.findChild<QLineEdit*>();
    ASSERT_NE(search, nullptr);
    for (const QChar c : QStringLiteral("jin")) {
        // The line edit inserts the event's text, so the key code may be 0. Sending characters one
        // by one takes the path of real typing, which SetSearchText would bypass.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(search, &press);
    }
    ASSERT_EQ(browser.ShownReferences(), std::vector<std::string>({"300", "3001"}));
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(search, &down);
    EXPECT_EQ(browser.HDReference(), "300");
    QKeyEvent next(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    // The second Down goes where a keyboard would send it, to the widget with the focus, which the
    // first Down may have moved. The table stands in when the application reports no focus widget.
    QCoreApplication::sendEvent(QApplication::focusWidget() != nullptr
                                    ? QApplication::focusWidget()
                                    : static_cast<QWidget*>(&browser.Table()),
                                &next);
    EXPECT_EQ(browser.HDReference(), "3001");
}

// A click on another cart of the pad while one previews plays the clicked one; a click on the
// cart that previews stops it.
TEST_F(MediaBrowserWidgetTest, ClickingASecondPadCartWhileOnePreviewsPlaysTheClickedOne) {
    MediaPreview preview("null");
    PadWidget pad(&preview);
    pad.AddItem(MediaDatabase->GetItem("3001"), true);
    pad.AddItem(MediaDatabase->GetItem("20"), true);
    pad.show();
    // Positions count from 0 in the order the carts were added: 0 is 3001 and 1 is 20. The cast is
    // unchecked, so it relies on the pad's buttons being push buttons.
    auto click = [&pad](int32_t position) { static_cast<QPushButton&>(pad.Button(position)).click(); };
    click(0);
    ASSERT_TRUE(preview.Playing());
    EXPECT_EQ(preview.Reference(), "3001");
    click(1);
    EXPECT_TRUE(preview.Playing());
    EXPECT_EQ(preview.Reference(), "20");
    EXPECT_EQ(pad.MarkedReference(), "20");
    click(1);
    EXPECT_FALSE(preview.Playing());
}

TEST_F(MediaBrowserWidgetTest, APreviewPlaysTheCartToThePreviewOutput) {
    ASSERT_TRUE(AudioTestSignals::WriteTone(Path("Media/500.wav"), 1000, 1.0));
    const std::string recording = Path("preview.wav");
    // Written before the preview is constructed, so the output is in place whenever the preview
    // looks it up. This preview is given no output by name, unlike those of the other tests.
    IniRegistryHelper::WriteRegistryString(Hive::LocalMachine, AudioSettings::ProfileKey("Default"),
                                           MediaPreview::PreviewOutputValue, "wav:" + recording);
    MediaPreview preview;
    MediaBrowserWidget browser(&preview);
    browser.SetMediaLibrary(MediaDatabase);
    browser.Initialise();
    browser.show();
    browser.SetHDReference("500");

    Press(browser.Table(), Qt::Key_Space);
    ASSERT_TRUE(preview.Playing());
    EXPECT_EQ(preview.Reference(), "500");
    EXPECT_TRUE(browser.Busy());
    // The test moves the clock itself, and the preview advances on Tick. Five steps of 0.1 s reach
    // the middle of the one-second tone, where the bar should read about 500.
    for (int step = 0; step < 5; ++step) {
        Clock::Advance(0.1);
        preview.Tick();
    }
    EXPECT_NEAR(browser.PreviewBar().value(), 500, 30);
    // Seven more steps bring the clock to 1.2 s, which is 0.2 s past the end of the tone.
    for (int step = 0; step < 7; ++step) {
        Clock::Advance(0.1);
        preview.Tick();
    }
    // Played to its end, the preview stops by itself and the recording is complete.
    EXPECT_FALSE(preview.Playing());
    EXPECT_EQ(browser.PreviewBar().value(), 0);

    const AudioTestSignals::Recording heard = AudioTestSignals::ReadRecording(recording);
    ASSERT_GT(heard.SampleRate, 0);
    EXPECT_NEAR(heard.Seconds(), 1.0, 0.1);
    // Frequency and amplitude are measured from 0.1 to 0.9 s, which keeps the start and the end of
    // the recording out of the result.
    EXPECT_NEAR(AudioTestSignals::ToneFrequency(heard, 0.1, 0.9), 1000, 5);
    EXPECT_NEAR(AudioTestSignals::ToneAmplitude(heard, 1000, 0.1, 0.9), 0.5, 0.05);

    // Space again while it plays stops it.
    Press(browser.Table(), Qt::Key_Space);
    // A preview that ended by itself can be started again with the same key.
    EXPECT_TRUE(preview.Playing());
    Press(browser.Table(), Qt::Key_Space);
    EXPECT_FALSE(preview.Playing());
}

TEST_F(MediaBrowserWidgetTest, TheTableFollowsAnImportAndAnExternalEditOfTheLibrary) {
    AddCart("3020", "Advert", 8);
    MediaPreview preview("null");
    MediaBrowserWidget browser(&preview);
    browser.SetMediaLibrary(MediaDatabase);
    browser.Initialise();
    browser.show();
    // Finds the row by its reference, since rows move as carts are added, and returns the length
    // as the table displays it. A missing cart gives "<no row>", wrapped in std::string because
    // the lambda's returns must all have one type.
    const auto lengthShown = [&](const std::string& reference) {
        const QAbstractItemModel& model = *browser.Table().model();
        for (int r = 0; r < model.rowCount(); ++r) {
            if (model.index(r, MediaTableModel::CartColumn).data().toString().toStdString() == reference) {
                return model.index(r, MediaTableModel::LengthColumn).data().toString().toStdString();
            }
        }
        return std::string("<no row>");
    };
    const std::string eight = lengthShown("3020");
    browser.SetHDReference("3020");

    // The browser's own import path: the real import into the library.
    ASSERT_TRUE(AudioTestSignals::WriteTone(Path("new.wav"), 440, 9.0));
    // Nothing tells the browser to reload between the import and the next look at the table: the
    // change has to reach it through the library.
    ASSERT_TRUE(MediaImport::ImportAudioFile(*MediaDatabase, 3020, Path("new.wav")));
    const std::string nine = lengthShown("3020");
    // This alone would also pass if the row had vanished; the comparison with the nine-second text
    // rules that out.
    EXPECT_NE(nine, eight);
    EXPECT_EQ(nine, DateTimeHelper::SecondsToText(9.0, 203));
    EXPECT_EQ(browser.HDReference(), "3020") << "the selection stays";
    browser.TogglePreview();
    EXPECT_NEAR(preview.Length(), 9.0, 0.05) << "a preview plays the cart as it is now";
    browser.EndBusy();

    // A cart new to the library gets its row; an external edit is read again.
    ASSERT_TRUE(MediaImport::ImportAudioFile(*MediaDatabase, 3015, Path("new.wav")));
    // The new cart 3015 takes its place by number between 3010 and 3020 and is not appended at the
    // end.
    EXPECT_EQ(browser.ShownReferences(),
              std::vector<std::string>({"20", "300", "1300", "3001", "3010", "3015", "3020"}));
    // The cart shrinks from 6 to 2 seconds, and the notification then names it to the library.
    AddCart("3001", "Jingle long", 2);
    MediaDatabase->NotifyItemChanged(2, "3001", "", "", false);
    EXPECT_EQ(lengthShown("3001"), DateTimeHelper::SecondsToText(2.0, 203));

    // A terminated browser no longer listens.
    browser.Terminate();
    // The same notification still succeeds without the browser, and it must not fill the emptied
    // table again.
    EXPECT_TRUE(MediaDatabase->NotifyItemChanged(2, "3001", "", "", false));
    EXPECT_TRUE(browser.ShownReferences().empty());
}

TEST_F(MediaBrowserWidgetTest, ACartDraggedFromTheBrowserOrThePadGoesIntoTheBreakItIsDroppedOn) {
    ConfigureSplits(1);
    WriteLog(1, kDay, Line(10 * 3600, "20", "Weather"));
    LoadProfile();
    SplitDisplayController controller(View);
    LogView view(controller);
    view.resize(400, 300);
    view.show();
    controller.SetSplit(&SplitAt(1));
    controller.UpdateLogDisplay(true);
    // Two pixels below the top of the second display row, so that the point falls inside it. The
    // rows are read only after UpdateLogDisplay has run.
    const QPoint point(100, view.ToPixels(controller.DisplayRows[1].Top) + 2);
    // Plays the sequence Qt sends for a drag: enter, move, then drop. The events are delivered
    // synchronously and hold only a pointer to the data, so the data need not outlive the call.
    auto drop = [&](const QMimeData& data) {
        QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &enter);
        QDragMoveEvent move(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &move);
        QDropEvent dropped(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &dropped);
        return dropped.isAccepted();
    };

    MediaBrowserWidget browser;
    browser.SetMediaLibrary(MediaDatabase);
    browser.Initialise();
    browser.SetHDReference("3001");
    QTableView& table = browser.Table();
    // The model's mimeData hands over a new object that the caller owns. It is built from the
    // selected cells, so the cart must be selected first.
    const std::unique_ptr<QMimeData> fromBrowser(
        table.model()->mimeData(table.selectionModel()->selectedIndexes()));
    ASSERT_NE(fromBrowser, nullptr);
    ASSERT_TRUE(drop(*fromBrowser));
    ItemListPtr items = SplitAt(1).GetBreak(1, 1, true);
    ASSERT_EQ(items->Count(), 2);
    EXPECT_EQ(items->Item(1)->HDReference(), "3001");

    // From the pad by a real drag: the mouse pressed on the cart and moved away starts the
    // toolkit's drag (which the offscreen platform ends at once, unaccepted); the data it
    // carried is then dropped on the break.
    PadWidget pad;
    pad.AddItem(MediaDatabase->GetItem("3010"), true);
    pad.show();
    QWidget& cart = pad.Button(0);
    const QPointF start(10, 10);
    // Five pixels beyond the toolkit's threshold: with a drag distance of 10, the mouse goes from
    // x 10 to x 25.
    const QPointF away = start + QPointF(QApplication::startDragDistance() + 5, 0);
    QMouseEvent press(QEvent::MouseButtonPress, start, cart.mapToGlobal(start), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&cart, &press);
    // A move is caused by no button, so the first argument is NoButton; the held left button is in
    // the second.
    QMouseEvent move(QEvent::MouseMove, away, cart.mapToGlobal(away), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&cart, &move);
    // The drag is found because it is a child of the cart's widget. It is read before control
    // returns to the event loop, where Qt may delete it.
    const QDrag* drag = cart.findChild<QDrag*>();
    ASSERT_NE(drag, nullptr);
    ASSERT_NE(drag->mimeData(), nullptr);
    EXPECT_EQ(drag->mimeData()->text().toStdString(), MediaDatabase->GetItem("3010")->ToText());
    // The drag owns its data, so the text is copied into an object of the test's own. The text
    // alone must be enough for the view to insert the cart.
    QMimeData fromPad;
    fromPad.setText(drag->mimeData()->text());
    ASSERT_TRUE(drop(fromPad));
    items = SplitAt(1).GetBreak(1, 1, true);
    ASSERT_EQ(items->Count(), 3);
    // Both drops used the same point, so the second cart takes the place where 3001 stood, and the
    // count grows from 2 to 3.
    EXPECT_EQ(items->Item(1)->HDReference(), "3010");
}

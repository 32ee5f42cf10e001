// The log view as drawn by the split windows on real splits: rows lined up across splits,
// row colours, item and total texts, the font, and the window's calls (DisplayBreak, the row
// under a point, the right-click break menu, the caption).
#include "LogViewTestSupport.h"
#include "foundation/BreakReferences.h"

#include "controls/ControlUnits.h"
#include "mainwindow/cMainWindow.h"

#include "platform/GeneralHelper.h"
#include "playout/MediaFolderIndex.h"

#include <gmock/gmock.h>

#include <set>

using ::testing::ElementsAre;

namespace {

std::string Lines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
    }
    return text;
}

} // namespace

TEST_F(LogViewTest, RowsLineUpAcrossSplitsAndStandThirtyTwipsApart) {
    ConfigureSplits(2);
    for (const char* cart : {"100", "101", "102", "103", "104", "105"}) {
        AddCart(cart, std::string("Advert ") + cart, 30);
    }
    const auto advert = [](const std::string& cart) { return Line(kTen, cart, "Advert " + cart); };
    WriteLog(1, kDay,
             Lines({advert("100"), advert("101"), advert("102"), advert("103"), Line(kEleven, "100")}));
    WriteLog(2, kDay,
             Lines({advert("100"), advert("101"), advert("102"), advert("103"), advert("104"), advert("105"),
                    Line(kEleven, "100")}));
    LoadProfile();
    OpenWindows();

    const int32_t lineHeight = FixedLogView::LineHeight;
    for (int16_t n = 1; n <= 2; ++n) {
        Window(n).UpdateLogDisplay(true);
        const auto& rows = Window(n).DisplayRows;
        ASSERT_EQ(rows.size(), 3u) << n;
        EXPECT_EQ(rows[0].Top, 0);
        EXPECT_EQ(rows[0].BreakIndex, 0);
        // The 10:00 row is as high as the largest break there (6 items) in both windows.
        EXPECT_EQ(rows[1].Top, 60) << n;
        EXPECT_EQ(rows[1].Bottom - (rows[1].Top - 30), (6 + 1) * lineHeight + 90) << n;
        EXPECT_EQ(rows[1].BreakIndex, 1) << n;
        // The next row starts 30 below it.
        EXPECT_EQ(rows[2].Top - 30, rows[1].Bottom + 30) << n;
        EXPECT_EQ(rows[2].Bottom - (rows[2].Top - 30), (1 + 1) * lineHeight + 90) << n;
        // The total line lies below the largest break's items in both windows.
        const LogDrawing total = LogOf(n).TextDrawing("Total:");
        EXPECT_EQ(total.Y1, 6 * lineHeight + 30 + 30) << n;
        const auto boxes = LogOf(n).RowBoxes();
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].X1, 30);
        EXPECT_EQ(boxes[0].Y1, 30);
        EXPECT_EQ(boxes[0].X2, 5955);
        EXPECT_EQ(boxes[0].Y2, 1800);
        EXPECT_EQ(boxes[1].Y1, 1830);
        EXPECT_FALSE(LogOf(n).Waiting);
        EXPECT_EQ(LogOf(n).FontName, "Arial");
        EXPECT_EQ(LogOf(n).FontSize, 12);
    }
    // Window 1 draws its 4 items; window 2 its 6.
    EXPECT_EQ(LogOf(1).TextDrawing("Advert 103").Y1, 60 + 3 * lineHeight);
    EXPECT_EQ(LogOf(1).TextDrawing("Advert 104").Text, "<none>");
    EXPECT_EQ(LogOf(2).TextDrawing("Advert 105").Y1, 60 + 5 * lineHeight);
}

// A redraw asks about every item of every row in every split; one look at the folder answers
// them all, so a play's redraw of twelve windows does not look at the disk for each item.
TEST_F(LogViewTest, ARedrawLooksAtTheMediaFolderOnceForAllItsRows) {
    ConfigureSplits(3);
    std::string log;
    for (const float time : {kTen, kEleven}) {
        for (int32_t cart = 100; cart < 108; ++cart) {
            AddCart(std::to_string(cart), "Advert " + std::to_string(cart), 30);
            log += Line(time, std::to_string(cart), "Advert " + std::to_string(cart));
        }
    }
    for (int16_t n = 1; n <= 3; ++n) {
        WriteLog(n, kDay, log);
    }
    LoadProfile();
    // Stretched breaks are as long as their items the library holds: each is looked up.
    Settings->TimeStretchLogItems = true;
    OpenWindows();
    Window(1).UpdateLogDisplay(true);
    const int64_t looks = MediaFolderIndex::FileLooks();
    Window(1).UpdateLogDisplay(true);
    EXPECT_EQ(LogOf(1).RowBoxes().size(), 2u);
    EXPECT_EQ(LogOf(1).TextDrawing("Advert 104").Text, "Advert 104");
    // A look or two at the folder's status, not one for each item of each split (144 here).
    EXPECT_LE(MediaFolderIndex::FileLooks() - looks, 3);
}

// A view held is not drawn, however often a draw is asked for; the hold's end draws it once,
// from the current break where one of the draws asked for that.
TEST_F(LogViewTest, AHeldViewIsDrawnOnceWhenTheHoldEnds) {
    ConfigureSplits(1);
    AddCart("100", "Advert 100", 30);
    WriteLog(1, kDay, Line(kTen, "100", "Advert 100") + Line(kEleven, "100", "Advert 100"));
    LoadProfile();
    OpenWindows();
    Window(1).UpdateLogDisplay(true);
    const int32_t drawn = LogOf(1).Pictures;
    Window(1).HoldLogView(true);
    Window(1).DisplayBreakTime = kEleven;
    Window(1).UpdateLogDisplay(false);
    Window(1).UpdateLogDisplay(true);
    Window(1).UpdateLogDisplay(false);
    EXPECT_EQ(LogOf(1).Pictures, drawn);
    Window(1).HoldLogView(false);
    EXPECT_GT(LogOf(1).Pictures, drawn);
    const int32_t once = LogOf(1).Pictures;
    // From the current break (10:00), not the break the view showed.
    EXPECT_EQ(Window(1).DisplayBreakTime, kTen);
    // Nothing was asked for while held: nothing is drawn at its end.
    Window(1).HoldLogView(true);
    Window(1).HoldLogView(false);
    EXPECT_EQ(LogOf(1).Pictures, once);
}

// Three breaks of two items: each row is 810 high (three lines and the total, 90 of margin),
// 30 apart, its lines 240 high. At any height every line drawn is whole, and the view is
// filled: what stays blank at its foot is less than a line and the gaps around it.
TEST_F(LogViewTest, EveryLineShownIsWholeAndTheNextBreakShowsAsFarAsItFits) {
    ConfigureSplits(1);
    AddCart("100", "Advert", 30);
    AddCart("101", "Promo", 30);
    WriteLog(1, kDay,
             Lines({Line(kTen, "100"), Line(kTen, "101"), Line(kEleven, "100"), Line(kEleven, "101"),
                    Line(12 * 3600, "100"), Line(12 * 3600, "101")}));
    LoadProfile();
    OpenWindows();
    const int32_t line = FixedLogView::LineHeight;
    // From the foot of a break's total to the first line of the next: its margin, the gap
    // between rows and the gap above the first line.
    const int32_t between = 60 + 30 + 30;
    const int32_t lastTotalBottom = 30 + 2 * (810 + 30) + 30 + 3 * line;
    for (int32_t height = 300; height <= 2700; height += 15) {
        SCOPED_TRACE(height);
        LogOf(1).Height = height;
        Window(1).UpdateLogDisplay(true);
        int32_t lowest = 0;
        for (const LogDrawing& drawing : LogOf(1).Picture.Drawings) {
            if (drawing.What != LogDrawing::Kind::Box) {
                ASSERT_LE(drawing.Y1 + line, height) << drawing.Text;
                if (drawing.What == LogDrawing::Kind::Text) {
                    lowest = std::max(lowest, drawing.Y1 + line);
                }
            }
        }
        if (height < lastTotalBottom) {
            EXPECT_LT(height - lowest, line + between) << lowest;
        } else {
            EXPECT_EQ(lowest, lastTotalBottom);
        }
        // A row is started for every break whose first line shows: rows start at 30, 870, 1710.
        const std::size_t breaks = height < 900 + line ? 1 : height < 1740 + line ? 2 : 3;
        EXPECT_EQ(Window(1).DisplayRows.size(), breaks + 1);
        EXPECT_EQ(LogOf(1).RowBoxes().size(), breaks);
    }
    // A break cut at the foot keeps its time and the items that fit, and no total; its box
    // runs on under the view's foot.
    LogOf(1).Height = 900 + 2 * line + 100;
    Window(1).UpdateLogDisplay(true);
    const auto boxes = LogOf(1).RowBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_GT(boxes[1].Y2, LogOf(1).Height);
    std::vector<std::string> texts;
    for (const LogDrawing& drawing : LogOf(1).Picture.Drawings) {
        if (drawing.What == LogDrawing::Kind::Text && drawing.Y1 > 870) {
            texts.push_back(drawing.Text);
        }
    }
    EXPECT_THAT(texts,
                ::testing::IsSupersetOf({std::string("11:00"), std::string("100"), std::string("101")}));
    EXPECT_THAT(texts, ::testing::Not(::testing::Contains(std::string("Total:"))));
}

TEST_F(LogViewTest, WithoutABreakAtOrAfterTheTimeOnlyTheCaptionChanges) {
    ConfigureSplits(1);
    AddCart("100", "Advert", 30);
    WriteLog(1, kDay, Line(kTen, "100"));
    LoadProfile();
    OpenWindows();
    Window(1).UpdateLogDisplay(true);
    ASSERT_EQ(Window(1).DisplayRows.size(), 2u);
    ViewOf(1).Calls.clear();

    Window(1).DisplayBreak(13 * 3600);
    EXPECT_EQ(Window(1).DisplayRows.size(), 1u);
    EXPECT_TRUE(LogOf(1).Picture.Drawings.empty());
    EXPECT_EQ(LogOf(1).Picture.BackColour, Panel(kAdvert));
    EXPECT_TRUE(ViewOf(1).Called("SplitName Split 1 : 14 Dec 2026"));
}

TEST_F(LogViewTest, BreaksWhoseLengthsDifferBeyondTheThresholdAreRedTheCurrentOneGreen) {
    ConfigureSplits(3);
    AddCart("300", "Thirty", 30);
    AddCart("301", "Thirty too", 30);
    AddCart("450", "Forty-five", 45);
    AddCart("200", "Twenty", 20);
    const char* carts[] = {"300", "301", "450"};
    for (int16_t n = 1; n <= 3; ++n) {
        WriteLog(n, kDay, Lines({Line(kTen, carts[n - 1]), Line(kEleven, "200")}));
    }
    LoadProfile();
    OpenWindows();
    struct Case {
        float threshold;
        int32_t firstRow;
    };
    // 45 > 30 + 10 and 45 - 10 > 30: every split's 10:00 row is red. With 20 none is, and
    // the current break's row is green; the 11:00 row has the advert colour.
    for (const Case& c : {Case{10, Back(kRed)}, Case{20, Back(kGreen)}}) {
        Settings->BreakLengthMismatchThreshold = c.threshold;
        for (int16_t n = 1; n <= 3; ++n) {
            Window(n).UpdateLogDisplay(true);
            const auto boxes = LogOf(n).RowBoxes();
            ASSERT_EQ(boxes.size(), 2u);
            EXPECT_EQ(boxes[0].Colour, c.firstRow) << n << " threshold " << c.threshold;
            EXPECT_EQ(boxes[1].Colour, Back(kAdvert)) << n;
            // The time is red on a matching row and black on a mismatched one.
            EXPECT_EQ(LogOf(n).TextDrawing("10:00").Colour,
                      c.firstRow == Back(kRed) ? LogViewModel::Black
                                               : ControlUnits::ReadableOn(LogViewModel::Red, c.firstRow));
        }
    }

    // The current break stays green while it plays.
    ASSERT_TRUE(Splits->BreakPlay(SplitAt(1).GetCurrentBreakDate(), 0));
    Play(1);
    ASSERT_EQ(SplitAt(1).LogStatus(), 5);
    Window(1).UpdateLogDisplay(false);
    EXPECT_EQ(LogOf(1).RowBoxes()[0].Colour, Back(kGreen));
}

// A break that has aired is drawn as aired, never as the next one: the operator reads the green
// row as what comes next. One on air stays green; played again on purpose (a replay) it is green
// while it plays and aired again once it has ended.
TEST_F(LogViewTest, ABreakThatAiredIsDrawnAsAiredAndTheOneOnAirGreen) {
    ConfigureSplits(1);
    AddCart("100", "Advert", 2);
    WriteLog(1, kDay, Lines({Line(kTen, "100", "T", 2), Line(kEleven, "100", "T", 2)}));
    LoadProfile();
    OpenWindows();
    const auto firstRows = [&] {
        Window(1).DisplayBreak(kTen);
        const auto boxes = LogOf(1).RowBoxes();
        return std::vector<int32_t>{boxes.at(0).Colour, boxes.at(1).Colour};
    };
    const int32_t aired = Back(IMainWindowServices::Renderer::Default);
    EXPECT_EQ(firstRows(), (std::vector<int32_t>{Back(kGreen), Back(kAdvert)}));

    ASSERT_TRUE(Splits->BreakPlay(SDate{kDay, kTen}, 0));
    Play(0.5);
    EXPECT_EQ(firstRows(), (std::vector<int32_t>{Back(kGreen), Back(kAdvert)}));
    Play(5);
    ASSERT_FALSE(Splits->LogRunning());
    ASSERT_EQ(SplitAt(1).GetCurrentBreakDate().Seconds, kEleven);
    EXPECT_EQ(firstRows(), (std::vector<int32_t>{aired, Back(kGreen)}));

    // The operator cues the aired break again: it stands as the split's break, drawn aired.
    ASSERT_TRUE(Splits->BreakCueSD(SDate{kDay, kTen}, true, true, 0, false));
    ASSERT_EQ(SplitAt(1).GetCurrentBreakDate().Seconds, kTen);
    EXPECT_EQ(firstRows(), (std::vector<int32_t>{aired, Back(kAdvert)}));
    ASSERT_TRUE(Splits->BreakPlay(SDate{kDay, kTen}, 0));
    Play(0.5);
    EXPECT_EQ(firstRows(), (std::vector<int32_t>{Back(kGreen), Back(kAdvert)}));
}

// Each split's view draws its own part of a break as it stands: an aired part as aired, whatever its
// length beside the other splits' (the mismatch red is for a break still to come); a split whose
// part has not aired draws it as a break to come. Before, an aired break of lengths that differ
// stayed red, like one still to come.
TEST_F(LogViewTest, EachSplitDrawsItsOwnPartAsItStandsAndAnAiredOneAsAiredWhateverItsLength) {
    ConfigureSplits(2);
    AddCart("100", "Advert", 2);
    AddCart("200", "Long advert", 4);
    // Each advert of a reference of its own: a 2 s one at ten on split 1, a 4 s one on split 2.
    const auto line = [](float time, const std::string& cart, float length, const std::string& reference) {
        return AdvertLog_FN::MakeLogLineAtTime(time, "", cart, "T", reference, length, false, "", 0) + "\r\n";
    };
    WriteLog(1, kDay, line(kTen, "100", 2, "A1") + line(kEleven, "100", 2, "B1"));
    WriteLog(2, kDay, line(kTen, "200", 4, "A2") + line(kEleven, "100", 2, "B2"));
    LoadProfile();
    OpenWindows();
    const auto firstRow = [&](int16_t n) {
        Window(n).DisplayBreak(kTen);
        return LogOf(n).RowBoxes().at(0).Colour;
    };
    ASSERT_EQ(firstRow(1), Back(kRed)) << "the lengths differ: a mismatch while it is to come";
    ASSERT_TRUE(Splits->BreakPlay(SDate{kDay, kTen}, 0));
    Play(6);
    ASSERT_FALSE(Splits->LogRunning());
    const int32_t aired = Back(IMainWindowServices::Renderer::Default);
    EXPECT_EQ(firstRow(1), aired);
    EXPECT_EQ(firstRow(2), aired);
    // The scheduler gives split 2's 10:00 another advert: that part has not aired.
    Touch(WorkingLog(2, kDay), -60);
    WriteLog(2, kDay, line(kTen, "200", 4, "C2") + line(kEleven, "100", 2, "B2"), -10);
    ASSERT_TRUE(CheckLogFiles());
    ASSERT_EQ(SplitAt(2).GetBreakReferences(1), BreakReferences::Set{BreakReferences::HashOf("C2")});
    EXPECT_EQ(firstRow(1), aired);
    EXPECT_NE(firstRow(2), aired);
}

// The scheduler delivers the logs with the next break moved five seconds earlier; the split's
// cue moves to it as the log is taken in, and the views, drawn one a turn after the take-in,
// show it first and green. Before, each view stayed at the time of the break it showed, so that
// its first row was the break after the one moved.
TEST_F(LogViewTest, AfterADeliveryEveryViewShowsTheBreakItsSplitStandsOnFirst) {
    constexpr float kNext = kTen + 30;
    constexpr float kHalfPast = kTen + 1800;
    ConfigureSplits(2);
    AddCart("100", "Advert", 5);
    for (int16_t n = 1; n <= 2; ++n) {
        WriteLog(n, kDay, Lines({Line(kNext, "100", "T", 5), Line(kHalfPast, "100", "T", 5)}), 100);
    }
    SetNowLocal(2026, 12, 14, 9, 59, 40);
    LoadProfile();
    for (int16_t n = 1; n <= 2; ++n) {
        Touch(WorkingLog(n, kDay), -50);
    }
    OpenWindows();
    for (int16_t n = 1; n <= 2; ++n) {
        SplitDisplays[n] = &Window(n);
        Window(n).UpdateLogDisplay(true);
        ASSERT_EQ(Window(n).DisplayRows.at(1).Time, kNext);
    }

    for (int16_t n = 1; n <= 2; ++n) {
        WriteLog(n, kDay, Lines({Line(kNext - 5, "100", "T", 5), Line(kHalfPast, "100", "T", 5)}), 0);
    }
    ASSERT_TRUE(CheckLogFiles());
    for (int16_t n = 1; n <= 2; ++n) {
        SCOPED_TRACE("split " + std::to_string(n));
        ASSERT_EQ(SplitAt(n).GetCurrentBreakDate().Seconds, kNext - 5);
        const auto& rows = Window(n).DisplayRows;
        ASSERT_GE(rows.size(), 3u);
        EXPECT_EQ(rows[1].Time, kNext - 5);
        EXPECT_EQ(rows[2].Time, kHalfPast);
        EXPECT_EQ(LogOf(n).RowBoxes().at(0).Colour, Back(kGreen));
    }

    // A time the operator scrolls to afterwards stands.
    Window(1).DisplayBreak(kHalfPast);
    EXPECT_EQ(Window(1).DisplayRows.at(1).Time, kHalfPast);
    for (int16_t n = 1; n <= 2; ++n) {
        SplitDisplays[n] = &Displays[n];
    }
}

TEST_F(LogViewTest, ARowOfABreakTheSplitLacksIsRedWithABlackTimeNoItemsAndNoTotal) {
    ConfigureSplits(2);
    AddCart("100", "Advert", 30);
    WriteLog(1, kDay, Lines({Line(kTen, "100"), Line(kTen, "100"), Line(kEleven, "100")}));
    WriteLog(2, kDay, Line(kEleven, "100"));
    LoadProfile();
    OpenWindows();
    Window(2).DisplayBreak(kTen);

    const auto& rows = Window(2).DisplayRows;
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_LT(rows[1].BreakIndex, 1);
    EXPECT_EQ(rows[1].Bottom - (rows[1].Top - 30), 3 * FixedLogView::LineHeight + 90);
    EXPECT_EQ(rows[2].BreakIndex, 1);
    EXPECT_EQ(LogOf(2).RowBoxes()[0].Colour, Back(kRed));
    EXPECT_EQ(LogOf(2).TextDrawing("10:00").Colour, LogViewModel::Black);
    // The row holds its time and its total only, then the 11:00 row begins.
    const auto texts = LogOf(2).Texts();
    ASSERT_GE(texts.size(), 4u);
    EXPECT_THAT(std::vector<std::string>(texts.begin(), texts.begin() + 4),
                ElementsAre("10:00", "Total:", "--:--", "11:00"));
}

TEST_F(LogViewTest, WithoutACurrentBreakDayEveryBreakLongerThanTheThresholdIsRed) {
    ConfigureSplits(1);
    AddCart("150", "Fifteen", 15);
    AddCart("300", "Thirty", 30);
    LoadProfile(0);
    for (const auto& [time, cart] : {std::pair{kTen, "150"}, std::pair{kEleven, "300"}}) {
        auto list = std::make_shared<ItemList>();
        auto item = std::make_shared<LogItem>();
        item->SetHDReference(cart);
        item->SetBreakTime(time);
        list->Add(item);
        SplitAt(1).AddBreak(list);
    }
    ASSERT_TRUE(SplitAt(1).HasLogItems());
    ASSERT_LT(SplitAt(1).GetCurrentBreakDate().Day, 1);
    Settings->BreakLengthMismatchThreshold = 20;
    OpenWindows();
    ViewOf(1).Calls.clear();
    Window(1).DisplayBreak(0);

    const auto boxes = LogOf(1).RowBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].Colour, Back(kGreen)); // 15 s: within the threshold, the current break
    EXPECT_EQ(boxes[1].Colour, Back(kRed));   // 30 s > 0 + 20
    EXPECT_TRUE(ViewOf(1).Called("SplitName Split 1"));
}

TEST_F(LogViewTest, ItemTextsMarkersAndLengths) {
    ConfigureSplits(1);
    AddCart("100", "Short audio", 28);
    AddCart("101", "Exact", 30);
    // 900 and 901 are not in the library: no audio.
    WriteLog(1, kDay,
             Lines({LineOf(kTen, "900", 0, "No length"), LineOf(kTen, "901", 30, "Log length"),
                    LineOf(kTen, "100", 30, "Short audio"), LineOf(kTen, "101", 30, "Exact"),
                    LineOf(kTen, "", 0, "**ALLOWOPTOUT**")}));
    LoadProfile();
    Settings->AudioLengthMismatchThreshold = 1;
    OpenWindows();
    Window(1).UpdateLogDisplay(true);
    FixedLogView& log = LogOf(1);

    const int32_t marker = static_cast<int32_t>(GeneralHelper::ContrastColour(0xFF));
    const int32_t rowBack = log.RowBoxes().at(0).Colour;
    struct Case {
        std::string text;
        int32_t itemTop;
        bool markerBox;
    };
    const int32_t top = 60, h = FixedLogView::LineHeight;
    for (const Case& c : {Case{"(X)", top, true}, Case{"( 0:30)", top + h, true},
                          Case{"(0:28)  0:30", top + 2 * h, false}, Case{" 0:30", top + 3 * h, false}}) {
        const LogDrawing text = log.TextDrawing(c.text);
        ASSERT_NE(text.Text, "<none>") << c.text;
        EXPECT_EQ(text.Colour, ControlUnits::ReadableOn(LogViewModel::Red, c.markerBox ? marker : rowBack))
            << c.text;
        EXPECT_EQ(text.Y1, c.itemTop) << c.text;
        const int32_t x = 6000 - FixedLogView::CharWidth * static_cast<int32_t>(c.text.size()) - 120;
        EXPECT_EQ(text.X1, x) << c.text;
        const LogDrawing before = log.DrawingBefore(c.text);
        if (c.markerBox) {
            EXPECT_EQ(before.What, LogDrawing::Kind::Box) << c.text;
            EXPECT_EQ(before.Colour, marker);
            EXPECT_EQ(before.X1, x - 15);
            EXPECT_EQ(before.Y1, c.itemTop + 15);
            EXPECT_EQ(before.X2, 6000 - 120);
            EXPECT_EQ(before.Y2, c.itemTop + h - 15);
        } else {
            EXPECT_EQ(before.What, LogDrawing::Kind::Text) << c.text;
        }
    }
    // Titles at 1000 in the button-text colour; references end 1200 from the right edge.
    EXPECT_EQ(log.TextDrawing("Log length").X1, 1000);
    EXPECT_EQ(log.TextDrawing("Log length").Colour,
              ControlUnits::ReadableOn(LogViewModel::ButtonText, rowBack));
    EXPECT_EQ(log.TextDrawing("901").X1 + 300, 6000 - 1200);
    // The opt-out placeholder: no length, no marker box.
    const LogDrawing optOut = log.TextDrawing("**ALLOWOPTOUT**");
    ASSERT_NE(optOut.Text, "<none>");
    EXPECT_EQ(optOut.Y1, top + 4 * h);
    std::size_t markers = 0;
    for (const LogDrawing& d : log.Of(LogDrawing::Kind::Box)) {
        markers += d.Colour == marker && d.Edge == marker ? 1 : 0;
    }
    EXPECT_EQ(markers, 2u);
    // Its empty length text, in red at the right edge (its empty reference is in the
    // button-text colour).
    const auto texts = log.Of(LogDrawing::Kind::Text);
    const auto empty = std::find_if(texts.begin(), texts.end(), [&](const LogDrawing& d) {
        return d.Text.empty() && d.Colour == ControlUnits::ReadableOn(LogViewModel::Red, rowBack);
    });
    ASSERT_NE(empty, texts.end());
    EXPECT_EQ(empty->Y1, top + 4 * h);
    EXPECT_EQ(empty->X1, 6000 - 120);
    // Separators between items, none after the last; the total over the audio items.
    EXPECT_EQ(log.Of(LogDrawing::Kind::Line).size(), 4u + 1u);
    EXPECT_EQ(log.TextDrawing("Total:").Y1, top + 5 * h);
    EXPECT_NE(log.TextDrawing("0:58").Text, "<none>");
}

TEST_F(LogViewTest, TheTotalTakesTheAudioTheStretchedLogOrNothing) {
    ConfigureSplits(3);
    AddCart("100", "Thirty", 30);
    AddCart("101", "Thirty too", 30);
    WriteLog(1, kDay, LineOf(kTen, "100", 30));
    WriteLog(2, kDay, LineOf(kTen, "900", 30));
    // The stretch marker restarts the log total: 60 + 30 after it, not 30 + 60 + 30.
    WriteLog(
        3, kDay,
        Lines({LineOf(kTen, "100", 30), LineOf(kTen, "TSTRETCH", 60, "Stretch"), LineOf(kTen, "101", 30)}));
    LoadProfile();
    Settings->AudioLengthMismatchThreshold = 1;
    Settings->BreakLengthMismatchThreshold = 1000;
    OpenWindows();
    struct Case {
        int16_t split;
        bool stretch;
        std::string total;
    };
    for (const Case& c : {Case{1, false, "0:30"}, Case{1, true, "0:30"}, Case{2, false, "--:--"},
                          Case{2, true, "--:--"}, Case{3, false, "1:00"}, Case{3, true, "(1:00) 1:30"}}) {
        Settings->TimeStretchLogItems = c.stretch;
        Window(c.split).UpdateLogDisplay(true);
        const FixedLogView& log = LogOf(c.split);
        const LogDrawing total = log.TextDrawing(c.total);
        ASSERT_NE(total.Text, "<none>") << c.split << " " << c.stretch;
        EXPECT_EQ(total.Colour, LogViewModel::Black);
        const int32_t x = 6000 - FixedLogView::CharWidth * static_cast<int32_t>(c.total.size()) - 120;
        EXPECT_EQ(total.X1, x);
        const LogDrawing label = log.TextDrawing("Total:");
        EXPECT_EQ(label.X1, std::min(6000 - 1500, x - 120 - 600));
        EXPECT_EQ(label.Y1, total.Y1);
    }
    // The stretch marker shows the length the break is stretched to.
    EXPECT_NE(LogOf(3).TextDrawing(" 1:00").Text, "<none>");
}

TEST_F(LogViewTest, TheLargeFontIs16PointAndMovesTheReferencesIn) {
    ConfigureSplits(1);
    AddCart("100", "Advert", 30);
    WriteLog(1, kDay, Line(kTen, "100"));
    LoadProfile();
    Settings->DisplayLogUseLargeFont = true;
    OpenWindows();
    Window(1).UpdateLogDisplay(true);
    EXPECT_EQ(LogOf(1).FontSize, 16);
    EXPECT_EQ(LogOf(1).Picture.FontSize, 16);
    EXPECT_EQ(LogOf(1).TextDrawing("100").X1 + 300, 6000 - 1600);
}

TEST_F(LogViewTest, DisplayBreakStoresANegativeTimeWithoutARedraw) {
    ConfigureSplits(1);
    AddCart("100", "Advert", 30);
    WriteLog(1, kDay, Lines({Line(kTen, "100"), Line(kEleven, "100")}));
    LoadProfile();
    OpenWindows();
    const int32_t pictures = LogOf(1).Pictures;
    Window(1).DisplayBreak(-1);
    EXPECT_EQ(Window(1).DisplayBreakTime, -1);
    EXPECT_EQ(LogOf(1).Pictures, pictures);

    Window(1).DisplayBreak(kEleven);
    EXPECT_EQ(Window(1).DisplayBreakTime, kEleven);
    EXPECT_GT(LogOf(1).Pictures, pictures);
    EXPECT_EQ(LogOf(1).Texts().front(), "11:00");
}

TEST_F(LogViewTest, TheRowAtAPointCountsItsEdgesAndIsNoneBeforeTheFirstRedraw) {
    ConfigureSplits(1);
    AddCart("100", "Advert", 30);
    WriteLog(1, kDay, Lines({Line(kTen, "100"), Line(kEleven, "100")}));
    LoadProfile();
    OpenWindows();
    SplitDisplayController bare(ViewOf(1));
    EXPECT_EQ(bare.GetDisplayRowAtY(100), 0);

    Window(1).UpdateLogDisplay(true);
    const auto& rows = Window(1).DisplayRows;
    ASSERT_EQ(rows.size(), 3u);
    struct Case {
        int32_t y;
        int16_t row;
    };
    for (const Case& c : {Case{rows[1].Top - 1, 0}, Case{rows[1].Top, 1}, Case{rows[1].Bottom, 1},
                          Case{rows[1].Bottom + 1, 0}, Case{rows[2].Top, 2}, Case{rows[2].Bottom, 2},
                          Case{rows[2].Bottom + 1, 0}}) {
        EXPECT_EQ(Window(1).GetDisplayRowAtY(c.y), c.row) << c.y;
    }
}

TEST_F(LogViewTest, ARightClickOnABreakRowPopsUpTheBreakMenuWithItsSecondsAndRedraws) {
    ConfigureSplits(2);
    AddCart("100", "Advert", 30);
    WriteLog(1, kDay, Lines({Line(kTen, "100"), Line(kEleven, "100")}));
    WriteLog(2, kDay, Line(kEleven, "100"));
    LoadProfile();
    OpenWindows();
    Window(2).DisplayBreak(kTen);
    const auto rows = Window(2).DisplayRows;
    ASSERT_EQ(rows.size(), 3u);
    FixedLogView& log = LogOf(2);
    int32_t pictures = log.Pictures;

    // A row of a break this split lacks, a left click, and a point off the rows do nothing.
    Window(2).picLog_MouseDown(SplitDisplayController::RightButton, rows[1].Top);
    Window(2).picLog_MouseDown(1, rows[2].Top);
    Window(2).picLog_MouseDown(SplitDisplayController::RightButton, rows[2].Bottom + 100);
    EXPECT_TRUE(MainWindow.BreakMenuSeconds.empty());
    EXPECT_EQ(log.Pictures, pictures);
    EXPECT_EQ(log.HighlightTop, -1);

    int32_t highlightWhileOpen = -1;
    MainWindow.WhileBreakMenuOpen = [&] { highlightWhileOpen = log.HighlightTop; };
    Window(2).picLog_MouseDown(SplitDisplayController::RightButton, rows[2].Top + 10);
    EXPECT_EQ(MainWindow.BreakMenuSeconds, std::vector<float>{kEleven});
    EXPECT_EQ(highlightWhileOpen, rows[2].Top);
    EXPECT_GT(log.Pictures, pictures);
    EXPECT_EQ(log.HighlightTop, -1);
}

// The menu stands in a loop of its own, in which the window that opened it may go (the program
// closing its split windows): nothing of the window is touched once the menu has closed.
TEST_F(LogViewTest, AWindowThatWentWhileItsBreakMenuStoodIsNotTouchedAfterIt) {
    ConfigureSplits(1);
    AddCart("100", "Advert", 30);
    WriteLog(1, kDay, Line(kTen, "100"));
    LoadProfile();
    OpenWindows();
    Window(1).UpdateLogDisplay(true);
    const int32_t top = Window(1).DisplayRows.at(1).Top;
    FixedLogView& log = LogOf(1);
    int32_t picturesWhenItWent = -1;
    MainWindow.WhileBreakMenuOpen = [&] {
        Windows[0].reset();
        picturesWhenItWent = log.Pictures;
    };
    Windows[0]->picLog_MouseDown(SplitDisplayController::RightButton, top);
    EXPECT_EQ(MainWindow.BreakMenuSeconds, std::vector<float>{kTen});
    EXPECT_EQ(log.Pictures, picturesWhenItWent);
}

// The views are drawn again one a turn after a log is taken in: a right click on a row drawn
// from the log before pops the menu up for the break that row shows (its time and what it is),
// not for whatever the new log holds at the row's index.
TEST_F(LogViewTest, TheBreakMenuIsOfTheBreakTheRowShowsWhateverLogWasTakenInSince) {
    ConfigureSplits(1);
    AddCart("100", "Advert", 30);
    const auto line = [](float time, const std::string& reference) {
        return AdvertLog_FN::MakeLogLineAtTime(time, "", "100", "T", reference, 30, false, "", 0) + "\r\n";
    };
    WriteLog(1, kDay, line(kTen, "TEN") + "\r\n" + line(kEleven, "ELEVEN"), 100);
    LoadProfile();
    Touch(WorkingLog(1, kDay), -50);
    OpenWindows();
    Window(1).UpdateLogDisplay(true);
    const auto rows = Window(1).DisplayRows;
    ASSERT_EQ(rows.size(), 3u);
    const BreakReferences::Set eleven = SplitAt(1).GetBreakReferences(2);
    ASSERT_FALSE(eleven.empty());

    // Delivered again with a break at 10:30 between them.
    WriteLog(1, kDay,
             line(kTen, "TEN") + "\r\n" + line(kTen + 1800, "HALF") + "\r\n" + line(kEleven, "ELEVEN"));
    ASSERT_TRUE(CheckLogFiles());
    ASSERT_EQ(SplitAt(1).GetBreakTime(2), kTen + 1800);
    Window(1).picLog_MouseDown(SplitDisplayController::RightButton, rows[2].Top);
    ASSERT_EQ(MainWindow.BreakMenus.size(), 1u);
    EXPECT_EQ(MainWindow.BreakMenus[0].SplitNumber, 1);
    EXPECT_EQ(MainWindow.BreakMenus[0].Day, kDay);
    EXPECT_EQ(MainWindow.BreakMenus[0].Seconds, kEleven);
    EXPECT_EQ(MainWindow.BreakMenus[0].References, eleven);
}

TEST_F(LogViewTest, TheCaptionShowsTheCurrentBreaksDay) {
    ConfigureSplits(1);
    AddCart("100", "Advert", 30);
    WriteLog(1, kDay, Line(kTen, "100"));
    LoadProfile();
    SplitAt(1).SplitName = "North";
    OpenWindows();
    ViewOf(1).Calls.clear();
    Window(1).UpdateLogDisplay(true);
    EXPECT_TRUE(ViewOf(1).Called("SplitName North : 14 Dec 2026"));
}

TEST_F(LogViewTest, TheExitsLeaveTheViewClearedAndTraceWhy) {
    ConfigureSplits(1);
    LoadProfile();
    OpenWindows();
    // No log in the split.
    Window(1).UpdateLogDisplay(true);
    EXPECT_TRUE(Traced("Exit as no Log in Split"));
    EXPECT_TRUE(LogOf(1).Picture.Drawings.empty());

    // The exit line of a disabled log is a detailed one.
    GeneralHelper::SetDebugLevel(10);
    LogFeature = false;
    Window(1).UpdateLogDisplay(false);
    EXPECT_TRUE(Traced("Exit as Log Feature disabled"));
    EXPECT_EQ(LogOf(1).Picture.BackColour, Back(IMainWindowServices::Renderer::Default));
    EXPECT_FALSE(LogOf(1).Waiting);
}

TEST_F(LogViewTest, EveryTextReadsOnWhatItIsDrawnOverInTheRenderersColours) {
    // The main window's own colours: the current break's green row, a red row (split 2's 11:00
    // break is longer), an advert row, and on each a marker box of an item without audio.
    MainWindow.BackColours = [](IMainWindowServices::Renderer r) {
        switch (r) {
        case IMainWindowServices::Renderer::Red:
            return cMainWindow::RedRendererBase;
        case IMainWindowServices::Renderer::Green:
            return cMainWindow::GreenRendererBase;
        case IMainWindowServices::Renderer::Advert:
            return cMainWindow::AdvertRendererBase;
        default:
            return cMainWindow::DefaultRendererBase;
        }
    };
    MainWindow.PanelColours = [this](IMainWindowServices::Renderer r) {
        return static_cast<int32_t>(
            GeneralHelper::ShadeColour(static_cast<uint32_t>(MainWindow.BackColours(r))));
    };
    ConfigureSplits(2);
    AddCart("300", "Thirty", 30);
    AddCart("450", "Forty-five", 45);
    for (int16_t n = 1; n <= 2; ++n) {
        WriteLog(n, kDay,
                 Lines({Line(kTen, "300"), LineOf(kTen, "900", 0, "No audio"),
                        Line(kEleven, n == 1 ? "300" : "450"), LineOf(kEleven, "900", 0, "No audio"),
                        Line(12 * 3600, "300"), LineOf(12 * 3600, "900", 0, "No audio")}));
    }
    LoadProfile();
    OpenWindows();
    for (int16_t n = 1; n <= 2; ++n) {
        LogOf(n).Height = 9000;
        Window(n).UpdateLogDisplay(true);
        const std::vector<LogDrawing>& drawings = LogOf(n).Picture.Drawings;
        std::set<int32_t> backs;
        std::size_t texts = 0;
        for (std::size_t i = 0; i < drawings.size(); ++i) {
            const LogDrawing& text = drawings[i];
            if (text.What != LogDrawing::Kind::Text) {
                continue;
            }
            // What lies under the text: the last box drawn over its first line, else the view.
            int32_t back = LogOf(n).Picture.BackColour;
            for (std::size_t j = i; j-- > 0;) {
                const LogDrawing& box = drawings[j];
                if (box.What == LogDrawing::Kind::Box && box.X1 <= text.X1 && text.X1 <= box.X2 &&
                    box.Y1 <= text.Y1 + 30 && text.Y1 + 30 <= box.Y2) {
                    back = box.Colour;
                    break;
                }
            }
            backs.insert(back);
            ++texts;
            EXPECT_GE(ControlUnits::ContrastRatio(text.Colour, back), ControlUnits::ReadableContrast)
                << "split " << n << " \"" << text.Text << "\" " << std::hex << text.Colour << " on " << back;
        }
        EXPECT_GT(texts, 12u);
        EXPECT_TRUE(backs.contains(cMainWindow::RedRendererBase)) << n;
        EXPECT_TRUE(backs.contains(cMainWindow::GreenRendererBase)) << n;
        EXPECT_TRUE(backs.contains(cMainWindow::AdvertRendererBase)) << n;
        EXPECT_TRUE(backs.contains(static_cast<int32_t>(GeneralHelper::ContrastColour(LogViewModel::Red))))
            << n;
    }
}

// A message in place of the rows: each line wrapped at blanks to the view's width, a path
// broken after a slash, and as many whole lines as the view holds.
TEST(LogViewModelMessageTest, TheMessageWrapsAtBlanksThenSlashesAndKeepsToWholeLines) {
    FixedLogView view;
    // 18 characters between the margins of 60 and 120.
    view.Width = 60 + 18 * FixedLogView::CharWidth + 120;
    view.Height = 30 + 5 * FixedLogView::LineHeight + 100;
    LogPicture picture;
    LogViewModel(view, {}).DrawMessage(
        "The working folder cannot take the log: Not a directory\n/srv/lumora/work3/logs", picture);
    std::vector<std::string> lines;
    int32_t y = LogViewModel::RowGap;
    for (const LogDrawing& drawing : picture.Drawings) {
        EXPECT_EQ(drawing.What, LogDrawing::Kind::Text);
        EXPECT_EQ(drawing.X1, 60);
        EXPECT_EQ(drawing.Y1, y);
        EXPECT_EQ(drawing.Colour, LogViewModel::Black);
        y += FixedLogView::LineHeight;
        lines.push_back(drawing.Text);
    }
    // Five lines fit; the sixth ("logs") does not.
    EXPECT_THAT(lines, ::testing::ElementsAre("The working folder", "cannot take the", "log: Not a",
                                              "directory", "/srv/lumora/work3/"));
}

// The path of a message, its folders' names with blanks in them, at every width from its
// longest name's to its own: it stands whole on its line where it fits, and is otherwise broken
// only after a slash, never at a blank of a name.
TEST(LogViewModelMessageTest, APathIsBrokenOnlyAfterASlash) {
    const std::string path = "/srv/st5 two words/Demo/work10";
    for (int32_t characters = 14; characters <= 34; ++characters) {
        SCOPED_TRACE(characters);
        FixedLogView view;
        view.Width = 60 + characters * FixedLogView::CharWidth + 120;
        LogPicture picture;
        LogViewModel(view, {}).DrawMessage(
            "The working folder cannot take the log: No space left on device\n" + path, picture);
        std::string drawn;
        std::vector<std::string> pathLines;
        for (const LogDrawing& drawing : picture.Drawings) {
            if (drawing.Text.front() == '/' || !pathLines.empty()) {
                pathLines.push_back(drawing.Text);
                drawn += drawing.Text;
            }
        }
        EXPECT_EQ(drawn, path);
        for (std::size_t line = 0; line + 1 < pathLines.size(); ++line) {
            EXPECT_EQ(pathLines[line].back(), '/') << ::testing::PrintToString(pathLines);
        }
        EXPECT_EQ(pathLines.size() == 1, characters >= static_cast<int32_t>(path.size()));
    }
}

// A cue moves every split, each telling its window it stands on another break: the windows leave
// their views to the coordinator, which draws them one a turn after the cue, at the break cued.
TEST_F(LogViewTest, ACueOnEverySplitDrawsTheViewsOneATurnAfterItAtTheBreakCued) {
    ConfigureSplits(3);
    AddCart("100", "Advert", 30);
    for (int16_t n = 1; n <= 3; ++n) {
        WriteLog(n, kDay, Line(kTen, "100") + Line(kEleven, "100"));
    }
    LoadProfile();
    OpenWindows();
    for (int16_t n = 1; n <= 3; ++n) {
        SplitDisplays[n] = &Window(n);
        Window(n).UpdateLogDisplay(true);
    }
    ASSERT_TRUE(Splits->BreakCueSD(SDate{kDay, kEleven}, true, true, 0, false));
    for (int16_t n = 1; n <= 3; ++n) {
        EXPECT_EQ(LogOf(n).WaitCursors, 1) << n;
    }
    EXPECT_TRUE(Splits->LogViewsPending());
    QCoreApplication::processEvents();
    EXPECT_EQ(LogOf(1).WaitCursors, 2);
    EXPECT_EQ(LogOf(3).WaitCursors, 1);
    DrawWaitingLogViews();
    for (int16_t n = 1; n <= 3; ++n) {
        EXPECT_EQ(LogOf(n).WaitCursors, 2) << n;
        EXPECT_EQ(Window(n).DisplayBreakTime, kEleven) << n;
        SplitDisplays[n] = &Displays[n];
    }
}

// The list printer on a recording page: column scaling and dropping, cell texts, the header on
// every page, progress, failures and the error text, and one real PDF read back as text.
#include "editors/cPrinting.h"
#include "editors/cPrinterSurface.h"
#include "support/TestDataRoot.h"
#include "support/WaitLimit.h"

#include <QProcess>
#include <QStandardPaths>

#include <gmock/gmock.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

// A page that remembers what is printed on it. Every character is 100 twips wide and a line
// is 20 twips a point high, so positions are easy to foresee; a printer pixel is 2 twips
// across and 3 down, so a mix-up of the two shows.
class RecordingSurface : public IPrintSurface {
public:
    // PrintText fills this with a brace list, so the order of the members matters. X and Y are the
    // pen before the text moves it, and Bold and Size are the font in force at that moment.
    struct Text {
        std::string Value;
        double X, Y;
        bool Bold;
        double Size;
        int32_t Page;
    };
    // DrawLine and DrawBox both record here, and Box tells them apart. The end points are kept in
    // the order they were passed: a test that expects Y1 at the top of a separator also expects it
    // to be drawn downwards.
    struct Line {
        double X1, Y1, X2, Y2;
        bool Box;
        int32_t Page;
    };
    std::vector<Text> Texts;
    std::vector<Line> Lines;
    // Counted from 1 and stamped on each text and line. NewPage raises it and nothing lowers it,
    // so a second list printed on the same surface goes on from the page the first one reached.
    int32_t Page = 1;
    int32_t Ended = 0;
    int32_t Aborted = 0;
    double Height = 15000;
    // The call number (counting PrintText calls from 1) that fails, 0 for none.
    int32_t FailAtText = 0;
    // Runs on over every list printed on this surface. It is raised before it is compared, so it
    // is at least 1 and a FailAtText of 0 never matches. Just the one call with that number fails;
    // the calls after it work again.
    int32_t TextCalls = 0;

    double PixelWidth() const override { return 2; }
    double PixelHeight() const override { return 3; }
    double PrintableWidth() const override { return 11000; }
    double PrintableHeight() const override { return Height; }
    double CurrentX() const override { return m_x; }
    double CurrentY() const override { return m_y; }
    void SetCurrentX(double x) override { m_x = x; }
    void SetCurrentY(double y) override { m_y = y; }
    void SetFontBold(bool bold) override { m_bold = bold; }
    void SetFontSize(double points) override { m_size = points; }
    void SetFontUnderline(bool) override {}
    void SetLineWidth(int32_t) override {}
    double TextWidth(const std::string& text) const override {
        return 100.0 * static_cast<double>(text.size());
    }
    // The text is recorded at the pen's place first, and the pen moves afterwards. A line break
    // sends x to 0 and y down by 20 twips a point: 240 for 12 points, 280 for 14. An empty text
    // counts as a call but leaves no record, and a failing call neither records nor moves
    // anything.
    bool PrintText(const std::string& text, bool lineBreak) override {
        if (++TextCalls == FailAtText) {
            return false;
        }
        if (!text.empty()) {
            Texts.push_back({text, m_x, m_y, m_bold, m_size, Page});
        }
        if (lineBreak) {
            m_x = 0;
            m_y += m_size * 20;
        } else {
            m_x += TextWidth(text);
        }
        return true;
    }
    bool DrawLine(double x1, double y1, double x2, double y2, int32_t) override {
        Lines.push_back({x1, y1, x2, y2, false, Page});
        return true;
    }
    bool DrawBox(double x1, double y1, double x2, double y2, int32_t) override {
        Lines.push_back({x1, y1, x2, y2, true, Page});
        return true;
    }
    // The pen goes back to the top left corner, while the font's size and weight carry over from
    // the page before.
    bool NewPage() override {
        ++Page;
        m_x = 0;
        m_y = 0;
        return true;
    }
    bool EndDocument() override {
        ++Ended;
        return true;
    }
    // Counts only. What was recorded before the abort stays in Texts and Lines, so after a failed
    // print those still hold the texts of the thrown-away document.
    void AbortDocument() override { ++Aborted; }
    std::string ErrorText() const override { return "The printer is out of paper"; }

    // Gives the first exact match, so for a header repeated on later pages it is the one on the
    // first page. The pointer leads into Texts and is good only until the next text is recorded;
    // call this after printing.
    const Text* Find(const std::string& value) const {
        for (const Text& text : Texts) {
            if (text.Value == value) {
                return &text;
            }
        }
        return nullptr;
    }

private:
    double m_x = 0;
    double m_y = 0;
    bool m_bold = false;
    double m_size = 12;
};

// Column A shows the row's item and B and C its sub-items, so row 2 reads a2, b2, c2 and each cell
// can be found by its text. No cell is bold and no row is selected. The listed widths add up to
// 4000.
PrintList ThreeColumns(int32_t rows) {
    PrintList list;
    list.Columns = {{"A", 1000}, {"B", 2000}, {"C", 1000}};
    for (int32_t row = 1; row <= rows; ++row) {
        const std::string number = std::to_string(row);
        list.Rows.push_back({{"a" + number, false}, {{"b" + number, false}, {"c" + number, false}}, false});
    }
    return list;
}

// From the recording page's pixel sizes: rules 40 twips in from either edge, text 9 twips
// further in than the left rule.
constexpr double LeftRuleX = 40;
constexpr double TextLeftX = 70;
constexpr double RightRuleX = 10960;

// Surface stands before Printer because Printer is built with its address; in this order the
// surface also outlives the printer.
class cPrintingTest : public PlatformTest {
protected:
    RecordingSurface Surface;
    cPrinting Printer{&Surface};
};

TEST_F(cPrintingTest, ColumnsAreScaledSoTheyAndTheirSpacingSpanTheRules) {
    const PrintList list = ThreeColumns(1);
    ASSERT_TRUE(Printer.PrintListView(&list, "Title", false));

    // Each column takes its listed width and 60 more for spacing: 1060 + 2060 + 1060 = 4180. The
    // room is 10960 - 70 = 10890, so the scale is about 2.605. B then starts near 70 + 1060 *
    // 2.605 = 2832 and C near 70 + 3120 * 2.605 = 8199.
    const double scale = (RightRuleX - TextLeftX) / 4180.0;
    ASSERT_NE(Surface.Find("A"), nullptr);
    EXPECT_EQ(Surface.Find("A")->X, TextLeftX);
    EXPECT_NEAR(Surface.Find("B")->X, TextLeftX + 1060 * scale, 1.0);
    EXPECT_NEAR(Surface.Find("C")->X, TextLeftX + 3120 * scale, 1.5);
    // The last column with its spacing must end on the right rule. The tolerance widens from
    // column to column because small differences in the widths add up along the row.
    EXPECT_NEAR(Surface.Find("C")->X + 1060 * scale, RightRuleX, 2.0);
    // Cells stand under their headers; the title starts at the text margin.
    EXPECT_EQ(Surface.Find("b1")->X, std::nearbyint(Surface.Find("B")->X));
    EXPECT_EQ(Surface.Find("Title")->X, TextLeftX);
    EXPECT_TRUE(Surface.Find("A")->Bold);
    EXPECT_FALSE(Surface.Find("a1")->Bold);
    // The header line is ruled off from rule to rule.
    ASSERT_FALSE(Surface.Lines.empty());
    EXPECT_EQ(Surface.Lines[0].X1, LeftRuleX);
    EXPECT_EQ(Surface.Lines[0].X2, RightRuleX);
}

TEST_F(cPrintingTest, AColumnWhoseWidthAHandlerSetsToZeroIsDroppedAndTheOthersFillThePage) {
    Printer.DrawVerticalLines = true;
    std::vector<std::pair<int16_t, int32_t>> asked;
    // The handler gets the column's number counted from 1 and its listed width, not yet scaled,
    // and changes the width through the reference. The list of calls shows that each column is
    // asked about once, from left to right.
    Printer.CheckColWidth = [&asked](const PrintList&, int16_t column, int32_t& width) {
        asked.emplace_back(column, width);
        if (column == 2) {
            width = 0;
        }
    };
    const PrintList list = ThreeColumns(2);
    ASSERT_TRUE(Printer.PrintListView(&list, "Title", false));

    EXPECT_THAT(asked, ::testing::ElementsAre(std::pair<int16_t, int32_t>{1, 1000},
                                              std::pair<int16_t, int32_t>{2, 2000},
                                              std::pair<int16_t, int32_t>{3, 1000}));
    EXPECT_EQ(Surface.Find("B"), nullptr);
    EXPECT_EQ(Surface.Find("b1"), nullptr);
    ASSERT_NE(Surface.Find("C"), nullptr);
    // With B gone, two columns of 1060 share the 10890 twips, so C starts at 70 + 10890 / 2 =
    // 5515. B's spacing must go along with its width, or C would stand elsewhere.
    EXPECT_NEAR(Surface.Find("C")->X, TextLeftX + 1060 * (RightRuleX - TextLeftX) / 2120.0, 1.0);
    // Separators for the two kept columns and the right border, none for the dropped one.
    std::vector<double> separators;
    for (const auto& line : Surface.Lines) {
        if (line.X1 == line.X2) {
            separators.push_back(line.X1);
        }
    }
    // With C at 5515 these are 40, 5485 and 10960: a separator stands 30 twips left of its
    // column's text, which puts the first one on the left rule. Two rows are printed and still
    // there are three lines, so separators are drawn once for the page and not once a row.
    EXPECT_THAT(separators, ::testing::ElementsAre(TextLeftX - 30, std::nearbyint(Surface.Find("C")->X) - 30,
                                                   RightRuleX));
}

TEST_F(cPrintingTest, CellTextsAsPrinted) {
    struct Case {
        std::string Cell;
        std::string Printed; // "" for nothing printed
    };
    const std::vector<Case> cases = {
        {"two\r\nwords", "two  words"}, // each line end one blank
        {"a\rb\nc", "a b c"},
        {"   ", ""}, // blanks only: nothing
        {"", ""},
        {std::string(200, 'x'), std::string(105, 'x')}, // cut to the scaled column width (10573)
    };
    for (const Case& c : cases) {
        // Each case needs a page of its own, as the checks below count the recorded texts and take
        // the cell by its index.
        RecordingSurface surface;
        cPrinting printer(&surface);
        PrintList list;
        // One column of 2000 with 60 for spacing is scaled by 10890 / 2060, about 5.286, to 10573
        // twips. At 100 twips a character 105 characters take 10500 and fit, while 106 would take
        // 10600.
        list.Columns = {{"Only", 2000}};
        list.Rows.push_back({{c.Cell, false}, {}, false});
        ASSERT_TRUE(printer.PrintListView(&list, "T", false));
        // Title, header, then the cell when anything is printed.
        ASSERT_EQ(surface.Texts.size(), c.Printed.empty() ? 2u : 3u) << c.Cell;
        if (!c.Printed.empty()) {
            EXPECT_EQ(surface.Texts[2].Value, c.Printed);
        }
    }
}

TEST_F(cPrintingTest, MissingSubItemsAreEmptyCellsThatAHandlerMayFill) {
    PrintList list;
    list.Columns = {{"A", 1000}, {"B", 1000}, {"C", 1000}, {"D", 1000}};
    // One sub-item for the three columns after the first: B holds blanks only, and C and D have no
    // sub-item at all.
    list.Rows.push_back({{"bold", true}, {{"  ", false}}, false});
    std::vector<std::string> cells;
    // The handler is asked about missing cells too, with an empty text, and what it leaves in the
    // reference is what gets printed. The text is noted after the change, so column 4 is listed as
    // "changed".
    Printer.CheckPrintCell = [&cells](const PrintList&, int16_t, int16_t column, std::string& text, int32_t) {
        if (column == 4) {
            text = "changed";
        }
        cells.push_back(std::to_string(column) + ":" + text);
    };
    ASSERT_TRUE(Printer.PrintListView(&list, "T", false));
    EXPECT_THAT(cells, ::testing::ElementsAre("1:bold", "2:  ", "3:", "4:changed"));
    ASSERT_NE(Surface.Find("changed"), nullptr);
    EXPECT_TRUE(Surface.Find("bold")->Bold);
    // The first cell's bold must not run on into the cells after it.
    EXPECT_FALSE(Surface.Find("changed")->Bold);
    EXPECT_EQ(Surface.Find("  "), nullptr);
}

TEST_F(cPrintingTest, ProgressBeforeEveryRowAndOnceMoreAtTheEnd) {
    std::vector<std::pair<int16_t, int32_t>> progress;
    Printer.PrintProgress = [&progress](const PrintList&, int16_t percent, int32_t lines) {
        progress.emplace_back(percent, lines);
    };
    const PrintList list = ThreeColumns(12);
    ASSERT_TRUE(Printer.PrintListView(&list, "T", false));
    // Twelve calls before the rows and one after the last. The second value is the number of rows
    // already done, so the call at index 3 comes before the fourth row and gives 3 * 100 / 12 =
    // 25. At index 1 it is 100 / 12 = 8.33, reported as 8.
    ASSERT_EQ(progress.size(), 13u);
    EXPECT_EQ(progress[3], (std::pair<int16_t, int32_t>{25, 3}));
    EXPECT_EQ(progress[1], (std::pair<int16_t, int32_t>{8, 1}));
    EXPECT_EQ(progress.back(), (std::pair<int16_t, int32_t>{100, 12}));
    EXPECT_EQ(Surface.Ended, 1);
}

TEST_F(cPrintingTest, RowsAreChosenBySelectionAndByTheRowHandler) {
    PrintList list = ThreeColumns(4);
    // Index 1 is row 2 for the handler, which counts rows from 1.
    list.Rows[1].Selected = true;
    std::vector<int16_t> asked;
    // The handler is asked about unselected rows as well and can let one in: row 2 is printed
    // because it is selected, and row 4 because the handler sets the flag.
    Printer.CheckPrintRow = [&asked](const PrintList&, int16_t row, bool& printIt, int32_t) {
        asked.push_back(row);
        if (row == 4) {
            printIt = true;
        }
    };
    ASSERT_TRUE(Printer.PrintListView(&list, "T", true));
    EXPECT_THAT(asked, ::testing::ElementsAre(1, 2, 3, 4));
    EXPECT_EQ(Surface.Find("a1"), nullptr);
    EXPECT_NE(Surface.Find("a2"), nullptr);
    EXPECT_EQ(Surface.Find("a3"), nullptr);
    EXPECT_NE(Surface.Find("a4"), nullptr);
}

TEST_F(cPrintingTest, AnEmptyListPrintsTitleAndHeaderAndReportsOneFinalProgress) {
    std::vector<std::pair<int16_t, int32_t>> progress;
    Printer.PrintProgress = [&progress](const PrintList&, int16_t percent, int32_t lines) {
        progress.emplace_back(percent, lines);
    };
    const PrintList list = ThreeColumns(0);
    EXPECT_TRUE(Printer.PrintListView(&list, "Empty", false));
    // With no rows there is no share to work out, so the one report must be a plain 100 with 0
    // lines and not a division by the row count.
    EXPECT_THAT(progress, ::testing::ElementsAre(std::pair<int16_t, int32_t>{100, 0}));
    EXPECT_NE(Surface.Find("Empty"), nullptr);
    EXPECT_NE(Surface.Find("C"), nullptr);
    EXPECT_EQ(Surface.Ended, 1);
    EXPECT_EQ(Printer.GetLastError(), "");
}

TEST_F(cPrintingTest, ARowThatLeavesTooLittleRoomStartsANewPageUnderTheRepeatedHeader) {
    Printer.DrawVerticalLines = true;
    // Title at 30 (280 high), header at 460 (240 high), rows 300 apart: they end at 1000,
    // 1300, 1600 and 1900; with 2400 high the fourth leaves less than 600 below it.
    Surface.Height = 2400;
    // After the third row 2400 - 1600 = 800 twips are left, enough to go on. After the fourth
    // there are 2400 - 1900 = 500, so the fifth row goes to page two.
    const PrintList list = ThreeColumns(6);
    ASSERT_TRUE(Printer.PrintListView(&list, "T", false));

    ASSERT_EQ(Surface.Find("a4")->Page, 1);
    ASSERT_EQ(Surface.Find("a5")->Page, 2);
    std::vector<const RecordingSurface::Text*> headers;
    for (const auto& text : Surface.Texts) {
        if (text.Value == "A") {
            headers.push_back(&text);
        }
    }
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(headers[1]->Page, 2);
    EXPECT_EQ(headers[1]->Y, 0);
    EXPECT_TRUE(headers[1]->Bold);
    // The new page has no title: the header stands at 0 and is 240 high, and the first row follows
    // 60 below it, at 300.
    EXPECT_EQ(Surface.Find("a5")->Y, 240 + 60);
    // The first page's separators reach from its header line down to its last row.
    bool separatorOnFirstPage = false;
    for (const auto& line : Surface.Lines) {
        if (line.Page == 1 && line.X1 == line.X2 && line.X1 == RightRuleX) {
            separatorOnFirstPage = true;
            EXPECT_EQ(line.Y1, Surface.Find("A")->Y);
            // The last row on the page starts at 1660 and is 240 high, so the separator ends at
            // 1900, well above the foot of the page.
            EXPECT_EQ(line.Y2, Surface.Find("a4")->Y + 240);
        }
    }
    EXPECT_TRUE(separatorOnFirstPage);
}

TEST_F(cPrintingTest, FailuresGiveFalseWithTheirTextAndThrowAwayTheStartedDocument) {
    // All widths 0: nothing to scale the columns by.
    Printer.CheckColWidth = [](const PrintList&, int16_t, int32_t& width) { width = 0; };
    const PrintList list = ThreeColumns(3);
    EXPECT_FALSE(Printer.PrintListView(&list, "T", false));
    EXPECT_EQ(Printer.GetLastError(), "Division by zero");
    EXPECT_EQ(Surface.Aborted, 1);
    EXPECT_EQ(Surface.Ended, 0);

    // No list: False at once, and the earlier text stays.
    EXPECT_FALSE(Printer.PrintListView(nullptr, "T", false));
    // The surface is left alone too: Aborted is still 1 here, as the count of 2 after the next
    // failure shows.
    EXPECT_EQ(Printer.GetLastError(), "Division by zero");

    // The printer failing in the middle of a row.
    Printer.CheckColWidth = nullptr;
    Surface.FailAtText = 7; // title, 3 headers, header line end, a1, then b1
    // The title, headers and a1 have been recorded by now, so the document has really begun when
    // b1 fails and it must be aborted, not ended.
    EXPECT_FALSE(Printer.PrintListView(&list, "T", false));
    EXPECT_EQ(Printer.GetLastError(), "The printer is out of paper");
    EXPECT_EQ(Surface.Aborted, 2);
    EXPECT_EQ(Surface.Ended, 0);

    // A success afterwards clears the text.
    Surface.FailAtText = 0;
    EXPECT_TRUE(Printer.PrintListView(&list, "T", false));
    EXPECT_EQ(Printer.GetLastError(), "");
}

TEST_F(cPrintingTest, MoreColumnsThanTheTableHoldsFail) {
    PrintList list;
    // Every column has a width above 0, so the failure can only come from their number and not
    // from the scaling.
    list.Columns.assign(101, PrintColumn{"x", 100});
    EXPECT_FALSE(Printer.PrintListView(&list, "T", false));
    EXPECT_EQ(Printer.GetLastError(), "Subscript out of range");
}

TEST_F(cPrintingTest, ARealPdfHoldsEveryRowOnTwoOrMorePages) {
    const QString pdfToText = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    ASSERT_FALSE(pdfToText.isEmpty()) << "pdftotext (poppler-utils) is needed";
    const std::string pdf = Path("list.pdf");
    PrintList list;
    list.Columns = {{"Number", 1500}, {"Title", 4000}};
    for (int32_t row = 1; row <= 60; ++row) {
        char number[16];
        // Two digits with a leading zero keep one row's name from being the start of another's:
        // Row1 would also be found in Row10. The five characters and the end mark fit the buffer
        // of 16.
        std::snprintf(number, sizeof number, "Row%02d", row);
        list.Rows.push_back({{number, false}, {{std::string("Cart ") + number, row % 2 == 0}}, false});
    }
    {
        // The surface and the printer live in this block only, so both are gone before pdftotext
        // opens the file.
        cPrinterSurface surface(QString::fromStdString(pdf));
        cPrinting printer(&surface);
        ASSERT_TRUE(printer.PrintListView(&list, "Advert Log", false)) << printer.GetLastError();
    }
    QProcess process;
    process.start(pdfToText, {QString::fromStdString(pdf), QStringLiteral("-")});
    ASSERT_TRUE(WaitLimit::Finished(process, 60000));
    const std::string text = process.readAllStandardOutput().toStdString();
    // pdftotext ends each page with a form feed, so two of them mean two pages.
    EXPECT_GE(std::count(text.begin(), text.end(), '\f'), 2);
    EXPECT_NE(text.find("Advert Log"), std::string::npos);
    for (const PrintRow& row : list.Rows) {
        EXPECT_NE(text.find(row.Item.Text), std::string::npos) << row.Item.Text;
        EXPECT_NE(text.find(row.SubItems[0].Text), std::string::npos) << row.Item.Text;
    }
}

TEST_F(cPrintingTest, WithNoPrinterInstalledTheDefaultPrinterFailsWithAText) {
    cPrinterSurface surface;
    // Printing below goes to the machine's default printer, so this test has to stop here where
    // one is installed, or it would send out a real page.
    if (surface.Available()) {
        GTEST_SKIP() << "a printer is installed here";
    }
    cPrinting printer;
    const PrintList list = ThreeColumns(1);
    EXPECT_FALSE(printer.PrintListView(&list, "T", false));
    EXPECT_EQ(printer.GetLastError(), "No printer is installed");
}

} // namespace

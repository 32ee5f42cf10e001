// Prints a list as a plain table with a header line on every page and scaled columns.
#include "editors/cPrinting.h"

#include "editors/cPrinterSurface.h"

#include <climits>
#include <cmath>

namespace {

// What ends a print at once, wherever in the page layout the printer or the list failed.
struct PrintFailure {
    // Becomes the text of GetLastError once PrintListView has caught the failure.
    std::string Text;
};

// Whole twips by the platform's rounding (halves to even), as every stored position is kept;
// a width beyond any page is held at the largest number rather than wrapped round.
int32_t Round(double value) {
    const double rounded = std::nearbyint(value);
    // Written as a negated test so that a value that is not a number is caught here too and never
    // reaches the cast, which would be undefined for it.
    if (!(rounded > -2147483648.0)) {
        return INT32_MIN;
    }
    if (rounded > 2147483647.0) {
        return INT32_MAX;
    }
    return static_cast<int32_t>(rounded);
}

constexpr int32_t Black = 0;
// Rows stop this close to the bottom of the printable area, so a row never runs off the page.
constexpr double BottomReserve = 600;

} // namespace

cPrinting::cPrinting(IPrintSurface* printer) : m_printer(printer) {}

cPrinting::~cPrinting() = default;

std::string cPrinting::FitTextToWidth(const IPrintSurface& surface, const std::string& text, double width) {
    if (surface.TextWidth(text) <= width) {
        return text;
    }
    // The longest start of the text that fits; widths only grow with the length.
    std::size_t fits = 0;
    // The whole length is already known to be too wide. The search keeps the longest fitting
    // length in fits and the shortest failing one in tooLong until they are neighbours: with 8
    // characters and room for 5 it tries 4 (fits), 6 (too wide) and 5 (fits), and returns 5.
    std::size_t tooLong = text.size();
    while (tooLong - fits > 1) {
        const std::size_t middle = fits + (tooLong - fits) / 2;
        if (surface.TextWidth(text.substr(0, middle)) <= width) {
            fits = middle;
        } else {
            tooLong = middle;
        }
    }
    return text.substr(0, fits);
}

bool cPrinting::PrintListView(const PrintList* lvwItems, const std::string& Caption, bool SelectedOnly) {
    if (lvwItems == nullptr) {
        return false;
    }
    // The default printer is made only when the first print needs it, and is then kept for later
    // prints by this object.
    if (m_printer == nullptr) {
        m_ownPrinter = std::make_unique<cPrinterSurface>();
        m_printer = m_ownPrinter.get();
    }
    m_printList = lvwItems;
    m_lastError.clear();
    try {
        Print(Caption, SelectedOnly);
    } catch (const PrintFailure& failure) {
        m_lastError = failure.Text;
        // What was already sent is thrown away rather than left as a half job in the queue;
        // and with no list kept, a later page break cannot reach a list that may be gone.
        m_printer->AbortDocument();
        m_printList = nullptr;
        return false;
    }
    m_printList = nullptr;
    m_lastError.clear();
    return true;
}

// The kept list tells whether a print is running: only then is there a header to repeat.
// PrintHeader also sets the header top anew, so the column lines of the new page start from its
// own header.
void cPrinting::NewPage() {
    if (m_printer == nullptr) {
        return;
    }
    Check(m_printer->NewPage());
    if (m_printList != nullptr) {
        PrintHeader(*m_printList);
    }
}

void cPrinting::Print(const std::string& caption, bool selectedOnly) {
    const PrintList& list = *m_printList;
    IPrintSurface& printer = *m_printer;
    const std::size_t rowTotal = list.Rows.size();

    printer.SetFontBold(HeaderFont.Bold);
    printer.SetLineWidth(10);
    const double px = printer.PixelWidth();
    const double py = printer.PixelHeight();
    m_leftRuleX = Round(20 * px);
    m_textLeftX = Round(10 * py + m_leftRuleX);
    m_rightRuleX = Round(printer.PrintableWidth() - 20 * px);

    printer.SetCurrentY(10 * py);
    printer.SetCurrentX(m_textLeftX);
    printer.SetFontSize(HeaderFont.Size);
    printer.SetFontUnderline(HeaderFont.Underline);
    Check(printer.PrintText(caption, true));

    printer.SetFontUnderline(MainFont.Underline);
    printer.SetFontBold(MainFont.Bold);
    printer.SetFontSize(MainFont.Size);
    printer.SetCurrentY(printer.CurrentY() + 20 * py);
    // Only a starting value: PrintHeader replaces it with the place where the header really
    // begins.
    m_headerTopY = Round(printer.CurrentY() + 20 * py);

    // Columns are numbered from 1, so slot 0 is unused and the loop runs up to MaxColumns itself.
    // This also clears the widths of an earlier print.
    for (std::size_t index = 0; index <= MaxColumns; ++index) {
        m_columnX[index] = Round(printer.CurrentX());
        m_columnWidth[index] = 0;
    }
    // Must come before the widths are stored, as the arrays have no slot for a column beyond
    // MaxColumns.
    if (list.Columns.size() > MaxColumns) {
        Fail("Subscript out of range");
    }
    double total = 0;
    for (std::size_t column = 1; column <= list.Columns.size(); ++column) {
        int32_t& width = m_columnWidth[column];
        width = Round(list.Columns[column - 1].Width);
        if (CheckColWidth) {
            // The width is passed by reference into the stored array, so what the owner sets here
            // is what the total, the header and the rows use.
            CheckColWidth(list, static_cast<int16_t>(column), width);
        }
        // A dropped column takes up neither width nor spacing, so the others share the whole page.
        if (width > 0) {
            total += static_cast<double>(width) + ColumnSpacing;
        }
    }
    // With no columns, or all of them dropped, there is nothing to scale, and the division below
    // would have a zero divisor.
    if (total == 0) {
        Fail("Division by zero");
    }
    // One factor stretches or shrinks widths and spacing alike. Columns of 1000 and 2000 with a
    // spacing of 60 total 3120; with 9360 twips to fill the scale is 3, so the first column has
    // 3000 for its text and the second starts 3180 to its right.
    m_widthScale = static_cast<float>((m_rightRuleX - m_textLeftX) / total);

    printer.SetCurrentY(10 * py + m_headerTopY);
    PrintHeader(list);

    int32_t linesPrinted = 0;
    for (std::size_t row = 1; row <= rowTotal; ++row) {
        // The callbacks take the row number as a 16-bit integer, so 32767 is the last row that can
        // be passed on.
        if (row > 32767) {
            Fail("Overflow");
        }
        const PrintRow& printRow = list.Rows[row - 1];
        const auto rowNumber = static_cast<int16_t>(row);
        bool printIt = printRow.Selected || !selectedOnly;
        if (CheckPrintRow) {
            CheckPrintRow(list, rowNumber, printIt, linesPrinted);
        }
        // A skipped row does not count in linesPrinted and raises no progress.
        if (!printIt) {
            continue;
        }
        if (PrintProgress) {
            // The share is taken of all rows in the list, not of those that will print: if 51 of
            // 200 rows print, the last report before the final 100 is 50 / 200, or 25.
            const double percent = static_cast<double>(linesPrinted) / static_cast<double>(rowTotal) * 100.0;
            PrintProgress(list, static_cast<int16_t>(Round(percent)), linesPrinted);
        }
        printer.SetCurrentY(printer.CurrentY() + ColumnSpacing);
        printer.SetCurrentX(m_textLeftX);
        for (std::size_t column = 1; column <= list.Columns.size(); ++column) {
            // PrintHeader stored these positions, so cells line up under their headers; the header
            // must therefore be printed before any row.
            printer.SetCurrentX(m_columnX[column]);
            if (m_columnWidth[column] <= 0) {
                continue;
            }
            PrintCell cell;
            if (column == 1) {
                cell = printRow.Item;
            } else if (printRow.SubItems.size() >= column - 1) {
                cell = printRow.SubItems[column - 2];
            }
            // Asked before the test for blanks, so the owner can fill an empty cell or blank out a
            // full one.
            if (CheckPrintCell) {
                CheckPrintCell(list, rowNumber, static_cast<int16_t>(column), cell.Text, linesPrinted);
            }
            if (cell.Text.find_first_not_of(' ') == std::string::npos) {
                continue;
            }
            // Set before the text is fitted, because FitTextToWidth measures in the surface's
            // current font and bold text can be wider.
            printer.SetFontBold(cell.Bold);
            // A cell is one printed line: each line end becomes a blank of its own.
            std::string text = cell.Text;
            for (char& character : text) {
                if (character == '\r' || character == '\n') {
                    character = ' ';
                }
            }
            // The spacing is not part of this width, which keeps a gap between a full cell and the
            // next column.
            text = FitTextToWidth(printer, text, Round(m_widthScale * m_columnWidth[column]));
            Check(printer.PrintText(text, false));
        }
        // The cells were printed without a line break, so this one moves down to the next row.
        Check(printer.PrintText("", true));
        if (DrawHorizontalLines) {
            Check(printer.DrawLine(m_leftRuleX, printer.CurrentY(), m_rightRuleX, printer.CurrentY(), Black));
        }
        if (printer.PrintableHeight() < printer.CurrentY() + BottomReserve) {
            // The column lines belong to the page being left, so they are drawn before NewPage
            // moves on.
            if (DrawVerticalLines) {
                DrawColumnLines();
            }
            NewPage();
        }
        ++linesPrinted;
    }
    if (DrawVerticalLines) {
        DrawColumnLines();
    }
    Check(printer.EndDocument());
    if (PrintProgress) {
        PrintProgress(list, 100, linesPrinted);
    }
}

void cPrinting::PrintHeader(const PrintList& list) {
    IPrintSurface& printer = *m_printer;
    printer.SetFontBold(true);
    printer.SetCurrentX(m_textLeftX);
    m_headerTopY = Round(printer.CurrentY());
    for (std::size_t column = 1; column <= list.Columns.size() && column <= MaxColumns; ++column) {
        // Printing the header text moves the current position, so the column's start is kept and
        // the next column is placed from it, however short the text is.
        const int32_t x0 = Round(printer.CurrentX());
        const int32_t width = m_columnWidth[column];
        if (width <= 0) {
            continue;
        }
        m_columnX[column] = Round(printer.CurrentX());
        Check(printer.PrintText(
            FitTextToWidth(printer, list.Columns[column - 1].Header, Round(m_widthScale * width)), false));
        // Ends up as the last column that was not dropped, where DrawColumnLines stops and adds
        // the right-hand edge.
        m_lastColumn = static_cast<int16_t>(column);
        printer.SetCurrentX(m_widthScale * (static_cast<double>(width) + ColumnSpacing) + x0);
    }
    Check(printer.PrintText("", true));
    m_ruleBottomY = Round(printer.CurrentY() + ColumnSpacing);
    // With both kinds of rule the header gets a full box; otherwise it gets just a line beneath
    // it, even when no rules are asked for.
    if (DrawHorizontalLines && DrawVerticalLines) {
        Check(printer.DrawBox(m_leftRuleX, m_headerTopY, m_rightRuleX, m_ruleBottomY, Black));
    } else {
        Check(printer.DrawLine(m_leftRuleX, m_ruleBottomY, m_rightRuleX, m_ruleBottomY, Black));
    }
    printer.SetFontBold(false);
}

// Draws from the top of this page's header down to the current position, so it has to run after
// the page's last row.
void cPrinting::DrawColumnLines() {
    IPrintSurface& printer = *m_printer;
    m_ruleBottomY = Round(printer.CurrentY());
    for (int16_t column = 1; column <= m_lastColumn; ++column) {
        if (m_columnWidth[column] <= 0) {
            continue;
        }
        // The line stands in the middle of the unscaled spacing, to the left of the column's text:
        // 30 twips before it when the spacing is 60.
        const double x = m_columnX[column] - ColumnSpacing / 2.0;
        Check(printer.DrawLine(x, m_headerTopY, x, m_ruleBottomY, Black));
        if (column == m_lastColumn) {
            Check(printer.DrawLine(m_rightRuleX, m_headerTopY, m_rightRuleX, m_ruleBottomY, Black));
        }
    }
}

// Turns a false from the surface into an exception, so a failure deep in the layout leaves Print
// at once with the surface's own error text.
void cPrinting::Check(bool succeeded) {
    if (!succeeded) {
        Fail(m_printer->ErrorText());
    }
}

void cPrinting::Fail(const std::string& text) {
    throw PrintFailure{text};
}

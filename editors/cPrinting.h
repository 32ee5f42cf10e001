// Prints a list as a plain table: a title, a bold column-header line at the top of every page,
// a line a row, the list's column widths scaled to the page width, optional rules. Its owner
// may change or drop column widths, skip rows, change cell texts and follow the progress.
#pragma once

#include "editors/IPrintSurface.h"
#include "editors/PrintList.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class cPrinting {
public:
    struct PrintFont {
        double Size = 12;
        bool Bold = false;
        bool Underline = false;
    };

    // Prints on the surface given (kept by the caller), or on the default printer.
    explicit cPrinting(IPrintSurface* printer = nullptr);
    ~cPrinting();
    cPrinting(const cPrinting&) = delete;
    cPrinting& operator=(const cPrinting&) = delete;

    PrintFont HeaderFont{14, true, true};
    PrintFont MainFont{12, false, false};
    int32_t ColumnSpacing = 60;
    bool DrawVerticalLines = false;
    bool DrawHorizontalLines = false;

    // Raised for every column before any row; a width of 0 or less drops the column.
    std::function<void(const PrintList& lvw, int16_t ColNumber, int32_t& ColWidth)> CheckColWidth;
    // Raised before every printed row and once more, with 100, after the document has ended.
    std::function<void(const PrintList& lvw, int16_t ProgressPercent, int32_t LinesPrinted)> PrintProgress;
    // Raised for every row; PrintIt starts as (selected or not SelectedOnly).
    std::function<void(const PrintList& lvw, int16_t RowNumber, bool& PrintIt, int32_t LinesPrinted)>
        CheckPrintRow;
    // Raised for every kept column of a printed row, left to right.
    std::function<void(const PrintList& lvw, int16_t RowNumber, int16_t ColNumber, std::string& strPrint,
                       int32_t LinesPrinted)>
        CheckPrintCell;

    // The description of the last failed print; empty after a success.
    std::string GetLastError() const { return m_lastError; }
    // Prints the list under the caption (only its selected rows with SelectedOnly) and ends the
    // document. False at once for no list; False after any printer failure, see GetLastError.
    bool PrintListView(const PrintList* lvwItems, const std::string& Caption, bool SelectedOnly);
    // Ends the page; while a print runs the new page starts with the header line.
    void NewPage();

    // The text cut short so that it is no wider than the width in the surface's current font;
    // a text that fits comes back unchanged.
    static std::string FitTextToWidth(const IPrintSurface& surface, const std::string& text, double width);

private:
    static constexpr int32_t MaxColumns = 100;

    void Print(const std::string& caption, bool selectedOnly);
    void PrintHeader(const PrintList& list);
    void DrawColumnLines();
    void Check(bool succeeded);
    void Fail(const std::string& text);

    std::unique_ptr<IPrintSurface> m_ownPrinter;
    IPrintSurface* m_printer = nullptr;
    const PrintList* m_printList = nullptr;
    std::string m_lastError;
    int32_t m_leftRuleX = 0;
    int32_t m_rightRuleX = 0;
    int32_t m_textLeftX = 0;
    float m_widthScale = 0;
    std::array<int32_t, MaxColumns + 1> m_columnWidth{};
    std::array<int32_t, MaxColumns + 1> m_columnX{};
    int16_t m_lastColumn = 0;
    int32_t m_headerTopY = 0;
    int32_t m_ruleBottomY = 0;
};

// The list a cPrinting prints: its columns (header text, width in twips as the list shows
// it) and its rows (text and bold flag of each cell, selected flag), copied from a list
// widget or built by its owner.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class QTreeWidget;

struct PrintCell {
    std::string Text;
    bool Bold = false;
};

struct PrintRow {
    // The row's own text (the first column) and its sub-items: sub-item k is column k + 1.
    PrintCell Item;
    std::vector<PrintCell> SubItems;
    bool Selected = false;
};

struct PrintColumn {
    std::string Header;
    double Width = 0; // twips
};

struct PrintList {
    std::vector<PrintColumn> Columns;
    std::vector<PrintRow> Rows;
};

// The list as a list widget shows it: its header texts and column widths (in twips at the
// widget's resolution), and for each top-level row its texts, bold flags and selection.
PrintList PrintListFromTree(const QTreeWidget& tree);

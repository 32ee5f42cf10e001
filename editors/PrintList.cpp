// The list a cPrinting prints, taken from a list widget.
#include "editors/PrintList.h"

#include "controls/ControlUnits.h"
#include "platform/TextCodec.h"

#include <QHeaderView>
#include <QTreeWidget>

PrintList PrintListFromTree(const QTreeWidget& tree) {
    PrintList list;
    const double dpi = tree.logicalDpiX();
    const QTreeWidgetItem* header = tree.headerItem();
    for (int column = 0; column < tree.columnCount(); ++column) {
        PrintColumn printColumn;
        printColumn.Header = TextCodec::FromQString(header != nullptr ? header->text(column) : QString());
        // A hidden column is as wide as nothing, so it drops out of the print as from the view.
        printColumn.Width =
            tree.isColumnHidden(column) ? 0 : ControlUnits::PixelsToTwips(tree.columnWidth(column), dpi);
        list.Columns.push_back(printColumn);
    }
    for (int row = 0; row < tree.topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = tree.topLevelItem(row);
        PrintRow printRow;
        printRow.Selected = item->isSelected();
        for (int column = 0; column < tree.columnCount(); ++column) {
            PrintCell cell{TextCodec::FromQString(item->text(column)), item->font(column).bold()};
            if (column == 0) {
                printRow.Item = cell;
            } else {
                printRow.SubItems.push_back(cell);
            }
        }
        list.Rows.push_back(printRow);
    }
    return list;
}

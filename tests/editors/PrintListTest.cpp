// A list widget as the list printer takes it: header texts, widths in twips (a hidden column
// as none), the rows' texts, bold cells and selection.
#include "editors/PrintList.h"

#include "support/TestDataRoot.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using PrintListTest = PlatformTest;

TEST_F(PrintListTest, TakesColumnsAndRowsAsTheListShowsThem) {
    QTreeWidget tree;
    tree.setColumnCount(3);
    tree.setHeaderLabels({"Time", "Title", "Hidden"});
    tree.setColumnWidth(0, 100);
    tree.setColumnWidth(1, 200);
    tree.setColumnHidden(2, true);
    tree.setSelectionMode(QAbstractItemView::MultiSelection);
    auto* first = new QTreeWidgetItem(&tree, QStringList{"07:00", "Caf\u00e9 advert", "x"});
    QFont bold = first->font(1);
    bold.setBold(true);
    first->setFont(1, bold);
    auto* second = new QTreeWidgetItem(&tree, QStringList{"07:03", "Jingle"});
    second->setSelected(true);

    const PrintList list = PrintListFromTree(tree);
    const double twipsPerPixel = 1440.0 / tree.logicalDpiX();
    ASSERT_EQ(list.Columns.size(), 3u);
    EXPECT_EQ(list.Columns[0].Header, "Time");
    EXPECT_NEAR(list.Columns[0].Width, 100 * twipsPerPixel, 1);
    EXPECT_NEAR(list.Columns[1].Width, 200 * twipsPerPixel, 1);
    EXPECT_EQ(list.Columns[2].Width, 0);
    ASSERT_EQ(list.Rows.size(), 2u);
    EXPECT_EQ(list.Rows[0].Item.Text, "07:00");
    EXPECT_EQ(list.Rows[0].SubItems[0].Text, "Caf\xe9 advert"); // the system code page
    EXPECT_TRUE(list.Rows[0].SubItems[0].Bold);
    EXPECT_FALSE(list.Rows[0].Item.Bold);
    EXPECT_FALSE(list.Rows[0].Selected);
    EXPECT_TRUE(list.Rows[1].Selected);
    EXPECT_EQ(list.Rows[1].SubItems[1].Text, "");
}

} // namespace

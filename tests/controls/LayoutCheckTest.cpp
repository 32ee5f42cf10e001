// The check of a window's texts: small windows with one widget each, first too small for its
// text (the check names the widget, the text and what is wrong), then grown until it fits
// (the check finds nothing).
#include "controls/LayoutCheck.h"

#include "controls/uHoverButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>

#include <gmock/gmock.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

std::vector<std::string> Described(QWidget& window) {
    window.show();
    QApplication::processEvents();
    std::vector<std::string> texts;
    for (const LayoutCheck::Finding& finding : LayoutCheck().Inspect(window)) {
        texts.push_back(finding.Describe());
    }
    return texts;
}

struct OneWidget {
    std::string Name;
    // Makes the widget in the window, too small for its text; the finding it must give.
    std::function<QWidget*(QWidget& window)> Make;
    std::string Finding;
    // The size at which its text fits.
    QSize Fits;
};

class LayoutCheckWidgetTest : public ::testing::TestWithParam<OneWidget> {};

TEST_P(LayoutCheckWidgetTest, ATooSmallWidgetIsNamedWithItsTextAndAWideEnoughOneIsNot) {
    QWidget window;
    window.resize(600, 400);
    QWidget* widget = GetParam().Make(window);
    widget->move(10, 10);
    EXPECT_THAT(Described(window), ElementsAre(GetParam().Finding));
    widget->resize(GetParam().Fits);
    QApplication::processEvents();
    EXPECT_THAT(Described(window), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Widgets, LayoutCheckWidgetTest,
    ::testing::Values(
        OneWidget{"Label",
                  [](QWidget& window) {
                      auto* label = new QLabel("Support: support@example.com", &window);
                      label->setObjectName("lblSupport");
                      label->resize(60, 20);
                      return label;
                  },
                  "QLabel lblSupport: \"Support: support@example.com\" is cut", QSize(400, 20)},
        OneWidget{"WrappedLabel",
                  [](QWidget& window) {
                      auto* label =
                          new QLabel("One line of words. Another line of words. And a third one.", &window);
                      label->setWordWrap(true);
                      label->resize(120, 16);
                      return label;
                  },
                  "QLabel: \"One line of words. Another line of words. And a third one.\" is cut at its foot",
                  QSize(120, 200)},
        OneWidget{"BoxedLabel",
                  [](QWidget& window) {
                      auto* label = new QLabel("Tuesday, 15 December 2026", &window);
                      label->setFrameShape(QFrame::Box);
                      label->setAlignment(Qt::AlignCenter);
                      label->resize(label->sizeHint().width(), 20);
                      return label;
                  },
                  "QLabel: \"Tuesday, 15 December 2026\" touches its frame", QSize(300, 20)},
        OneWidget{"Button",
                  [](QWidget& window) {
                      auto* button = new QPushButton("&Print the whole log", &window);
                      button->setObjectName("cmdPrint");
                      button->resize(50, 25);
                      return button;
                  },
                  "QPushButton cmdPrint: \"&Print the whole log\" is cut", QSize(250, 25)},
        OneWidget{"CheckBox",
                  [](QWidget& window) {
                      auto* box = new QCheckBox("Allow slave connections", &window);
                      box->resize(60, 20);
                      return box;
                  },
                  "QCheckBox: \"Allow slave connections\" is cut", QSize(300, 20)},
        OneWidget{"DateBox",
                  [](QWidget& window) {
                      auto* date = new QDateEdit(QDate(2026, 12, 15), &window);
                      date->setDisplayFormat("dd MMMM yyyy");
                      date->resize(60, 24);
                      return date;
                  },
                  "QDateEdit: \"15 December 2026\" touches or passes its border", QSize(300, 24)},
        OneWidget{"ReadOnlyField",
                  [](QWidget& window) {
                      auto* field = new QLineEdit("Device Number(Hex)", &window);
                      field->setReadOnly(true);
                      field->resize(40, 22);
                      return field;
                  },
                  "QLineEdit: \"Device Number(Hex)\" is cut", QSize(300, 22)}),
    [](const ::testing::TestParamInfo<OneWidget>& info) { return info.param.Name; });

// A field the operator types in scrolls its text: never a finding.
TEST(LayoutCheckTest, AFieldToTypeInMayScrollItsText) {
    QWidget window;
    window.resize(300, 100);
    auto* field = new QLineEdit("C:\\A\\Very\\Long\\Path\\To\\A\\File.ini", &window);
    field->resize(40, 22);
    EXPECT_THAT(Described(window), IsEmpty());
}

TEST(LayoutCheckTest, AnEmptyTabCaptionAndACutOneAreFound) {
    QTabWidget window;
    window.resize(400, 300);
    window.addTab(new QWidget, "General");
    window.addTab(new QWidget, "");
    EXPECT_THAT(Described(window), ElementsAre("QTabBar tab 2 has no caption"));
}

// A table whose second column is too narrow for its header and for one of its cells, and whose
// columns need more room than the view has: each is found; widened, the view shows all.
TEST(LayoutCheckTest, CutCellsAndHeadersAndAColumnBehindAScrollBarAreFound) {
    QStandardItemModel model(2, 2);
    model.setHorizontalHeaderLabels({"Type", "Scheduler Ref"});
    model.setItem(0, 0, new QStandardItem("In"));
    model.setItem(0, 1, new QStandardItem("Tone advert 3018 (Monday)"));
    model.setItem(1, 0, new QStandardItem("Output"));
    QTableView window;
    window.setObjectName("lvwLog");
    window.setModel(&model);
    window.verticalHeader()->hide();
    window.resize(200, 200);
    window.setColumnWidth(0, 30);
    window.setColumnWidth(1, 300);
    EXPECT_THAT(Described(window),
                UnorderedElementsAre(
                    "QHeaderView in QTableView lvwLog: \"Type\" is cut in its header",
                    "QTableView lvwLog: \"Output\" is cut in its cell",
                    "QTableView lvwLog: \"Tone advert 3018 (Monday)\" is cut at the view's right edge"));
    window.setColumnWidth(0, 80);
    window.setColumnWidth(1, 40);
    EXPECT_THAT(
        Described(window),
        UnorderedElementsAre("QHeaderView in QTableView lvwLog: \"Scheduler Ref\" is cut in its header",
                             "QTableView lvwLog: \"Tone advert 3018 (Monday)\" is cut in its cell"));
    window.resize(500, 200);
    window.resizeColumnsToContents();
    EXPECT_THAT(Described(window), IsEmpty());
    window.setColumnWidth(1, 600);
    EXPECT_THAT(Described(window),
                ElementsAre("QTableView lvwLog needs a horizontal scroll bar to show its columns"));
}

// A grid of fixed size shows all its rows; a list may scroll them.
TEST(LayoutCheckTest, AGridThatMustShowAllItsRowsMayNotScrollThem) {
    QTableWidget window(7, 2);
    window.resize(300, 120);
    EXPECT_THAT(Described(window), IsEmpty());
    window.setProperty(LayoutCheck::ShowsAllRows, true);
    EXPECT_THAT(Described(window),
                ElementsAre("QTableWidget needs a vertical scroll bar to show all its rows"));
    window.resize(300, 400);
    EXPECT_THAT(Described(window), IsEmpty());
}

// A tree's cells are measured beside the tree's indentation, on the rows that are open.
TEST(LayoutCheckTest, ATreesOpenRowsAreMeasured) {
    QTreeWidget window;
    window.setHeaderHidden(true);
    window.resize(200, 200);
    auto* range = new QTreeWidgetItem(&window, QStringList{"Range 1"});
    new QTreeWidgetItem(range, QStringList{"3018-Tone advert 3018 (Monday and Tuesday)"});
    EXPECT_THAT(Described(window), IsEmpty());
    range->setExpanded(true);
    EXPECT_THAT(
        Described(window),
        ElementsAre("QTreeWidget: \"3018-Tone advert 3018 (Monday and Tuesday)\" is cut in its cell"));
}

TEST(LayoutCheckTest, OverlappingSiblingsAndAWidgetOutsideItsParentAreFound) {
    QWidget window;
    window.resize(300, 100);
    auto* red = new QLabel("Red=Input", &window);
    red->setObjectName("lblRed");
    red->setGeometry(10, 10, 100, 20);
    auto* green = new QLabel("Green=Output", &window);
    green->setObjectName("lblGreen");
    green->setGeometry(90, 10, 100, 20);
    auto* address = new QLabel("support", &window);
    address->setObjectName("lblAddress");
    address->setGeometry(250, 50, 100, 20);
    EXPECT_THAT(Described(window), ElementsAre("QLabel lblRed overlaps QLabel lblGreen",
                                               "QLabel lblAddress reaches outside QWidget"));
    green->move(120, 10);
    address->move(150, 50);
    EXPECT_THAT(Described(window), IsEmpty());
    // A panel behind a label, the label wholly inside it, is drawn so on purpose.
    auto* panel = new QWidget(&window);
    panel->setGeometry(0, 0, 300, 100);
    panel->lower();
    EXPECT_THAT(Described(window), IsEmpty());
}

TEST(LayoutCheckTest, AToolBarTooNarrowForItsButtonsIsFound) {
    QWidget window;
    window.resize(300, 100);
    auto* bar = new QToolBar(&window);
    bar->setObjectName("tlbDocument");
    for (const char* name : {"Save", "Email", "Print"}) {
        bar->addAction(QIcon(), QString::fromLatin1(name));
    }
    bar->setGeometry(0, 0, 40, 30);
    EXPECT_THAT(Described(window),
                ElementsAre("QToolBar tlbDocument hides buttons behind its extension button"));
    bar->setGeometry(0, 0, 280, 30);
    EXPECT_THAT(Described(window), IsEmpty());
}

// Windows the main window's area tiles (frameless) that lie over each other hide each other's
// texts; the pad, a window with a frame that the operator moves, stands over them by design.
TEST(LayoutCheckTest, ATiledWindowOverAnotherInTheWindowAreaIsFound) {
    QMdiArea window;
    window.resize(600, 400);
    QMdiSubWindow* split = window.addSubWindow(new QLabel("Split 2"), Qt::FramelessWindowHint);
    split->setWindowTitle("Demo split 2 : 15 Dec 2026");
    split->setGeometry(0, 0, 300, 200);
    QMdiSubWindow* next = window.addSubWindow(new QLabel("Split 3"), Qt::FramelessWindowHint);
    next->setWindowTitle("Demo split 3 : 15 Dec 2026");
    next->setGeometry(250, 50, 200, 300);
    EXPECT_THAT(Described(window), ElementsAre("QMdiSubWindow: \"Demo split 2 : 15 Dec 2026\" overlaps "
                                               "QMdiSubWindow \"Demo split 3 : 15 Dec 2026\""));
    next->move(320, 50);
    EXPECT_THAT(Described(window), IsEmpty());
    QMdiSubWindow* pad = window.addSubWindow(new QLabel("Carts"));
    pad->setWindowTitle("Pad");
    pad->setGeometry(250, 50, 200, 300);
    pad->show();
    EXPECT_THAT(Described(window), IsEmpty());
    // A window that reaches past the area's foot or edge is partly out of sight.
    pad->move(320, 150);
    EXPECT_THAT(Described(window), ElementsAre("QMdiSubWindow: \"Pad\" reaches outside the window area"));
    pad->move(420, 50);
    EXPECT_THAT(Described(window), ElementsAre("QMdiSubWindow: \"Pad\" reaches outside the window area"));
}

} // namespace

// A frame that paints its own caption, with a bar laid over its foot as a player tile has: the
// caption is found when the frame's edges cut it or the bar hides it, and not once it stands
// whole in the part above the bar.
TEST(LayoutCheckTest, APaintedCaptionCutOrUnderAWidgetOverItIsFound) {
    QWidget window;
    window.resize(300, 100);
    auto* frame = new uHoverButton(&window);
    frame->setObjectName("hovOuter");
    frame->setGeometry(0, 0, 160, 52);
    frame->SetCaption("3019:Tone advert\n");
    auto* bar = new QWidget(&window);
    bar->setObjectName("picProgress");
    bar->setGeometry(6, 25, 148, 21);
    // Centred in the whole frame, the line lies across the bar.
    EXPECT_THAT(Described(window),
                ElementsAre("QAbstractButton hovOuter: \"3019:Tone advert\" is hidden under QWidget "
                            "picProgress"));
    // Kept above the bar, it stands whole; the line feed at its end adds no line.
    frame->SetCaptionMargins(QMargins(0, 0, 0, 52 - 3 - 25));
    EXPECT_THAT(Described(window), IsEmpty());
    EXPECT_LE(frame->TextsDrawn().at(0).Box.bottom(), 24);
    // Wider than the frame, it wraps onto a second line, which goes under the bar.
    frame->SetCaption("3019:Tone advert for the whole weekend\n");
    EXPECT_THAT(
        Described(window),
        ::testing::Contains("QAbstractButton hovOuter: \"3019:Tone advert for the whole weekend\" is hidden "
                            "under QWidget picProgress"));
}

// Finds the texts of a window that do not fit where they are drawn: a label, button, check box,
// radio button, read-only field or tab caption narrower than its text in its font; a header
// section or a list, table or tree cell whose text is elided or cut; a column that reaches past
// the view's right edge or needs a horizontal scroll bar; an empty tab caption; a widget that
// overlaps a sibling or reaches outside its parent; a window the window area tiles (frameless)
// over another it tiles, or a window reaching outside the area; a
// text a widget paints itself (IDrawnTexts) that its edges cut or a sibling stacked over it
// hides. Each finding names the widget and its text.
#pragma once

#include <QString>

#include <string>
#include <vector>

class QAbstractButton;
class QAbstractItemView;
class QHeaderView;
class QLabel;
class QMdiSubWindow;
class QTabBar;
class QWidget;

class LayoutCheck {
public:
    struct Finding {
        // The widget: its object name when it has one, else its class and its text.
        std::string Widget;
        // The text that does not fit (empty for a widget without text).
        std::string Text;
        // What is wrong with it: "is cut", "overlaps ...", ...
        std::string Problem;
        // "<widget>: \"<text>\" <problem>".
        std::string Describe() const;
        bool operator==(const Finding& other) const = default;
    };

    // The property of a view that must show all its rows at once (a grid of fixed size, such as
    // the days of a week by their hours); without it a view may scroll its rows.
    static constexpr const char* ShowsAllRows = "showsAllRows";

    // Every finding in the window's shown widgets, in the order of the widget tree.
    std::vector<Finding> Inspect(QWidget& window) const;

    // The widget as a finding names it.
    static std::string NameOf(const QWidget& widget);

private:
    void InspectLabel(const QLabel& label, std::vector<Finding>& findings) const;
    void InspectButton(const QAbstractButton& button, std::vector<Finding>& findings) const;
    void InspectTabs(const QTabBar& tabs, std::vector<Finding>& findings) const;
    void InspectHeader(const QHeaderView& header, std::vector<Finding>& findings) const;
    void InspectView(const QAbstractItemView& view, std::vector<Finding>& findings) const;
    void InspectField(const QWidget& field, std::vector<Finding>& findings) const;
    void InspectPlace(const QWidget& widget, std::vector<Finding>& findings) const;
    void InspectDrawnTexts(const QWidget& widget, std::vector<Finding>& findings) const;
    void InspectSubWindow(const QMdiSubWindow& window, std::vector<Finding>& findings) const;
};

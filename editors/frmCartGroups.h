// The split-group editor "Split Groups": the tree of ranges and groups, the range and group
// frames, one cart-list column per split in a strip that scrolls from five splits on, and
// OK and Cancel. It works on a private working copy (SplitGroupEditorModel); only OK hands
// it to the live objects and writes the files. Made afresh for each opening.
#pragma once

#include "editors/CartListModel.h"
#include "editors/CartStripGeometry.h"
#include "editors/SplitGroupEditorModel.h"

#include <QDialog>

#include <array>
#include <cstdint>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QStackedWidget;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class cSettings;
class cSplits;
class uHoverButton;

class frmCartGroups : public QDialog {
public:
    // The item data role that holds a node's key ("r1".."r20", "g1".."g400").
    static constexpr int KeyRole = Qt::UserRole + 1;

    frmCartGroups(cSplits& splits, const cSettings& settings, QWidget* parent = nullptr);
    ~frmCartGroups() override;
    frmCartGroups(const frmCartGroups&) = delete;
    frmCartGroups& operator=(const frmCartGroups&) = delete;

    const SplitGroupEditorModel& Model() const { return m_model; }
    const CartStripGeometry& Geometry() const { return m_geometry; }
    int16_t SelectedGroup() const { return m_selectedGroup; }
    int16_t SelectedRange() const { return m_selectedRange; }
    // The column whose add button Enter presses while its cart box has the focus; 0 while
    // OK is the default button.
    int16_t DefaultAddColumn() const { return m_defaultAddColumn; }

    QTreeWidget* treeGroups() const { return m_tree; }
    QTreeWidgetItem* GroupNode(int16_t g) const;
    QTreeWidgetItem* RangeNode(int16_t r) const;
    QWidget* fraCartGroupRange() const { return m_rangeFrame; }
    QWidget* fraCartGroup() const { return m_groupFrame; }
    QLineEdit* txtRangeName() const { return m_rangeName; }
    QLineEdit* txtGroupName() const { return m_groupName; }
    QRadioButton* optPlayNext() const { return m_playNext; }
    QRadioButton* optPlayRandom() const { return m_playRandom; }
    QCheckBox* chkMuteSource() const { return m_muteSource; }
    QCheckBox* chkRequiredLength() const { return m_requiredLengthTicked; }
    QLineEdit* txtRequiredLength() const { return m_requiredLength; }
    QLabel* lblRequiredLengthSecsDesc() const { return m_requiredLengthSeconds; }

    // The controls of column s, 1..NumberSplits.
    QLabel* lblSplitName(int16_t s) const;
    QLineEdit* txtAddHDRef(int16_t s) const;
    uHoverButton* cmdAddHD(int16_t s) const;
    QListWidget* listHDItems(int16_t s) const;
    uHoverButton* cmdRemoveHD(int16_t s) const;
    uHoverButton* cmdMoveHDUp(int16_t s) const;
    uHoverButton* cmdMoveHDDown(int16_t s) const;
    QWidget* picCartGroups() const { return m_strip; }
    QFrame* picCartGroupScroller() const { return m_viewport; }
    QScrollBar* hscrollCartGroups() const { return m_scrollBar; }
    QPushButton* cmdOK() const { return m_ok; }
    QPushButton* cmdCancel() const { return m_cancel; }

    // OK: commits the working copy and closes, unless another program changed the split
    // groups meanwhile and the user chooses to reload them instead.
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Column {
        QLabel* Name = nullptr;
        QLineEdit* CartBox = nullptr;
        uHoverButton* Add = nullptr;
        QListWidget* List = nullptr;
        uHoverButton* Remove = nullptr;
        uHoverButton* Up = nullptr;
        uHoverButton* Down = nullptr;
        CartListModel Carts;
    };

    int Px(int32_t twips) const;
    void Place(QWidget* widget, const TwipsBox& box) const;
    void BuildFrames(QWidget* page);
    void BuildColumns();
    void BuildTree();
    void SizeDialog();

    void NodeChosen(QTreeWidgetItem* node);
    void UpdateRangeNode(int16_t r);
    void UpdateGroupNode(int16_t g);
    void DisplayCartGroupRange();
    void DisplayCartGroup();
    void FillColumn(int16_t s);
    void ShowButtonStates(int16_t s);
    void StretchTickChanged();
    void StoreRequiredLength();

    void AddCart(int16_t s);
    void RemoveCart(int16_t s);
    void MoveCart(int16_t s, bool up);
    void ListRowChosen(int16_t s, int row);
    void SetDefaultAddColumn(int16_t s);
    int16_t ColumnOfCartBox(const QObject* object) const;
    bool EditsAllowed() const { return m_selectedGroup > 0 && !m_updatingDisplay; }

    SplitGroupEditorModel m_model;
    CartStripGeometry m_geometry;
    int16_t m_selectedGroup = 0;
    int16_t m_selectedRange = 0;
    bool m_updatingDisplay = false;
    int16_t m_defaultAddColumn = 0;

    QTabWidget* m_tabs = nullptr;
    QTreeWidget* m_tree = nullptr;
    std::array<QTreeWidgetItem*, SplitGroupEditorModel::NumberRanges> m_rangeNodes{};
    std::array<QTreeWidgetItem*, SplitGroupEditorModel::NumberGroups> m_groupNodes{};
    QStackedWidget* m_frames = nullptr;
    QWidget* m_rangeFrame = nullptr;
    QWidget* m_groupFrame = nullptr;
    QLabel* m_rangeNameDesc = nullptr;
    QLabel* m_rangeNoMoreDesc = nullptr;
    QLineEdit* m_rangeName = nullptr;
    QLabel* m_groupNameDesc = nullptr;
    QLineEdit* m_groupName = nullptr;
    QLabel* m_itemSelectionDesc = nullptr;
    QRadioButton* m_playNext = nullptr;
    QRadioButton* m_playRandom = nullptr;
    QLabel* m_playOptionsDesc = nullptr;
    QCheckBox* m_muteSource = nullptr;
    QCheckBox* m_requiredLengthTicked = nullptr;
    QLineEdit* m_requiredLength = nullptr;
    QLabel* m_requiredLengthSeconds = nullptr;
    QLabel* m_itemsDesc = nullptr;
    QFrame* m_viewport = nullptr;
    QWidget* m_strip = nullptr;
    QScrollBar* m_scrollBar = nullptr;
    std::array<Column, SplitGroupEditorModel::MaxSplits> m_columns;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

// "Edit Log": the modal break editor, one column per split side by side (a scroll bar from
// five splits on), with the break's date, time and time-stretch setting above them. The rules
// are BreakEditModel's; the widgets are open so that tests drive the form without showing it
// modally.
#pragma once

#include "editors/BreakEditModel.h"
#include "platform/SDate.h"

#include <QDialog>

#include <cstdint>
#include <vector>

class IAuxiliaryServices;
class IBreakEditSplits;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QTabWidget;
class QTreeWidget;
class uHoverButton;

class frmBreakEdit : public QDialog {
public:
    explicit frmBreakEdit(IBreakEditSplits& splits, QWidget* parent = nullptr);

    // The media browser that "Browse" opens; without one the browse buttons stay disabled.
    // Set before LoadBreak.
    IAuxiliaryServices* Auxiliary = nullptr;

    // Builds the columns for the splits and loads the break at that date-time into them. The
    // caller shows the dialog afterwards. OK against a log the scheduler delivered meanwhile
    // writes nothing, says so, and loads the break again where the new log holds it (or closes
    // where it holds it no more).
    void LoadBreak(const SDate& date);
    const BreakEditModel& Model() const { return m_model; }

    // One split's column.
    struct SplitColumn {
        QLabel* lblSplitName = nullptr;
        QLineEdit* txtAddHDRef = nullptr;
        uHoverButton* cmdBrowse = nullptr;
        uHoverButton* cmdAddHD = nullptr;
        QTreeWidget* lvwSplit = nullptr;
        uHoverButton* cmdRemoveHD = nullptr;
        uHoverButton* cmdMoveHDUp = nullptr;
        uHoverButton* cmdMoveHDDown = nullptr;
    };
    // [0] is split 1.
    std::vector<SplitColumn> Columns;

    QTabWidget* tbsInfo = nullptr;
    QLabel* lblBreakDateDesc = nullptr;
    QLabel* lblBreakTimeDesc = nullptr;
    QLabel* lblBreakDate = nullptr;
    QLabel* lblBreakTime = nullptr;
    QCheckBox* chkBreakLength = nullptr;
    QLineEdit* mskBreakLength = nullptr;
    QLabel* lblBreakLengthDesc = nullptr;
    QTabWidget* tbsBreaks = nullptr;
    QFrame* picSplitsScroller = nullptr;
    QWidget* picSplits = nullptr;
    QScrollBar* hscrSplits = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    // Places and sizes in twips, for the layout's tests.
    int32_t Twips(int32_t pixels) const;

    // The commands, as the buttons and keys run them (Split 1..NumberSplits).
    void cmdAddHD_Click(int16_t Split);
    void cmdBrowse_Click(int16_t Split);
    void cmdRemoveHD_Click(int16_t Split);
    void cmdMoveHDUp_Click(int16_t Split);
    void cmdMoveHDDown_Click(int16_t Split);
    void cmdOK_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildColumns(int16_t count);
    void PlaceInfo();
    void Place(QWidget* widget, int32_t left, int32_t top, int32_t width, int32_t height);
    void ShowRows(int16_t Split);
    void ApplyButtonStates(int16_t Split);
    void ApplyLengthState();
    void ShowCartText(int16_t Split, const std::string& text);
    int16_t SplitOfCartBox(const QObject* box) const;
    int16_t SplitOfList(const QObject* list) const;

    BreakEditModel m_model;
};

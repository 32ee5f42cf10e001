// The modal "Hardware Settings" dialog: a tab per card with its type, reference, COM port or
// DAQNavi device and its line grid with the in-cell editors. It only shows the card model and
// the grid rules and forwards what the user does to them.
#pragma once

#include "hardwaresettings/CellClick.h"
#include "hardwaresettings/GridTexts.h"
#include "hardwaresettings/HardwareSettingsModel.h"

#include <QDialog>

#include <array>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

class frmHardwareSettings3 : public QDialog {
public:
    // commandNames: the playout system's command names that Command lines choose from.
    frmHardwareSettings3(HardwareSettingsModel& model, std::vector<std::string> commandNames,
                         QWidget* parent = nullptr);

    // The load: the model's cards into the tabs, the first tab shown.
    void Load();
    // Rewrites every line row of the card's grid from the working copy.
    void UpdateGridDisplay(int16_t card);
    // A mouse-up on the card's grid (any button): toggles or opens the cell's editor.
    void GridMouseUp(int16_t card);

    // The controls, for the tests; card 1..3.
    QTabWidget* tbsSettings() const { return m_tabs; }
    QComboBox* comboCardType(int16_t card) const { return Tab(card).CardType; }
    QLabel* lblReferenceDesc(int16_t card) const { return Tab(card).ReferenceDesc; }
    QLineEdit* txtReference(int16_t card) const { return Tab(card).Reference; }
    QLabel* lblCommPortDesc(int16_t card) const { return Tab(card).CommPortDesc; }
    QComboBox* comboCommPort(int16_t card) const { return Tab(card).CommPort; }
    QComboBox* comboCardName(int16_t card) const { return Tab(card).CardName; }
    QTableWidget* gridUsage(int16_t card) const { return Tab(card).Grid; }
    QComboBox* comboOptions(int16_t card) const { return Tab(card).Options; }
    QLineEdit* txtDescription(int16_t card) const { return Tab(card).Description; }
    QLineEdit* txtInfo(int16_t card) const { return Tab(card).Info; }
    QPushButton* cmdOK() const { return m_ok; }
    QPushButton* cmdCancel() const { return m_cancel; }
    QPushButton* cmdApply() const { return m_apply; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct CardTab {
        QWidget* Page = nullptr;
        QComboBox* CardType = nullptr;
        QLabel* ReferenceDesc = nullptr;
        QLineEdit* Reference = nullptr;
        QLabel* CommPortDesc = nullptr;
        QComboBox* CommPort = nullptr;
        QLabel* CardDesc = nullptr;
        QComboBox* CardName = nullptr;
        QTableWidget* Grid = nullptr;
        QComboBox* Options = nullptr;
        QLineEdit* Description = nullptr;
        QLineEdit* Info = nullptr;
        int32_t OptionsMarker = GridSelection::ListFilling;
        int32_t InfoMarker = GridSelection::NumberParameter;
        std::vector<ActionListEntry> OptionEntries;
    };

    const CardTab& Tab(int16_t card) const { return m_cards.at(static_cast<std::size_t>(card - 1)); }
    CardTab& Tab(int16_t card) { return m_cards.at(static_cast<std::size_t>(card - 1)); }
    int32_t Pixels(int32_t twips) const;
    void BuildTab(int16_t card);
    // The tab's controls as the model says now.
    void ShowCardControls(int16_t card);
    void FillDeviceList(int16_t card);
    GridSelection Selection(int16_t card) const;
    void HideEditors(int16_t card);
    void PlaceEditor(int16_t card, QWidget* editor, bool cellHeight);
    void OpenEditor(int16_t card, const CellEditor& editor);
    void ApplyOptions(int16_t card, int32_t index);
    void EditorDone(int16_t card, QWidget* editor);
    // The card whose in-grid editor the widget is, 0 when it is none.
    int16_t EditorCard(const QObject* widget) const;

    HardwareSettingsModel& m_model;
    std::vector<std::string> m_commandNames;
    // The texts the action and parameter columns are made wide enough for.
    GridColumnTexts m_offered;
    std::array<CardTab, 3> m_cards;
    QTabWidget* m_tabs = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_apply = nullptr;
    // The controls are being set from the model: their change signals are not the user's.
    bool m_showing = false;
};

// The log player tile (ctlLogPlayer): the playable items of the split's current break with
// the one cued or playing in bold, and the log player's progress bar with the time left. It
// follows the split's break events and the log player's events; LogPlayerModel and
// LogPlayerProgress hold the rules, the tile only shows them.
#pragma once

#include "audio/Player.h"
#include "split/cSplit.h"
#include "splitdisplay/LogPlayerModel.h"
#include "splitdisplay/LogPlayerProgress.h"

#include <QWidget>

#include <cstdint>

class ProgressView;
class QTreeWidget;
class uHoverButton;

class uLogPlayer : public QWidget, public cSplitEvents {
public:
    // The widths the list's columns start with, in twips.
    static constexpr int32_t ColumnWidth = 1200;

    explicit uLogPlayer(QWidget* parent = nullptr);
    ~uLogPlayer() override;
    uLogPlayer(const uLogPlayer&) = delete;
    uLogPlayer& operator=(const uLogPlayer&) = delete;

    // The split shown; null detaches the tile: list emptied, bar cleared, no player.
    cSplit* Split() const { return m_split; }
    void SetSplit(cSplit* NewSplit);

    // Rebuilds the list (UpdateOnly False) or updates its rows in place.
    void RefreshItemList(bool UpdateOnly);
    // Redraws the bar when its played width or time text changed, or always with ForceRedraw.
    void DrawProgress(bool ForceRedraw);

    // The height, in twips, the tile needs to show its list's header and
    // SplitWindowLayout::LogPlayerRows whole rows in the font it is drawn with.
    int32_t NeededHeight() const;
    // What its list needs in that font, in twips: its frame and header, and each row.
    int32_t ListChromeHeight() const;
    int32_t ListRowHeight() const;

    // The parts, for the window's tests: the list (each row keeps its key as user data of
    // column 0), the bar and the frame.
    QTreeWidget& ItemsList() const { return *m_lvwCurrentItems; }
    ProgressView& ProgressBar() const { return *m_picProgress; }
    uHoverButton& Frame() const { return *m_hovOuter; }
    const LogPlayerModel& Model() const { return m_model; }
    const LogPlayerProgress& Progress() const { return m_progress; }

    // ---- The split's events ----
    void CurrentBreakChanged() override;
    void CurrentBreakItemChanged() override;
    // A split released under the tile: the tile lets go of it and of its player.
    void SplitReleasing() override { SetSplit(nullptr); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PlayerEvent(int32_t EventReference);
    void BindPlayer(const PlayerPtr& player);
    // Makes the list widget show the model's rows, scrolling the bold one into view.
    void ShowRows(int32_t scrollTo);
    int32_t ToTwips(double pixels) const;
    int32_t ToPixels(double twips) const;

    uHoverButton* m_hovOuter = nullptr;
    QTreeWidget* m_lvwCurrentItems = nullptr;
    ProgressView* m_picProgress = nullptr;
    LogPlayerModel m_model;
    LogPlayerProgress m_progress;
    cSplit* m_split = nullptr;
    PlayerPtr m_logPlayer;
    int32_t m_playerHandler = 0;
};

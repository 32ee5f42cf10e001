// The split-group tile (ctlCGPlayer): one player of the split's split groups, its item's
// number and title as the caption, and a bar with the countdown to the intro's end and the
// time left. A right click on the bar seeks, a left-button drag from it drags the tile, and
// drags over the tile are handed to the container. CGPlayerModel holds the rules.
#pragma once

#include "audio/Player.h"
#include "splitdisplay/CGPlayerModel.h"

#include <QFont>
#include <QWidget>

#include <cstdint>
#include <functional>

class ProgressView;
class uHoverButton;

class uCGPlayer : public QWidget {
public:
    explicit uCGPlayer(QWidget* parent = nullptr);
    ~uCGPlayer() override;
    uCGPlayer(const uCGPlayer&) = delete;
    uCGPlayer& operator=(const uCGPlayer&) = delete;

    // The player shown. A null player is ignored: the tile keeps the one it has.
    const PlayerPtr& Player() const { return m_player; }
    void SetPlayer(const PlayerPtr& NewPlayer);
    // The tile's reaction to an event of its player.
    void PlayerEvent(int32_t EventReference);
    // The renderer's colours changed: the frame takes the default renderer's back colour.
    void clsRenderer_FactorsChanged();

    // Something is dragged over or dropped on the tile, at that point of the tile in twips
    // (its bar and frame hand their points on in the tile's terms). A handler sets effect
    // to 1 to take a copy; it stays 0 (nothing) otherwise. State 1: the drag left the tile.
    std::function<void(int32_t X, int32_t Y, int32_t State, int32_t& Effect)> OLEDragOver;
    std::function<void(int32_t X, int32_t Y, int32_t& Effect)> OLEDragDrop;
    // Starts the drag of the tile; the program's runs a drag without data (nothing reads it).
    std::function<void()> StartDrag;

    // The least height, in twips, at which the caption's line stands whole above the bar in
    // the font it is drawn with.
    int32_t LeastHeight() const;

    // The parts, for the window's tests.
    uHoverButton& Frame() const { return *m_hovOuter; }
    ProgressView& ProgressBar() const { return *m_picProgress; }
    const CGPlayerModel& Model() const { return m_model; }
    // Twips of this widget's screen and pixels.
    int32_t ToTwips(double pixels) const;
    int32_t ToPixels(double twips) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    PlayerSnapshot Snapshot() const;
    // Shows what the model holds now.
    void ShowModel();
    // The mouse on the bar, at a point of the bar in twips.
    void BarMouse(QMouseEvent* event);
    // A drag event at a point of the tile, in pixels; true when it was handled.
    bool ForwardDrag(QEvent* event, QPoint tilePoint);
    int32_t TextWidth(const std::string& text) const;

    uHoverButton* m_hovOuter = nullptr;
    ProgressView* m_picProgress = nullptr;
    QFont m_captionFont;
    CGPlayerModel m_model;
    PlayerPtr m_player;
    int32_t m_playerHandler = 0;
    int32_t m_dragStartX = 0;
    int32_t m_dragStartY = 0;
};

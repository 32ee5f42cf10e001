// The log view widget of a split window (picLog): paints the picture the window's logic
// draws, with the right-click highlight and the drop marker inverted over it, and hands the
// mouse and the drags to the logic, in twips.
#pragma once

#include "controls/IDrawnTexts.h"
#include "splitdisplay/ILogView.h"
#include "splitdisplay/LogViewModel.h"

#include <QFont>
#include <QWidget>

#include <string>
#include <unordered_map>

class SplitDisplayController;

class LogView : public QWidget, public ILogView, public IDrawnTexts {
public:
    // Registers itself as the controller's log view, and takes itself back when destroyed.
    explicit LogView(SplitDisplayController& controller, QWidget* parent = nullptr);
    ~LogView() override;
    LogView(const LogView&) = delete;
    LogView& operator=(const LogView&) = delete;

    // What is shown now (tests and the window read it).
    const LogPicture& Picture() const { return m_picture; }
    int32_t HighlightTop() const { return m_highlightTop; }
    int32_t DropMarkerY() const { return m_dropMarkerY; }
    // The highlighted row in this widget's pixels; a null rectangle when none is.
    QRect HighlightRect() const;

    // The columns at the view's edges, in pixels: the breaks' times at its left, and its items'
    // carts and lengths at its right (as wide as a cart number takes with the large font), which
    // differ from split to split. The items' titles stand between them.
    QRect TimeColumn() const;
    QRect CartColumn() const;

    // Twips of this widget's screen and pixels.
    int32_t ToTwips(int32_t pixels) const;
    int32_t ToPixels(int32_t twips) const;

    // ---- ILogView ----
    int32_t ScaleWidth() const override;
    int32_t ScaleHeight() const override;
    void SetLogFont(const std::string& name, int16_t size) override;
    int32_t TextWidth(const std::string& text) const override;
    int32_t TextHeight(const std::string& text) const override;
    void ShowPicture(const LogPicture& picture) override;
    void ShowHighlight(int32_t top, int32_t bottom) override;
    void ShowDropMarker(int32_t y) override;
    void ShowWaitCursor(bool waiting) override;

    // ---- IDrawnTexts: the picture's texts as painted ----
    std::vector<DrawnText> TextsDrawn() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    double Dpi() const;
    // The font the picture's texts are painted in.
    QFont PictureFont() const;
    // The drag-over of the logic for an enter or a move; the event gets the copy action or none.
    void DragOver(QDragMoveEvent* event);

    SplitDisplayController& m_controller;
    LogPicture m_picture;
    QFont m_font;
    // The widths of the texts measured in the font, kept until the font or the resolution
    // changes: a log view is drawn at every cue and play, its rows' texts (the same carts'
    // titles, times and lengths) measured again each time.
    mutable std::unordered_map<std::string, int32_t> m_widths;
    // The resolution they were measured at (a window moved to another screen measures again).
    mutable double m_widthsDpi = 0;
    int32_t m_highlightTop = -1;
    int32_t m_highlightBottom = -1;
    int32_t m_dropMarkerY = -1;
    bool m_waiting = false;
    // The text of the drag now over the view.
    bool m_dragHasText = false;
    std::string m_dragText;
};

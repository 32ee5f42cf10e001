// A flat push button that lights up under the mouse: a caption (it may span lines) or a
// picture, a back colour &HBBGGRR, a highlight for a playing group, and a tooltip.
#pragma once

#include "controls/IDrawnTexts.h"

#include <QAbstractButton>
#include <QIcon>
#include <QMargins>

#include <cstdint>
#include <string>

class uHoverButton : public QAbstractButton, public IDrawnTexts {
public:
    explicit uHoverButton(QWidget* parent = nullptr);

    // The caption in the program's bytes; a CR LF starts a second line.
    void SetCaption(const std::string& caption);
    QString Caption() const { return text(); }
    // &HBBGGRR or a system colour.
    void SetBackColour(int32_t colour);
    int32_t BackColour() const { return m_backColour; }
    // A highlighted button is drawn in the highlight colour with a heavier frame.
    void SetHighlighted(bool highlighted);
    bool Highlighted() const { return m_highlighted; }
    // The picture drawn in the middle when the button has no caption.
    void SetPicture(const QIcon& picture);

    // The caption is centred in the button less these margins, in pixels: a part laid over
    // the button (a progress bar at its foot) leaves it the rest.
    void SetCaptionMargins(const QMargins& margins);
    // Where the caption is centred, and the box its lines take there.
    QRect CaptionArea() const;
    std::vector<DrawnText> TextsDrawn() const override;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int32_t m_backColour;
    bool m_highlighted = false;
    bool m_hover = false;
    QMargins m_captionMargins;
};

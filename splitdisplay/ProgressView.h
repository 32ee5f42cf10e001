// The progress bar of a player tile (picProgress): paints the ProgressPicture the tile's
// logic worked out, in twips, on the window colour; a cleared bar shows the background only.
#pragma once

#include "splitdisplay/ProgressPicture.h"

#include <QFont>
#include <QWidget>

#include <cstdint>

class ProgressView : public QWidget {
public:
    explicit ProgressView(QWidget* parent = nullptr);

    // What is shown now (tests read it).
    const ProgressPicture& Picture() const { return m_picture; }
    // Replaces the picture; a picture not Drawn clears the bar.
    void ShowPicture(const ProgressPicture& picture);
    void Clear() { ShowPicture(ProgressPicture()); }
    // The texts' font.
    void SetTextFont(const QFont& font);
    // The texts' colour over a part of the bar in that colour: the window text, or the shade
    // of it that reads there.
    static int32_t TextColourOn(int32_t background);

    // Twips of this widget's screen and pixels, and the inner size in twips.
    int32_t ToTwips(double pixels) const;
    int32_t ToPixels(double twips) const;
    int32_t ScaleWidth() const { return ToTwips(width()); }
    int32_t ScaleHeight() const { return ToTwips(height()); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double Dpi() const;

    ProgressPicture m_picture;
    QFont m_font;
};

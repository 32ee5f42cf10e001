// The progress bar of a player tile (picProgress): paints the ProgressPicture the tile's
// logic worked out, in twips, on the window colour; a cleared bar shows the background only.
#pragma once

#include "splitdisplay/ProgressPicture.h"

#include <QFont>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <map>

class ProgressView : public QWidget {
public:
    explicit ProgressView(QWidget* parent = nullptr);

    // What is shown now (tests read it).
    const ProgressPicture& Picture() const { return m_picture; }
    // Replaces the picture and repaints only the pixels it changes: a playing bar gets a new
    // picture on every player tick, while its played part moves a pixel a second or so.
    // A picture not Drawn clears the bar.
    void ShowPicture(const ProgressPicture& picture);
    void Clear() { ShowPicture(ProgressPicture()); }
    // The texts' font.
    void SetTextFont(const QFont& font);
    // The texts' colour over a part of the bar in that colour: the window text where it reads,
    // else black or white, whichever stands out more there.
    static int32_t TextColourOn(int32_t background);

    // The pixels at the bar's right end where its right text (a player's time left) stands: the
    // text shown, and at least room for a time of minutes and seconds, which a bar shows once
    // its player plays.
    QRect RightTextArea() const;

    // Twips of this widget's screen and pixels, and the inner size in twips.
    int32_t ToTwips(double pixels) const;
    int32_t ToPixels(double twips) const;
    int32_t ScaleWidth() const { return ToTwips(width()); }
    int32_t ScaleHeight() const { return ToTwips(height()); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // One of the bar's texts where it is painted: its left end and the pixels it may touch.
    struct PlacedText {
        QString Text;
        int X = 0;
        QRect Box;
    };

    double Dpi() const;
    PlacedText PlaceText(const std::string& text, bool alignRight, int32_t edge) const;
    void PlaceTexts();
    // The pixels that differ between the picture shown and the next one.
    QRegion ChangedRegion(const ProgressPicture& next, const PlacedText& nextLeft,
                          const PlacedText& nextRight) const;
    // TextColourOn, remembered: its contrast search is too dear for every paint.
    int32_t CachedTextColourOn(int32_t background);

    ProgressPicture m_picture;
    QFont m_font;
    PlacedText m_left;
    PlacedText m_right;
    std::map<int32_t, int32_t> m_textColours;
    // The screen's resolution, once read; 0 until then.
    mutable double m_dpi = 0;
};

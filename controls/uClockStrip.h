// The clock strip along the main window's foot: the time of day in large figures at its
// right end, with a caption and a subtitle beside it. The part it keeps for the time is its
// reserved width; the window lays its other contents out in the rest.
#pragma once

#include <QFont>
#include <QTime>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>

class uClockStrip : public QWidget {
public:
    explicit uClockStrip(QWidget* parent = nullptr);

    void SetCaptionFont(const QFont& font);
    void SetSubtitleFont(const QFont& font);
    void SetTimeFont(const QFont& font);
    void SetCaption(const QString& caption);
    void SetSubtitle(const QString& subtitle);
    // The width of the sweep that runs under the time, in pixels.
    void SetDropWidth(int32_t pixels);
    // The back colour &HBBGGRR.
    void SetBackColour(int32_t colour);

    // The width kept at the right for the time and its sweep, in pixels.
    int32_t ReservedWidth() const;
    // The time shown; by default the wall clock, read every half second.
    std::function<QTime()> Now;

    // The half-second pass: repaints the time when it shows a new second.
    void Tick();

    // Raised after every change of size, after the strip itself has been re-laid out.
    std::function<void()> Resized;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Where the time's figures and its sweep go.
    struct TimePlaces {
        QRect Area;
        QRect Figures;
        QRect Sweep;
    };
    TimePlaces PlaceTime() const;
    QTime TimeNow() const;

    QFont m_captionFont;
    QFont m_subtitleFont;
    QFont m_timeFont;
    QString m_caption;
    QString m_subtitle;
    int32_t m_dropWidth = 167;
    int32_t m_backColour;
    QTimer m_tick;
    // The second last painted.
    QTime m_shownSecond;
};

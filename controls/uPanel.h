// A 3-D panel with a centred caption on a back colour &HBBGGRR that reports its press,
// release and click: the range panels, the log scroll panels and the master-status panel.
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

class uPanel : public QWidget {
public:
    explicit uPanel(QWidget* parent = nullptr);

    void SetCaption(const std::string& caption);
    void SetCaptionText(const QString& caption);
    QString Caption() const { return m_caption; }
    void SetBackColour(int32_t colour);
    int32_t BackColour() const { return m_backColour; }
    // Sunken (as a status panel) instead of raised.
    void SetSunken(bool sunken);
    // Where the caption stands.
    void SetAlignment(Qt::Alignment alignment);
    // The pixels the caption's words take in the panel; empty without a caption.
    QRect CaptionRect() const;

    // A left-button press and its release, and a click: the release inside the panel.
    std::function<void()> Pressed;
    std::function<void()> Released;
    std::function<void()> Clicked;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Where the caption is drawn, and how.
    QRect CaptionArea() const;
    int CaptionFlags() const;

    QString m_caption;
    int32_t m_backColour;
    bool m_sunken = false;
    bool m_down = false;
    Qt::Alignment m_alignment = Qt::AlignCenter;
};

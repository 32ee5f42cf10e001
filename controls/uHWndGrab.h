// The window-size limiter a window carries: while limiting is on the user cannot drag the
// window's border beyond the least and greatest sizes, given in twips.
#pragma once

#include <QObject>

#include <cstdint>

class QWidget;

class uHWndGrab : public QObject {
public:
    // The limiter works on the window it is made for and goes with it.
    explicit uHWndGrab(QWidget& window);

    int32_t minwidth() const { return m_minWidth; }
    int32_t minheight() const { return m_minHeight; }
    int32_t maxwidth() const { return m_maxWidth; }
    int32_t maxheight() const { return m_maxHeight; }
    bool limitsize() const { return m_limit; }
    void setminwidth(int32_t twips);
    void setminheight(int32_t twips);
    void setmaxwidth(int32_t twips);
    void setmaxheight(int32_t twips);
    void setlimitsize(bool on);

private:
    void Apply();

    QWidget& m_window;
    int32_t m_minWidth = 0;
    int32_t m_minHeight = 0;
    int32_t m_maxWidth = 0;
    int32_t m_maxHeight = 0;
    bool m_limit = false;
};

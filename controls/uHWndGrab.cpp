/*
 * Keeps a window's least and greatest sizes in twips and turns them into Qt's minimum and maximum
 * sizes in pixels. Each setter stores its value, negative ones as 0, and calls Apply, which works
 * out all four limits anew. Sizes set while limiting is off are kept and take effect once it is
 * switched on.
 */
#include "controls/uHWndGrab.h"

#include "controls/ControlUnits.h"

#include <QWidget>

#include <algorithm>

uHWndGrab::uHWndGrab(QWidget& window) : QObject(&window), m_window(window) {}

void uHWndGrab::setminwidth(int32_t twips) {
    m_minWidth = std::max(0, twips);
    Apply();
}

void uHWndGrab::setminheight(int32_t twips) {
    m_minHeight = std::max(0, twips);
    Apply();
}

void uHWndGrab::setmaxwidth(int32_t twips) {
    m_maxWidth = std::max(0, twips);
    Apply();
}

void uHWndGrab::setmaxheight(int32_t twips) {
    m_maxHeight = std::max(0, twips);
    Apply();
}

void uHWndGrab::setlimitsize(bool on) {
    m_limit = on;
    Apply();
}

void uHWndGrab::Apply() {
    if (!m_limit) {
        m_window.setMinimumSize(0, 0);
        m_window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        return;
    }
    // The resolution is read afresh on each pass, so the limits in force date from the last setter
    // call.
    const double dpiX = m_window.logicalDpiX();
    const double dpiY = m_window.logicalDpiY();
    const int minWidth = ControlUnits::TwipsToPixels(m_minWidth, dpiX);
    const int minHeight = ControlUnits::TwipsToPixels(m_minHeight, dpiY);
    // A greatest size of 0, or one below the least, leaves that side unlimited upwards.
    const int maxWidth =
        m_maxWidth > 0 ? std::max(minWidth, ControlUnits::TwipsToPixels(m_maxWidth, dpiX)) : QWIDGETSIZE_MAX;
    // A greatest height under the least is raised to it: 200 and 150 pixels give 200 for both,
    // which fixes the height.
    const int maxHeight = m_maxHeight > 0
                              ? std::max(minHeight, ControlUnits::TwipsToPixels(m_maxHeight, dpiY))
                              : QWIDGETSIZE_MAX;
    m_window.setMinimumSize(minWidth, minHeight);
    m_window.setMaximumSize(std::min(maxWidth, QWIDGETSIZE_MAX), std::min(maxHeight, QWIDGETSIZE_MAX));
}

// The tab strip with captions of several lines.
#include "controls/uTabStrip.h"

#include <QFontMetrics>

QSize uTabStrip::tabSizeHint(int index) const {
    QSize size = QTabBar::tabSizeHint(index);
    const QFontMetrics metrics = fontMetrics();
    // The base hint holds one line; the lines beyond it are added across the tab.
    const int extra = metrics.size(Qt::TextShowMnemonic, tabText(index)).height() - metrics.height();
    if (extra > 0) {
        const bool onEnd = shape() == RoundedEast || shape() == RoundedWest || shape() == TriangularEast ||
                           shape() == TriangularWest;
        if (onEnd) {
            size.rwidth() += extra;
        } else {
            size.rheight() += extra;
        }
    }
    return size;
}

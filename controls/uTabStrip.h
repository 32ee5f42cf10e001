// A tab strip whose captions may run over several lines ("\n"): each tab is as thick as its
// caption's lines, where Qt's own tab bar makes every tab one line thick.
#pragma once

#include <QTabBar>

class uTabStrip : public QTabBar {
public:
    explicit uTabStrip(QWidget* parent = nullptr) : QTabBar(parent) {}

protected:
    QSize tabSizeHint(int index) const override;
};

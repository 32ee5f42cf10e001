// Makes the split windows (frmSplitDisplay) in the main window's area, for the application
// controller. The area must outlive the windows: the controller unloads them at shut-down.
#pragma once

#include "mainwindow/ISplitWindowFactory.h"

class QMdiArea;

class SplitDisplayFactory : public ISplitWindowFactory {
public:
    explicit SplitDisplayFactory(QMdiArea& area) : m_area(area) {}
    std::unique_ptr<ISplitWindow> CreateSplitWindow(int16_t SplitNumber) override;

private:
    QMdiArea& m_area;
};

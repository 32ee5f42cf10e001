// The split windows as the application controller opens them.
#include "splitdisplay/SplitDisplayFactory.h"

#include "splitdisplay/frmSplitDisplay.h"

std::unique_ptr<ISplitWindow> SplitDisplayFactory::CreateSplitWindow(int16_t SplitNumber) {
    return std::make_unique<frmSplitDisplay>(SplitNumber, &m_area);
}

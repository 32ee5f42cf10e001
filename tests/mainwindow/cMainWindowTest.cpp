// The main window's colour renderers and its popup break menu.
#include "mainwindow/cMainWindow.h"

#include <gtest/gtest.h>

#include <vector>

TEST(cMainWindowTest, RenderersGiveTheirBaseAsBackAndADarkerPanelColour) {
    cMainWindow window;
    using R = IMainWindowServices::Renderer;
    // The low byte holds red and the middle byte green: 0x1010FF has its 0xFF lowest, 0x10FF10 has
    // it in the middle.
    EXPECT_EQ(window.RendererBackColour(R::Red), 0x1010FF);
    EXPECT_EQ(window.RendererBackColour(R::Green), 0x10FF10);
    EXPECT_EQ(window.RendererBackColour(R::Advert), 0xC0FFFF);
    for (R renderer : {R::Default, R::Red, R::Green, R::Advert}) {
        const int32_t back = window.RendererBackColour(renderer);
        const int32_t panel = window.RendererPanelColour(renderer);
        EXPECT_NE(panel, back);
        for (int shift : {0, 8, 16}) {
            // Each colour byte is compared on its own, because a comparison of the whole numbers
            // would let a darker high byte hide a brighter low one.
            EXPECT_LE((panel >> shift) & 0xFF, (back >> shift) & 0xFF) << shift;
        }
    }
}

TEST(cMainWindowTest, TheBreakMenuKeepsTheBreakTimeAsANumberWhileItIsOpen) {
    cMainWindow window;
    EXPECT_EQ(window.EditLogBreak.Seconds, -1);
    // Without a window to show it, the menu only keeps the break.
    window.PopupBreakMenu({2, 46370, 36000.5f, {7, 9}});
    EXPECT_EQ(window.EditLogBreak.Seconds, 36000.5f);
    EXPECT_EQ(window.EditLogBreak.SplitNumber, 2);
    EXPECT_EQ(window.EditLogBreak.Day, 46370);
    EXPECT_EQ(window.EditLogBreak.References, (std::vector<uint64_t>{7, 9}));

    std::vector<float> seen;
    // The callback reads the field while the menu is being shown, so 45296.25 (12:34:56.25)
    // reaches seen only if the break was stored before the call.
    window.ShowBreakMenu = [&] { seen.push_back(window.EditLogBreak.Seconds); };
    window.PopupBreakMenu({1, 46370, 45296.25f, {}});
    EXPECT_EQ(seen, std::vector<float>{45296.25f});
}

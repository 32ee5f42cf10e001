// The splash window's icon row, step pictures and fade.
#include "mainwindow/cSplashLayout.h"

#include <gtest/gtest.h>

#include <cmath>

// SetNumberIcons(3) gives a vector of four, because slots are addressed from 1 and element 0 is no
// icon of the row. The valid indexes are therefore 1 to 3, and the loop tries the values just
// outside them plus a negative one. A refused index must leave LastIconChangedIndex at 2, the last
// slot really set.
TEST(SplashLayout, StepIconsIgnoreBadIndexesAndUnknownPictures) {
    cSplashLayout splash;
    splash.SetNumberIcons(3);
    splash.SetIconInfo(2, "playout", "Audio Systems");
    ASSERT_EQ(splash.LastIconChangedIndex(), 2);

    for (const int16_t bad : {int16_t{0}, int16_t{-1}, int16_t{4}}) {
        splash.SetIconInfo(bad, "local", "Nope");
        EXPECT_EQ(splash.LastIconChangedIndex(), 2) << bad;
    }
    EXPECT_EQ(splash.Icons().size(), 4u);

    // An unknown key keeps the picture but still sets the caption and the index.
    splash.SetIconInfo(2, "no such key", "Audio Systems (2)");
    EXPECT_EQ(splash.Icons()[2].Picture, "playout");
    EXPECT_EQ(splash.Icons()[2].Caption, "Audio Systems (2)");
    splash.SetIconInfo(1, "localon", "Local Settings");
    EXPECT_EQ(splash.LastIconChangedIndex(), 1);
    EXPECT_EQ(splash.Icons()[1].Picture, "localon");
}

// One splash goes through three, two and no icons, so each count must also undo what the one
// before left. The expected values repeat the layout's arithmetic in twips, with whole-number
// division.
TEST(SplashLayout, IconRowLaysOutThreeTwoAndNone) {
    cSplashLayout splash;
    const auto corner = splash.Company();
    EXPECT_EQ(corner, (TwipsRect{9000 - 1755, 4965 - 855, 1755, 855}));

    splash.SetNumberIcons(3);
    const int32_t slot3 = (9000 - 1755 - 120) / 3; // 2375
    const auto& icon1 = splash.Icons()[1];
    // With a slot of 2375 the icon starts at 947 + 60 = 1007 and its top is 4005. The halves are
    // cut, not rounded: 1895 / 2 is 947.
    EXPECT_EQ(icon1.Icon, (TwipsRect{(slot3 - 480) / 2 + 60, 4965 - 90 - 480 - 390, 480, 480}));
    EXPECT_EQ(splash.Icons()[3].Icon.Left, (slot3 - 480) / 2 + 2 * slot3 + 60);
    EXPECT_EQ(icon1.Label.Width, slot3 - 60);
    // The label is wider than the icon, so the offset is negative: (480 - 2315) / 2 is cut towards
    // zero to -917, which puts the label at 90.
    EXPECT_EQ(icon1.Label.Left, icon1.Icon.Left + (480 - icon1.Label.Width) / 2);
    EXPECT_EQ(icon1.Label.Top, 4965 - 90 - 390);
    // The company box reaches from just above the icons to the bottom edge, still in the corner.
    EXPECT_EQ(splash.Company(),
              (TwipsRect{9000 - 1755, icon1.Icon.Top - 60, 1755, 4965 - (icon1.Icon.Top - 60)}));
    // Gives slot 3 a picture, so that the shrink to two icons has something to clear.
    splash.SetIconInfo(3, "security", "User Security");

    splash.SetNumberIcons(2);
    // The half rounds up to 3563, which puts the second icon at 1541 + 3563 + 60 = 5164; a slot of
    // 3562 would put it one twip further left.
    const int32_t slot2 = static_cast<int32_t>(std::lround((9000 - 1755 - 120) / 2.0)); // 3562.5 rounds
    EXPECT_EQ(splash.Icons()[2].Icon.Left, (slot2 - 480) / 2 + slot2 + 60);
    EXPECT_FALSE(splash.Icons()[3].Visible);
    EXPECT_EQ(splash.Icons()[3].Picture, "");
    EXPECT_EQ(splash.Company().Left, 9000 - 1755);

    // Fills slot 1 again, so the loop below sees a picture and a caption really removed.
    splash.SetIconInfo(1, "local", "Local Settings");
    splash.SetNumberIcons(0);
    EXPECT_EQ(splash.NumberIcons(), 0);
    for (std::size_t i = 1; i < splash.Icons().size(); ++i) {
        EXPECT_FALSE(splash.Icons()[i].Visible);
        EXPECT_EQ(splash.Icons()[i].Picture, "");
        EXPECT_EQ(splash.Icons()[i].Caption, "");
    }
}

TEST(SplashLayout, TheProductWordFadesOnceFromWhiteToGrey) {
    cSplashLayout splash;
    EXPECT_EQ(splash.ProductNameColour(), cSplashLayout::White);
    int changes = 0;
    // FadeStep returns true for each step that changed the colour and false once there is nothing
    // left to do, so the loop ends by itself.
    while (splash.FadeStep()) {
        ++changes;
    }
    EXPECT_EQ(changes, 43);
    EXPECT_EQ(splash.ProductNameColour(), cSplashLayout::FadeTarget);
    EXPECT_TRUE(splash.FadeDone());

    // A second load and activation keep the faded colour.
    splash.Unload();
    splash.Load();
    EXPECT_FALSE(splash.FadeStep());
    EXPECT_EQ(splash.ProductNameColour(), cSplashLayout::FadeTarget);
}

TEST(SplashLayout, UnloadClearsIconsAndTheLastIndex) {
    cSplashLayout splash;
    splash.SetNumberIcons(2);
    splash.SetIconInfo(2, "playouton", "Audio Systems");
    splash.Unload();
    EXPECT_EQ(splash.NumberIcons(), 0);
    EXPECT_EQ(splash.LastIconChangedIndex(), 0);
}

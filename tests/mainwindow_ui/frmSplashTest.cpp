// The splash window on screen: the status line and step icons as the start-up writes them,
// the icon row for three, two and no icons, the product word's fade that runs once, and
// unloading.
#include "mainwindow/ui/frmSplash.h"

#include "controls/ControlUnits.h"
#include "platform/AppInfo.h"
#include "support/TestDataRoot.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

namespace {

class frmSplashTest : public PlatformTest {
protected:
    QColor WordColour() const { return Splash.ProductNameLabel().palette().color(QPalette::WindowText); }
    // Where a widget stands in the window, in twips.
    TwipsRect Place(const QWidget& widget) const {
        const auto twips = [this](int32_t pixels) {
            return ControlUnits::PixelsToTwips(pixels, Splash.logicalDpiX());
        };
        return {twips(widget.x()), twips(widget.y()), twips(widget.width()), twips(widget.height())};
    }

    frmSplash Splash;
};

TEST_F(frmSplashTest, ShowsTheStartUpsStepsWithoutWaiting) {
    EXPECT_FALSE(Splash.IsLoaded());
    Splash.Show();
    ASSERT_TRUE(Splash.IsLoaded());
    EXPECT_TRUE(Splash.isVisible());
    EXPECT_EQ(Splash.size(), QSize(Splash.Px(9000), Splash.Px(4965)));
    EXPECT_EQ(Splash.VersionLabel().text().toStdString(),
              "Version " + std::to_string(AppInfo::VersionMajor()) + "." +
                  std::to_string(AppInfo::VersionMinor()) + "." + std::to_string(AppInfo::VersionRevision()));
    EXPECT_EQ(Splash.ProductNameLabel().text(), "Network");

    // The tool start-up: three steps, then each marked done as it finishes.
    Splash.SetCurrentAction("Loading Computer Settings");
    EXPECT_EQ(Splash.StatusLabel().text(), "Loading Computer Settings");
    Splash.SetNumberIcons(3);
    Splash.SetIconInfo(1, "local", "Local Settings");
    Splash.SetIconInfo(2, "playout", "Audio Systems");
    Splash.SetIconInfo(3, "security", "User Security");
    Splash.SetIconInfo(1, "localon", "Local Settings");
    for (int16_t i = 1; i <= 3; ++i) {
        ASSERT_NE(Splash.IconImage(i), nullptr);
        EXPECT_TRUE(Splash.IconImage(i)->isVisible()) << i;
        EXPECT_TRUE(Splash.IconDescription(i)->isVisible()) << i;
    }
    EXPECT_EQ(Splash.IconDescription(3)->text(), "User Security");
    EXPECT_EQ(Splash.IconImage(1)->pixmap().cacheKey(), Splash.Picture("localon").cacheKey());
    EXPECT_EQ(Splash.IconImage(2)->pixmap().cacheKey(), Splash.Picture("playout").cacheKey());
    EXPECT_NE(Splash.Picture("local").cacheKey(), Splash.Picture("localon").cacheKey());
    EXPECT_EQ(Splash.LastIconChangedIndex(), 1);

    // Bad indexes change nothing; an unknown key changes the caption but not the picture.
    Splash.SetIconInfo(0, "security", "Zero");
    Splash.SetIconInfo(4, "security", "Four");
    EXPECT_EQ(Splash.LastIconChangedIndex(), 1);
    Splash.SetIconInfo(2, "nosuchpicture", "Audio Systems (2)");
    EXPECT_EQ(Splash.IconDescription(2)->text(), "Audio Systems (2)");
    EXPECT_EQ(Splash.IconImage(2)->pixmap().cacheKey(), Splash.Picture("playout").cacheKey());
    EXPECT_EQ(Splash.LastIconChangedIndex(), 2);

    // The status line is drawn with its text at once.
    const QImage drawn = Splash.grab().toImage();
    bool dark = false;
    const QRect status = Splash.StatusLabel().geometry();
    for (int x = status.left(); x <= status.right() && !dark; ++x) {
        for (int y = status.top(); y <= status.bottom() && !dark; ++y) {
            dark = drawn.pixelColor(x, y).lightness() < 128;
        }
    }
    EXPECT_TRUE(dark);
}

TEST_F(frmSplashTest, TheIconRowIsLaidOutForThreeTwoAndNoIcons) {
    Splash.Show();
    Splash.SetNumberIcons(3);
    for (int16_t i = 1; i <= 3; ++i) {
        Splash.SetIconInfo(i, "validate", "Step " + std::to_string(i));
        const TwipsRect designed = Splash.Layout().Icons()[static_cast<std::size_t>(i)].Icon;
        const TwipsRect shown = Place(*Splash.IconImage(i));
        EXPECT_NEAR(shown.Left, designed.Left, 15) << i;
        EXPECT_NEAR(shown.Top, designed.Top, 15) << i;
    }
    const QRect cornerBox = Splash.CompanyBox().geometry();
    EXPECT_EQ(cornerBox.right() + 1, Splash.width());
    EXPECT_EQ(cornerBox.bottom() + 1, Splash.height());
    const int32_t thirdLeft = Splash.IconImage(3)->x();

    Splash.SetNumberIcons(2);
    EXPECT_FALSE(Splash.IconImage(3)->isVisible());
    EXPECT_FALSE(Splash.IconDescription(3)->isVisible());
    EXPECT_TRUE(Splash.IconImage(3)->pixmap().isNull());
    EXPECT_TRUE(Splash.IconImage(2)->isVisible());
    // Two icons share the row in halves: the second moves right of where the third stood.
    EXPECT_GT(Splash.IconImage(2)->x(), Splash.IconImage(1)->x());
    EXPECT_LT(Splash.IconImage(2)->x(), thirdLeft);
    EXPECT_NEAR(Place(*Splash.IconImage(2)).Left, Splash.Layout().Icons()[2].Icon.Left, 15);
    EXPECT_EQ(Splash.CompanyBox().geometry().right() + 1, Splash.width());

    Splash.SetNumberIcons(0);
    EXPECT_EQ(Splash.NumberIcons(), 0);
    for (int16_t i = 1; i <= 3; ++i) {
        EXPECT_FALSE(Splash.IconImage(i)->isVisible()) << i;
        EXPECT_TRUE(Splash.IconImage(i)->pixmap().isNull()) << i;
        EXPECT_TRUE(Splash.IconDescription(i)->text().isEmpty()) << i;
    }
}

TEST_F(frmSplashTest, TheProductWordFadesFromWhiteToItsGreyOnce) {
    EXPECT_EQ(WordColour(), QColor(Qt::white));
    Splash.Show();
    // The fade runs on its timer; the test runs its passes itself. Painting the window may let
    // the timer run a pass or two first on a busy machine: they are counted from the colour.
    EXPECT_TRUE(Splash.FadeRunning());
    int passes = (255 - WordColour().red()) / 5;
    std::vector<int> reds{WordColour().red()};
    while (Splash.tmrFade_Timer()) {
        ++passes;
        reds.push_back(WordColour().red());
        ASSERT_LT(passes, 100);
    }
    EXPECT_EQ(passes, 43);
    ASSERT_GE(reds.size(), 3u);
    // Five steps of red a pass down to 45, then the grey's own 43.
    for (std::size_t i = 1; i + 1 < reds.size(); ++i) {
        EXPECT_EQ(reds[i], reds[i - 1] - 5) << "pass " << i;
    }
    EXPECT_EQ(reds[reds.size() - 2], 45);
    EXPECT_FALSE(Splash.FadeRunning());
    EXPECT_EQ(WordColour(), QColor(0x2B, 0x2B, 0x2B));

    // Shown again, even after an unload: the word keeps its grey and no fade starts.
    Splash.Unload();
    EXPECT_FALSE(Splash.IsLoaded());
    EXPECT_FALSE(Splash.isVisible());
    Splash.Show();
    EXPECT_FALSE(Splash.FadeRunning());
    EXPECT_FALSE(Splash.tmrFade_Timer());
    EXPECT_EQ(WordColour(), QColor(0x2B, 0x2B, 0x2B));
}

TEST_F(frmSplashTest, UnloadingClearsTheIconsAndTheLastIndex) {
    Splash.Show();
    Splash.SetNumberIcons(2);
    Splash.SetIconInfo(2, "playouton", "Audio Systems");
    Splash.Unload();
    EXPECT_EQ(Splash.NumberIcons(), 0);
    EXPECT_EQ(Splash.LastIconChangedIndex(), 0);
    EXPECT_TRUE(Splash.IconImage(2)->pixmap().isNull());

    Splash.SetFloating(true);
    EXPECT_TRUE(Splash.Floating());
    EXPECT_TRUE(Splash.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(Splash.isVisible());
    Splash.Show();
    Splash.SetFloating(false);
    EXPECT_FALSE(Splash.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(Splash.isVisible());
}

} // namespace

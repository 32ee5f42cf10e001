// The tiles' bar repaints only the pixels a new picture changes: nothing for a tick that
// moves nothing, a strip for a played part a pixel longer, the text for a new time, all of
// it for a new colour; and what the window shows after such repaints is a whole paint's.
#include "splitdisplay/ProgressView.h"

#include "support/PaintWatch.h"

#include <gmock/gmock.h>

namespace {

class ProgressViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        View.resize(300, 22);
        View.show();
        View.ShowPicture(Bar(900, "1:05"));
        Watch.Reset();
    }

    // A picture of the bar with this much played, in twips, and this time at its right end.
    ProgressPicture Bar(int32_t played, const std::string& time,
                        int32_t colour = ProgressPicture::Blue) const {
        ProgressPicture picture;
        picture.Drawn = true;
        picture.Width = View.ScaleWidth();
        picture.Height = View.ScaleHeight() - 15;
        picture.Played = played;
        picture.PlayedColour = colour;
        picture.Marks = {picture.Width / 2};
        picture.RightText = time;
        picture.RightTextEnd = picture.Width - ProgressPicture::TextMargin;
        picture.TextTop = 30;
        return picture;
    }
    int32_t Pixel() const { return View.ToTwips(1); }

    ProgressView View;
    PaintWatch Watch{View};
};

TEST_F(ProgressViewTest, APictureThatMovesNoPixelRepaintsNothing) {
    View.ShowPicture(Bar(900, "1:05"));
    View.ShowPicture(Bar(900 + Pixel() / 4, "1:05"));
    PaintWatch::Settle();
    EXPECT_EQ(Watch.Paints, 0);
    EXPECT_EQ(View.Picture().Played, 900 + Pixel() / 4);
}

TEST_F(ProgressViewTest, APlayedPartAPixelLongerRepaintsThatStripOnly) {
    const int edge = View.ToPixels(900);
    View.ShowPicture(Bar(900 + Pixel(), "1:05"));
    PaintWatch::Settle();
    EXPECT_EQ(Watch.Paints, 1);
    EXPECT_TRUE(Watch.Painted.contains(QPoint(edge, View.height() / 2)));
    EXPECT_LE(Watch.Painted.boundingRect().width(), 3);
    EXPECT_EQ(Watch.OnScreen(), Watch.Fresh());
}

TEST_F(ProgressViewTest, ANewTimeRepaintsTheTextAndNotTheBar) {
    View.ShowPicture(Bar(900, "1:04"));
    PaintWatch::Settle();
    EXPECT_EQ(Watch.Paints, 1);
    const QRect painted = Watch.Painted.boundingRect();
    EXPECT_GT(painted.left(), View.width() / 2);
    EXPECT_LT(painted.width(), View.width() / 4);
    EXPECT_EQ(Watch.OnScreen(), Watch.Fresh());
}

TEST_F(ProgressViewTest, ANewColourOrAClearedBarRepaintsAllOfIt) {
    View.ShowPicture(Bar(900, "1:05", ProgressPicture::Red));
    PaintWatch::Settle();
    EXPECT_EQ(Watch.Painted, QRegion(View.rect()));
    EXPECT_EQ(Watch.OnScreen(), Watch.Fresh());

    Watch.Reset();
    View.Clear();
    PaintWatch::Settle();
    EXPECT_EQ(Watch.Painted, QRegion(View.rect()));
    EXPECT_EQ(Watch.OnScreen(), Watch.Fresh());
}

TEST_F(ProgressViewTest, AMarkDoesNotCrossATextButShowsElsewhere) {
    // One mark under the last figure of the time left, another in the free part of the bar.
    ProgressPicture picture = Bar(900, "0:20");
    const int32_t underText = picture.RightTextEnd - 2 * Pixel();
    const int32_t free = picture.Width / 2;
    picture.Marks = {free, underText};
    View.ShowPicture(picture);
    PaintWatch::Settle();
    const QImage shown = View.grab().toImage();
    // The top row is above the text's ink, where only a mark could be black.
    const QRgb black = qRgb(0, 0, 0);
    EXPECT_EQ(shown.pixel(View.ToPixels(free), 0), black);
    EXPECT_NE(shown.pixel(View.ToPixels(underText), 0), black);
    EXPECT_EQ(Watch.OnScreen(), Watch.Fresh());

    // When the text moves off, the mark shows again.
    Watch.Reset();
    picture.RightText.clear();
    View.ShowPicture(picture);
    PaintWatch::Settle();
    EXPECT_EQ(View.grab().toImage().pixel(View.ToPixels(underText), 0), black);
    EXPECT_EQ(Watch.OnScreen(), Watch.Fresh());
}

TEST_F(ProgressViewTest, AHiddenBarPaintsNothingUntilItIsShownAgain) {
    View.hide();
    Watch.Reset();
    View.ShowPicture(Bar(900 + 10 * Pixel(), "1:04"));
    PaintWatch::Settle();
    EXPECT_EQ(Watch.Paints, 0);

    View.show();
    PaintWatch::Settle();
    EXPECT_GE(Watch.Paints, 1);
    EXPECT_EQ(Watch.OnScreen(), Watch.Fresh());
}

} // namespace

// The places of the notices: a cascade through the middle of the screen in which every notice
// stands whole on the screen and no later one hides an earlier one's title.
#include "controls/NoticePlacement.h"

#include <gmock/gmock.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// The frame of a box placed there: the box with the title bar and border around it.
QRect Frame(const QPoint& place, const QSize& box) {
    return {place,
            QSize(box.width() + NoticePlacement::FrameWidth, box.height() + NoticePlacement::FrameHeight)};
}

} // namespace

TEST(NoticePlacementTest, ElevenNoticesCascadeWholeOnTheScreenEachTitleInSight) {
    const struct {
        const char* name;
        QRect freeArea; // the screen less a task bar
    } screens[] = {
        {"1280x720", {0, 0, 1280, 690}},
        {"1366x768", {0, 0, 1366, 738}},
        {"1920x1080", {0, 0, 1920, 1050}},
        {"1280x720, task bar at the left", {48, 0, 1232, 720}},
    };
    // Notices of a line, of a few paragraphs, and the summary of many, as the program raises
    // them: the summary stands last.
    const std::vector<QSize> boxes = {{420, 110}, {560, 220}, {420, 110}, {480, 160}, {700, 300}, {420, 110},
                                      {420, 110}, {600, 180}, {420, 110}, {480, 160}, {760, 600}};
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.name);
        std::vector<QRect> frames;
        std::set<std::pair<int, int>> places;
        for (std::size_t n = 0; n < boxes.size(); ++n) {
            const QRect frame =
                Frame(NoticePlacement::Place(screen.freeArea, boxes[n], static_cast<int>(n)), boxes[n]);
            EXPECT_TRUE(screen.freeArea.contains(frame)) << n;
            EXPECT_TRUE(places.insert({frame.x(), frame.y()}).second) << n << " opens where another stands";
            frames.push_back(frame);
        }
        // However the boxes' sizes differ, every earlier box's title bar stays in sight whole: a
        // later box that reached into it, even beside the title, would cut the title a window
        // manager draws anywhere across it. Only the summary, taller than the room left under
        // the cascade, stands up over it.
        for (std::size_t earlier = 0; earlier < frames.size(); ++earlier) {
            const QRect title(frames[earlier].topLeft(),
                              QSize(frames[earlier].width(), NoticePlacement::FrameHeight));
            for (std::size_t later = earlier + 1; later + 1 < frames.size(); ++later) {
                EXPECT_FALSE(frames[later].intersects(title)) << later << " over the title of " << earlier;
            }
        }
        // The cascade runs through the middle of the screen.
        EXPECT_LT(frames.front().center().x(), screen.freeArea.center().x());
        EXPECT_LT(frames.front().center().y(), screen.freeArea.center().y());
    }
}

TEST(NoticePlacementTest, ABoxLargerThanTheScreenKeepsItsTopLeftOnIt) {
    const QRect screen(0, 0, 800, 600);
    EXPECT_EQ(NoticePlacement::Place(screen, {900, 700}, 3), QPoint(0, 0));
    // A place beyond the cascade's starts it again.
    EXPECT_EQ(NoticePlacement::Place(screen, {300, 100}, NoticePlacement::Places),
              NoticePlacement::Place(screen, {300, 100}, 0));
}

// The split-group tile's bar: played part, colour by play state, countdown and time left.
#include "splitdisplay/CGPlayerProgress.h"

#include "platform/DateTimeHelper.h"
#include "platform/GeneralHelper.h"
#include "splitdisplay/LogPlayerProgress.h"

#include <algorithm>
#include <cmath>

std::string CGPlayerProgress::CountdownText(double secondsToIntroEnd) {
    const double seconds = std::ceil(secondsToIntroEnd);
    if (seconds > 99) {
        return "99+";
    }
    if (seconds > 0) {
        return std::to_string(static_cast<int32_t>(seconds));
    }
    return "";
}

bool CGPlayerProgress::DrawProgress(const PlayerSnapshot& player, int32_t width, int32_t height,
                                    ProgressPicture& picture) {
    if (!player.HasItem) {
        return false;
    }
    const bool hours = player.TotalLength >= 3600;
    const double start = GeneralHelper::MaxDouble(0, player.StartPosition);
    const double position = GeneralHelper::MaxDouble(0, player.Position - start);

    std::string rightText;
    if (player.Status != PlayerStatus::Closed) {
        const double shown = player.SecondsRemaining > 0 ? player.SecondsRemaining : player.Length;
        rightText = DateTimeHelper::SecondsToText(shown, hours ? 22 : 23);
    }

    std::string leftText;
    double fraction = 0;
    int32_t colour = 0;
    switch (player.PlayState) {
    case 5:
    case 10:
    case 15: {
        // The played part is the item's own, from its first frame to its extro, whatever
        // markers it has: a bar that filled only up to the intro's end stood empty for the
        // whole of an item without an intro, and full after the intro of one with it.
        float span = player.AudioLength - static_cast<float>(start);
        if (span == 0) {
            span = 1;
        }
        fraction = position / span * 100;
        if (player.PlayState == 15) {
            colour = LogPlayerProgress::RemainingColour(player.SecondsRemaining);
        } else {
            // In the intro the colour says so, and the left text counts down to its end.
            leftText = CountdownText(player.HDInEnValue - start - position);
            colour = player.PlayState == 5 ? ProgressPicture::Red : ProgressPicture::LightGreen;
        }
        break;
    }
    case 20:
        fraction = LogPlayerProgress::PastExtroFraction(player);
        colour = ProgressPicture::Yellow;
        break;
    default:
        break;
    }
    fraction = std::clamp(fraction, 0.0, 100.0);
    const int32_t played =
        GeneralHelper::ClampLong(static_cast<int32_t>(std::nearbyint(width * fraction / 100)), 0, width);
    // The texts count down a second at a time while the played part may stand still for
    // several (a long item on a narrow bar): either change redraws the bar.
    if (played == m_lastBarWidth && leftText == m_lastLeftText && rightText == m_lastRightText) {
        return false;
    }
    picture = ProgressPicture();
    picture.Drawn = true;
    picture.Width = width;
    picture.Height = height;
    picture.Played = played;
    picture.PlayedColour = colour;
    picture.LeftText = leftText;
    picture.RightText = rightText;
    picture.RightTextEnd = width - ProgressPicture::TextMargin;
    picture.TextTop = 0;
    m_lastBarWidth = played;
    m_lastLeftText = leftText;
    m_lastRightText = rightText;
    return true;
}

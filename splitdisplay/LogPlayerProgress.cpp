// The log player tile's bar: played part, colour, item marks and the time text.
#include "splitdisplay/LogPlayerProgress.h"

#include "platform/DateTimeHelper.h"
#include "platform/GeneralHelper.h"

#include <algorithm>
#include <cmath>

namespace {

int32_t Round(double value) {
    return static_cast<int32_t>(std::nearbyint(value));
}

// The seconds the bar shows for a closed player: what the break will last once cued.
double ClosedTime(const ItemList* currentBreak, bool timeStretchLogItems) {
    if (currentBreak == nullptr) {
        return 0;
    }
    if (!timeStretchLogItems) {
        return currentBreak->TotalLength(true);
    }
    // A stretched break lasts what its closing "TSTRETCH" item asks for.
    if (currentBreak->Count() > 0) {
        const LogItemPtr last = currentBreak->Item(currentBreak->Count());
        if (last != nullptr && last->HDReference() == "TSTRETCH") {
            return last->TargetLength();
        }
    }
    return currentBreak->LogLength();
}

} // namespace

int32_t LogPlayerProgress::RemainingColour(float secondsRemaining) {
    if (secondsRemaining <= 5) {
        return ProgressPicture::Red;
    }
    if (secondsRemaining <= 9) {
        return ProgressPicture::Yellow;
    }
    return static_cast<int32_t>(GeneralHelper::ShadeColour(ProgressPicture::Blue));
}

double LogPlayerProgress::PastExtroFraction(const PlayerSnapshot& player) {
    if (!(player.TotalLength > 0)) {
        return 0;
    }
    const float extro = player.AudioLength == 0 ? 0.1f : player.AudioLength;
    const float tail = player.EndPosition - extro;
    return tail > 0 ? std::min(100.0, (player.Position - extro) / tail * 100) : 100;
}

void LogPlayerProgress::Reset() {
    m_lastBarWidth = -1;
    m_lastTimeText.clear();
}

bool LogPlayerProgress::DrawProgress(const PlayerSnapshot& player, const ItemList* currentBreak,
                                     bool timeStretchLogItems, int32_t width, int32_t height,
                                     bool forceRedraw, ProgressPicture& picture) {
    double position = player.Position;
    double start = 0;
    bool hours = false;
    if (player.HasItem) {
        hours = player.TotalLength >= 3600;
        start = GeneralHelper::MaxDouble(0, player.StartPosition);
        position = GeneralHelper::MaxDouble(0, position - start);
    }

    int32_t state = 0;
    double shown = 0;
    if (player.Status == PlayerStatus::Closed) {
        shown = ClosedTime(currentBreak, timeStretchLogItems);
    } else {
        state = player.PlayState;
        // The engine reports real seconds, already stretched by the player's ratio, so the
        // ratio is not applied again here.
        shown = player.SecondsRemaining > 0 ? player.SecondsRemaining : player.Length;
    }
    const std::string timeText = DateTimeHelper::SecondsToText(shown, hours ? 22 : 23);

    double fraction = 0;
    int32_t colour = 0;
    // A playing state without a loaded item has nothing to measure the play against.
    if (player.HasItem && (state == 5 || state == 10 || state == 15)) {
        float span = player.AudioLength - static_cast<float>(start);
        if (span == 0) {
            span = 1;
        }
        fraction = position / span * 100;
        colour = RemainingColour(player.SecondsRemaining);
    } else if (player.HasItem && state == 20) {
        fraction = PastExtroFraction(player);
        colour = ProgressPicture::Yellow;
    }
    fraction = std::clamp(fraction, 0.0, 100.0);
    const int32_t barWidth = width;
    const int32_t played = GeneralHelper::ClampLong(Round(width * fraction / 100), 0, barWidth);

    if (played == m_lastBarWidth && timeText == m_lastTimeText && !forceRedraw) {
        return false;
    }
    picture = ProgressPicture();
    picture.Drawn = true;
    picture.Width = barWidth;
    picture.Height = height;
    picture.Played = played;
    picture.PlayedColour = colour;
    m_lastBarWidth = played;

    // A mark after every item but the last, at its share of the break's length.
    const float total = currentBreak != nullptr ? currentBreak->TotalLength(true) : 0;
    if (total > 0) {
        double sum = 0;
        for (int32_t k = 1; k < currentBreak->Count(); ++k) {
            const LogItemPtr item = currentBreak->Item(k);
            if (item != nullptr) {
                sum += item->AudioLength();
            }
            picture.Marks.push_back(GeneralHelper::ClampLong(Round(width * sum / total), 0, barWidth));
        }
    }
    picture.RightText = timeText;
    picture.RightTextEnd = width - ProgressPicture::TextMargin;
    picture.TextTop = 30;
    m_lastTimeText = timeText;
    return true;
}

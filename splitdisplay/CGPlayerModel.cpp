// The split-group tile's caption, event reactions, seek, drag start and forwarded points.
#include "splitdisplay/CGPlayerModel.h"

#include "platform/GeneralHelper.h"

#include <cmath>

std::string CGPlayerModel::FitTextToWidth(const std::string& text, int32_t width, const TextWidth& measure) {
    std::string part;
    for (char character : text) {
        if (measure(part + character) > width) {
            break;
        }
        part += character;
    }
    if (part.size() == text.size() || (part.size() < text.size() && text[part.size()] == ' ')) {
        return part;
    }
    // Cut inside a word: a title cut mid-word reads as another title ("Tone advert 3" for
    // "Tone advert 3019"), so the cut word goes, and a first word that does not fit leaves
    // nothing.
    const std::size_t blank = part.find_last_of(' ');
    if (blank == std::string::npos) {
        return "";
    }
    part.erase(blank);
    while (!part.empty() && part.back() == ' ') {
        part.pop_back();
    }
    return part;
}

std::string CGPlayerModel::Caption(const PlayerSnapshot& player, int32_t frameWidth,
                                   const TextWidth& measure) {
    if (player.Status == PlayerStatus::Closed || !player.HasItem) {
        return "";
    }
    // The whole line fits the frame, the cart reference with the title: a title cut to the
    // frame's width alone wrapped onto a second line under the tile's bar.
    const std::string reference = player.Reference + ":";
    const std::string title =
        FitTextToWidth(player.Title, frameWidth - CaptionMargin - measure(reference), measure);
    // Where not even the title's first word fits (a tile of twelve splits on a small screen), the
    // cart number stands alone: "3018:" read as a cart without a title.
    return (title.empty() ? player.Reference : reference + title) + "\n";
}

bool CGPlayerModel::SeekTarget(const PlayerSnapshot& player, double x, int32_t width, double& target) {
    if (!player.HasItem || width <= 0) {
        return false;
    }
    const double fraction = GeneralHelper::ClampDouble(x, 0, width) / width;
    if (fraction < 0 || fraction >= 1) {
        return false;
    }
    target =
        (static_cast<double>(player.EndPosition) - player.StartPosition) * fraction + player.StartPosition;
    return true;
}

bool CGPlayerModel::DragStarts(const PlayerSnapshot& player, int32_t x, int32_t y, int32_t startX,
                               int32_t startY) {
    if (!player.HasItem || startX <= 0) {
        return false;
    }
    if (GeneralHelper::IsWithinDistance(x, y, startX, startY, 5)) {
        return false;
    }
    return !(player.TotalLength < 0);
}

void CGPlayerModel::SetPlayer(const PlayerSnapshot& player) {
    switch (player.Status) {
    case PlayerStatus::Cued:
    case PlayerStatus::Open:
        PlayerEvent(player.Status, player);
        break;
    case PlayerStatus::Closed:
    case PlayerStatus::Locked:
        PlayerEvent(PlayerStatus::Closed, player);
        break;
    default:
        break;
    }
    UpdateCaption(player);
    DrawProgress(player);
}

void CGPlayerModel::PlayerEvent(int32_t eventReference, const PlayerSnapshot& player) {
    switch (eventReference) {
    case PlayerStatus::Playing:
    case PlayerStatus::Paused:
    case PlayerStatus::Cued:
    case PlayerEventCode::ListPositionChanged:
        UpdateCaption(player);
        break;
    case PlayerStatus::Open:
        ClearBar();
        UpdateCaption(player);
        break;
    case PlayerStatus::Closed:
        UpdateCaption(player);
        m_caption.clear();
        ClearBar();
        break;
    case PlayerEventCode::Tick:
        DrawProgress(player);
        break;
    default:
        break;
    }
}

void CGPlayerModel::Resize(int32_t frameWidth, int32_t barWidth, int32_t barHeight,
                           const PlayerSnapshot& player) {
    m_frameWidth = frameWidth;
    m_barWidth = barWidth;
    m_barHeight = barHeight;
    DrawProgress(player);
    UpdateCaption(player);
}

void CGPlayerModel::UpdateCaption(const PlayerSnapshot& player) {
    m_caption = Caption(player, m_frameWidth, m_measure);
}

bool CGPlayerModel::DrawProgress(const PlayerSnapshot& player) {
    return m_progress.DrawProgress(player, m_barWidth, m_barHeight, m_picture);
}

void CGPlayerModel::ClearBar() {
    m_picture = ProgressPicture();
    m_progress.Reset();
}

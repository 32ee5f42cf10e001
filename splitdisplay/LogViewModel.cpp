// The log view's rows as a display list: row heights shared by every split, colours, texts, totals.
#include "splitdisplay/LogViewModel.h"

#include "audio/Player.h"
#include "controls/ControlUnits.h"
#include "coordinator/cSplits.h"
#include "foundation/cSettings.h"
#include "foundation/twGeneral.h"
#include "platform/DateTimeHelper.h"
#include "platform/GeneralHelper.h"
#include "split/cSplit.h"
#include "splitdisplay/ILogView.h"

#include <algorithm>
#include <cmath>

namespace {

// Nearest whole twip, halves to the even neighbour.
int32_t RoundToPixel(double value) {
    return static_cast<int32_t>(std::nearbyint(value));
}

void AddBox(LogPicture& picture, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t fill, int32_t edge) {
    picture.Drawings.push_back({LogDrawing::Kind::Box, x1, y1, x2, y2, fill, edge, ""});
}

void AddLine(LogPicture& picture, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour) {
    picture.Drawings.push_back({LogDrawing::Kind::Line, x1, y1, x2, y2, colour, colour, ""});
}

void AddText(LogPicture& picture, int32_t x, int32_t y, int32_t colour, const std::string& text) {
    picture.Drawings.push_back({LogDrawing::Kind::Text, x, y, x, y, colour, colour, text});
}

std::string Length(double seconds) {
    return DateTimeHelper::SecondsToText(seconds, 202);
}

// "(" + the audio length + ") " in front of a log length that differs from it by more than
// the threshold either way.
std::string WithAudioLength(const std::string& text, float logLength, float audioLength, float threshold) {
    if (logLength - threshold > audioLength || logLength + threshold < audioLength) {
        return "(" + twGeneral::TrimBlanks(Length(audioLength)) + ") " + text;
    }
    return text;
}

} // namespace

void LogViewModel::DrawRows(cSplit& split, cSplits& splits, const cSettings& settings, float displayBreakTime,
                            LogPicture& picture, std::vector<DisplayRow>& rows) const {
    const int32_t scaleWidth = m_view.ScaleWidth();
    const int32_t scaleHeight = m_view.ScaleHeight();
    const int32_t lineHeight = m_view.TextHeight("W");
    const bool largeFont = settings.DisplayLogUseLargeFont;
    const float breakThreshold = settings.BreakLengthMismatchThreshold;
    const float audioThreshold = settings.AudioLengthMismatchThreshold;
    const SDate currentBreak = split.GetCurrentBreakDate();
    const int32_t status = split.LogStatus();
    const bool onAir =
        splits.LogRunning() || (status >= PlayerStatus::Locked && status <= PlayerStatus::Paused);

    float t = splits.GetFirstBreakTimeByTime(displayBreakTime);
    int32_t currentY = RowGap;
    do {
        float largestTime = t;
        const ItemListPtr largest = splits.GetLargestBreak(largestTime);
        if (largest == nullptr) {
            break;
        }
        // A split that has no current break day cannot fetch the lengths: they stay 0.
        SDate rowDate = DateTimeHelper::MakeSD(currentBreak.Day, t);
        float shortest = 0, longest = 0, priority = 0;
        splits.GetBreakLengths(rowDate, shortest, longest, priority);
        const int32_t count = largest->Count();

        ItemListPtr items;
        bool mismatch = false;
        const int16_t index = split.GetBreakIndexByTime(t);
        if (index < 1) {
            mismatch = true;
        } else {
            items = split.GetBreak(index, 1, true);
            const float length = items != nullptr ? items->TotalLength(true) : 0.0f;
            mismatch = length > shortest + breakThreshold || longest - breakThreshold > length;
        }

        const int32_t rowTop = currentY;
        const int32_t rowHeight = RoundToPixel((count + 1.0) * lineHeight + RowMargin);
        // The box's edges fall on whole pixels (15 twips at 96 dpi).
        const int32_t top = RoundToPixel(rowTop / 15.0);
        const bool current = t == currentBreak.Seconds;
        // The break on air is the current one whatever the note says of it (its start is noted
        // as it begins); this split's part of any other that aired is drawn as done, whatever its
        // length beside the other splits' (a mismatch is for a break still to come).
        const bool aired = !(current && onAir) && rowDate.Day > 0 && index > 0 &&
                           splits.PartAired(split.SplitNumber(), rowDate);
        const int32_t rowColour = aired      ? m_colours.AiredBack
                                  : mismatch ? m_colours.RedBack
                                  : current  ? m_colours.GreenBack
                                             : m_colours.AdvertBack;
        // A break that does not fit whole shows the lines that do, in a box open at the foot
        // (its lower edge below the view), so that it reads as going on below; an empty band
        // where a break follows looked like a lost break.
        int32_t boxBottom = RoundToPixel(rowHeight / 15.0 + top) * 15;
        if (boxBottom > scaleHeight) {
            boxBottom = std::max(top * 15, RoundToPixel(std::ceil(scaleHeight / 15.0)) * 15 + 15);
        }
        AddBox(picture, 2 * 15, top * 15, RoundToPixel(scaleWidth / 15.0 - 3) * 15, boxBottom, rowColour,
               RowEdge);
        const std::size_t rowDrawings = picture.Drawings.size();
        // Red marks the times and lengths; on a row whose own colour leaves it unreadable it
        // takes a darker red.
        const int32_t red = ControlUnits::ReadableOn(Red, rowColour);

        currentY += RowGap;
        DisplayRow row;
        row.BreakIndex = index;
        row.Time = t;
        row.References = split.GetBreakReferences(index);
        row.Top = currentY;
        AddText(picture, 60, currentY, mismatch ? Black : red,
                DateTimeHelper::SecondsToText(t, 1).substr(0, 5));

        Totals totals;
        if (items != nullptr) {
            for (int32_t i = 1; i <= items->Count(); ++i) {
                DrawItem(items->Item(i), largeFont, audioThreshold, i == items->Count(), rowColour, currentY,
                         totals, picture, row);
            }
        }

        const int32_t totalY = RoundToPixel(static_cast<double>(count) * lineHeight + rowTop + RowGap);
        AddLine(picture, 1000, totalY, scaleWidth - 120, totalY, m_colours.AdvertPanel);
        std::string total;
        if (totals.Audio > 0 && (!settings.TimeStretchLogItems || totals.Log <= 0)) {
            total = DateTimeHelper::SecondsToText(totals.Audio, 203);
        } else if (totals.Audio > 0) {
            total = DateTimeHelper::SecondsToText(totals.Log, 203);
            if (totals.Log - audioThreshold > totals.Audio || totals.Log + audioThreshold < totals.Audio) {
                total = "(" + twGeneral::TrimBlanks(Length(totals.Audio)) + ") " + total;
            }
        } else {
            total = "--:--";
        }
        const int32_t totalX = RoundToPixel(scaleWidth - m_view.TextWidth(total) - 120.0);
        const double labelX = GeneralHelper::MaxDouble(
            0, GeneralHelper::MinDouble(scaleWidth - 1500.0, totalX - 120.0 - m_view.TextWidth("Total:")));
        AddText(picture, RoundToPixel(labelX), totalY, Black, "Total:");
        AddText(picture, totalX, totalY, Black, total);

        // A line is shown whole or not at all: a text cut at the foot (a "Total:" through its
        // middle) says nothing whole. A line between items goes with the item under it.
        const auto cut = [&](const LogDrawing& drawing) {
            const int32_t lineBottom =
                drawing.What == LogDrawing::Kind::Box ? drawing.Y2 : drawing.Y1 + lineHeight;
            return lineBottom > scaleHeight;
        };
        const auto rowStart = picture.Drawings.begin() + static_cast<std::ptrdiff_t>(rowDrawings);
        picture.Drawings.erase(std::remove_if(rowStart, picture.Drawings.end(), cut), picture.Drawings.end());

        row.Bottom = rowTop + rowHeight;
        rows.push_back(row);
        t = splits.GetFirstBreakTimeByTime(t + 0.01f);
        currentY = rowTop + rowHeight + RowGap;
        // The next break is drawn while its first line fits.
    } while (currentY + RowGap + lineHeight <= scaleHeight);
}

void LogViewModel::DrawMessage(const std::string& message, LogPicture& picture) const {
    const int32_t width = m_view.ScaleWidth() - 60 - 120;
    const int32_t lineHeight = m_view.TextHeight("W");
    const auto fits = [&](const std::string& text) { return m_view.TextWidth(text) <= width; };
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= message.size()) {
        const std::size_t end = std::min(message.find('\n', start), message.size());
        std::string rest = message.substr(start, end - start);
        // A line that begins with a separator is the problem's file or folder: a blank in it
        // ("Lumora Network") is part of its name, so it is broken only after a separator.
        const bool path = !rest.empty() && (rest[0] == '/' || rest[0] == '\\');
        do {
            if (fits(rest)) {
                lines.push_back(rest);
                break;
            }
            // The longest leading part that fits, cut after a blank, else after a slash.
            std::size_t cut = 1;
            while (cut < rest.size() && fits(rest.substr(0, cut + 1))) {
                ++cut;
            }
            const std::size_t blank = path ? std::string::npos : rest.rfind(' ', cut);
            const std::size_t slash = rest.find_last_of(path ? "/\\" : "/", cut - 1);
            if (blank != std::string::npos && blank > 0) {
                cut = blank;
            } else if (slash != std::string::npos && slash > 0) {
                cut = slash + 1;
            }
            lines.push_back(rest.substr(0, cut));
            rest = rest.substr(!path && rest[cut < rest.size() ? cut : 0] == ' ' ? cut + 1 : cut);
        } while (!rest.empty());
        start = end + 1;
    }
    int32_t y = RowGap;
    for (const std::string& line : lines) {
        if (y + lineHeight > m_view.ScaleHeight()) {
            break;
        }
        AddText(picture, 60, y, Black, line);
        y += lineHeight;
    }
}

void LogViewModel::DrawItem(const LogItemPtr& item, bool largeFont, float audioThreshold, bool lastItem,
                            int32_t rowColour, int32_t& currentY, Totals& totals, LogPicture& picture,
                            DisplayRow& row) const {
    const int32_t scaleWidth = m_view.ScaleWidth();
    const int32_t itemTop = currentY;
    std::string reference;
    std::string title;
    std::string untrimmedTitle;
    float logLength = 0, audioLength = 0, targetLength = 0;
    if (item != nullptr) {
        reference = item->HDReference();
        untrimmedTitle = item->Title();
        title = twGeneral::TrimBlanks(untrimmedTitle);
        if (title.empty() && item->HDItem() != nullptr) {
            title = item->HDItem()->Title();
        }
        logLength = item->LogLength();
        audioLength = item->AudioLength();
        targetLength = item->TargetLength();
    }
    const auto measure = [this](const std::string& text) { return m_view.TextWidth(text); };
    title = twGeneral::FitTextToWidth(measure, title, scaleWidth - m_view.TextWidth(reference) - 1250 - 1000);
    const int32_t textColour = ControlUnits::ReadableOn(ButtonText, rowColour);
    AddText(picture, TitleLeft, itemTop, textColour, title);
    AddText(picture,
            scaleWidth - m_view.TextWidth(reference) - (largeFont ? LargeReferenceInset : ReferenceInset),
            itemTop, textColour, reference);

    std::string lengthText;
    bool markerBox = false;
    if (reference == "TSTRETCH") {
        lengthText = Length(targetLength);
        // The stretched length stands for everything before it in the break.
        totals.Log = targetLength;
    } else if (untrimmedTitle == "**ALLOWOPTOUT**") {
        lengthText.clear();
    } else if (audioLength > 0) {
        lengthText = WithAudioLength(Length(logLength), logLength, audioLength, audioThreshold);
        totals.Log += logLength;
        totals.Audio += audioLength;
    } else {
        if (logLength > 0) {
            lengthText = "(" + Length(logLength) + ")";
            totals.Log += logLength;
        } else {
            lengthText = "(X)";
        }
        markerBox = true;
    }
    const int32_t x = RoundToPixel(scaleWidth - m_view.TextWidth(lengthText) - 120.0);
    int32_t lengthBack = rowColour;
    if (markerBox) {
        lengthBack = static_cast<int32_t>(GeneralHelper::ContrastColour(Red));
        AddBox(picture, x - 15, itemTop + 15, scaleWidth - 120, itemTop + m_view.TextHeight("wg") - 15,
               lengthBack, lengthBack);
    }
    AddText(picture, x, itemTop, ControlUnits::ReadableOn(Red, lengthBack), lengthText);
    currentY = itemTop + m_view.TextHeight(lengthText);
    row.Bottom = currentY;
    if (!lastItem) {
        AddLine(picture, 1000, row.Bottom, scaleWidth - 120, row.Bottom, m_colours.AdvertPanel);
    }
}

// The progress bar of a player tile as a plain picture in twips: the played part and its
// colour, the marks between items and the two texts; the tile's widget only paints it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ProgressPicture {
    // Colours &HBBGGRR, and the played part's colours by the time left.
    static constexpr int32_t Red = 0x0000FF;
    static constexpr int32_t Yellow = 0x00FFFF;
    static constexpr int32_t LightGreen = 0x80FF80;
    static constexpr int32_t Blue = 0xFF0000;
    static constexpr int32_t Black = 0;
    static constexpr int32_t White = 0xFFFFFF;
    // The system's button-face colour (ControlUnits takes it from the palette).
    static constexpr int32_t ButtonFace = static_cast<int32_t>(0x8000000F);
    // The texts stand this far in from the bar's ends.
    static constexpr int32_t TextMargin = 120;

    // False for a cleared bar: nothing drawn on the background.
    bool Drawn = false;
    // The bar's inner size, the width rounded.
    int32_t Width = 0;
    int32_t Height = 0;
    // The played part: from x 0 to Played over the full height in PlayedColour; the rest,
    // up to Width, in ButtonFace.
    int32_t Played = 0;
    int32_t PlayedColour = 0;
    // One black mark one twip wide at each x, over the full height.
    std::vector<int32_t> Marks;
    // The left text starts at x TextMargin; the right text ends at RightTextEnd. Both have
    // their top at TextTop.
    std::string LeftText;
    std::string RightText;
    int32_t RightTextEnd = 0;
    int32_t TextTop = 0;
};

// The splash window's rules without a widget: where the logo, the product word, the version,
// the status line, the step icons with their captions and the company box stand (in twips),
// which picture and caption each step icon shows, and the once-only fade of the product word
// from white to its dark grey.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TwipsRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    bool operator==(const TwipsRect&) const = default;
};

class cSplashLayout {
public:
    // The window's inner area as designed, in twips.
    static constexpr int32_t InnerWidth = 9000;
    static constexpr int32_t InnerHeight = 4965;
    static constexpr int32_t IconSize = 480;
    // The designed height of a step caption: two lines of the 8.25-point font.
    static constexpr int32_t CaptionHeight = 390;
    static constexpr int32_t BarsSize = 720;
    // &HBBGGRR colours.
    static constexpr uint32_t White = 0xFFFFFF;
    static constexpr uint32_t FadeTarget = 0x2B2B2B;
    static constexpr uint32_t MakerMagenta = 0x9C009C;

    struct StepIcon {
        // The image-list key of the picture shown; "" none.
        std::string Picture;
        std::string Caption;
        bool Visible = false;
        TwipsRect Icon;
        TwipsRect Label;
    };

    cSplashLayout();

    // The picture keys the image list holds.
    static bool IsKnownPicture(const std::string& key);

    // Places everything as the window loads; the word keeps its colour once faded.
    void Load();
    // Clears the icons and the last changed index; the fade is not run again afterwards.
    void Unload();

    int16_t NumberIcons() const { return m_numberIcons; }
    // Lays out n icons in equal slots left of the company box; 0 hides and empties them all.
    // Icons once made are kept (hidden) while the window lives.
    void SetNumberIcons(int16_t n);
    // Icon index (1..NumberIcons) shows the picture of the key, kept as it was for an
    // unknown key, and the description as its caption. Other indexes change nothing.
    void SetIconInfo(int16_t IconIndex, const std::string& IconReference, const std::string& IconDescription);
    int16_t LastIconChangedIndex() const { return m_lastIconChangedIndex; }
    void SetLastIconChangedIndex(int16_t index) { m_lastIconChangedIndex = index; }
    // Icons made so far, from index 1 (element 0 unused).
    const std::vector<StepIcon>& Icons() const { return m_icons; }

    // One pass of the fade: each channel above the target comes 5 nearer, never past it.
    // False, and the fade marked done, when the pass changed nothing; False at once after.
    bool FadeStep();
    bool FadeDone() const { return m_fadeDone; }
    uint32_t ProductNameColour() const { return m_productNameColour; }

    // ---- Places, in twips ----
    TwipsRect Logo() const { return m_logo; }
    TwipsRect ProductName() const { return m_productName; }
    TwipsRect Status() const { return {5880, 540, 2895, 255}; }
    // The version label's top-left corner; it is sized to its text.
    int32_t VersionLeft() const { return 6930; }
    int32_t VersionTop() const { return 180; }
    TwipsRect Company() const { return m_company; }
    // Inside the company box: the bars picture and the common top of the two name labels,
    // bottom-aligned with the bars for a label of the given height.
    TwipsRect Bars() const;
    int32_t NameLabelsTop(int32_t labelHeight) const;

    // "Version " + major.minor.revision.
    static std::string VersionText();

private:
    std::vector<StepIcon> m_icons{1};
    int16_t m_numberIcons = 0;
    int16_t m_lastIconChangedIndex = 0;
    bool m_fadeDone = false;
    uint32_t m_productNameColour = White;
    TwipsRect m_logo{0, 900, 6000, 2715};
    TwipsRect m_productName{0, 0, 4800, 630};
    TwipsRect m_company{0, 0, 1755, 855};
};

// Log view tests: a log view that measures every character 100 twips wide and every line 240
// twips high and records what it is asked to show, and a fixture of split windows on real splits.
#pragma once

#include "SplitDisplayTest.h"
#include "splitdisplay/ILogView.h"
#include "splitdisplay/LogViewModel.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

class FixedLogView : public ILogView {
public:
    static constexpr int32_t CharWidth = 100;
    static constexpr int32_t LineHeight = 240;

    int32_t Width = 6000;
    int32_t Height = 9000;
    std::string FontName;
    int16_t FontSize = 0;
    LogPicture Picture;
    int32_t Pictures = 0; // how many times a picture was shown
    int32_t HighlightTop = -1;
    int32_t HighlightBottom = -1;
    int32_t DropMarkerY = -1;
    std::vector<int32_t> DropMarkers; // every marker change, -1 for a removal
    bool Waiting = false;
    int32_t WaitCursors = 0;

    int32_t ScaleWidth() const override { return Width; }
    int32_t ScaleHeight() const override { return Height; }
    void SetLogFont(const std::string& name, int16_t size) override {
        FontName = name;
        FontSize = size;
    }
    int32_t TextWidth(const std::string& text) const override {
        return CharWidth * static_cast<int32_t>(text.size());
    }
    int32_t TextHeight(const std::string& /*text*/) const override { return LineHeight; }
    void ShowPicture(const LogPicture& picture) override {
        Picture = picture;
        ++Pictures;
        HighlightTop = HighlightBottom = DropMarkerY = -1;
    }
    void ShowHighlight(int32_t top, int32_t bottom) override {
        HighlightTop = top;
        HighlightBottom = bottom;
    }
    void ShowDropMarker(int32_t y) override {
        DropMarkerY = y;
        DropMarkers.push_back(y);
    }
    void ShowWaitCursor(bool waiting) override {
        Waiting = waiting;
        if (waiting) {
            ++WaitCursors;
        }
    }

    // The drawings of one kind, in order.
    std::vector<LogDrawing> Of(LogDrawing::Kind kind) const {
        std::vector<LogDrawing> found;
        std::copy_if(Picture.Drawings.begin(), Picture.Drawings.end(), std::back_inserter(found),
                     [kind](const LogDrawing& d) { return d.What == kind; });
        return found;
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const LogDrawing& d : Of(LogDrawing::Kind::Text)) {
            texts.push_back(d.Text);
        }
        return texts;
    }
    // The first text drawing with that text; a drawing with Text "<none>" when there is none.
    LogDrawing TextDrawing(const std::string& text) const {
        for (const LogDrawing& d : Picture.Drawings) {
            if (d.What == LogDrawing::Kind::Text && d.Text == text) {
                return d;
            }
        }
        LogDrawing none;
        none.Text = "<none>";
        return none;
    }
    // The drawing just before the first text drawing with that text.
    LogDrawing DrawingBefore(const std::string& text) const {
        for (std::size_t i = 1; i < Picture.Drawings.size(); ++i) {
            if (Picture.Drawings[i].What == LogDrawing::Kind::Text && Picture.Drawings[i].Text == text) {
                return Picture.Drawings[i - 1];
            }
        }
        return LogDrawing{};
    }
    // The row boxes: the boxes edged in the row edge colour.
    std::vector<LogDrawing> RowBoxes() const {
        std::vector<LogDrawing> boxes;
        for (const LogDrawing& d : Of(LogDrawing::Kind::Box)) {
            if (d.Edge == LogViewModel::RowEdge) {
                boxes.push_back(d);
            }
        }
        return boxes;
    }
};

// Split windows on real splits, one controller and fixed log view per split.
class LogViewTest : public SplitDisplayTest {
protected:
    static constexpr float kTen = 10 * 3600;
    static constexpr float kEleven = 11 * 3600;

    // The renderers' colours as the fake main window gives them.
    static int32_t Back(IMainWindowServices::Renderer r) { return 0x10 + static_cast<int32_t>(r); }
    static int32_t Panel(IMainWindowServices::Renderer r) { return 0x1000 + static_cast<int32_t>(r); }
    static constexpr auto kRed = IMainWindowServices::Renderer::Red;
    static constexpr auto kGreen = IMainWindowServices::Renderer::Green;
    static constexpr auto kAdvert = IMainWindowServices::Renderer::Advert;

    // The windows go before the coordinator and its splits, which they are bound to.
    void TearDown() override {
        Windows.clear();
        SplitDisplayTest::TearDown();
    }

    // One window per split of the profile, bound to its split, with its log view.
    void OpenWindows() {
        Windows.clear();
        LogViews.clear();
        Views.clear();
        for (int16_t n = 1; n <= Splits->NumberSplits(); ++n) {
            Views.push_back(std::make_unique<RecordingView>());
            LogViews.push_back(std::make_unique<FixedLogView>());
            Windows.push_back(std::make_unique<SplitDisplayController>(*Views.back()));
            Windows.back()->SetLogView(LogViews.back().get());
            Windows.back()->SetSplit(&SplitAt(n));
        }
    }
    SplitDisplayController& Window(int16_t n) { return *Windows[static_cast<std::size_t>(n - 1)]; }
    FixedLogView& LogOf(int16_t n) { return *LogViews[static_cast<std::size_t>(n - 1)]; }
    RecordingView& ViewOf(int16_t n) { return *Views[static_cast<std::size_t>(n - 1)]; }

    // A log line with its own length, for lengths that differ from the cart's audio.
    static std::string LineOf(float time, const std::string& cart, float length,
                              const std::string& title = "T") {
        return Line(time, cart, title, length);
    }

    std::vector<std::unique_ptr<RecordingView>> Views;
    std::vector<std::unique_ptr<FixedLogView>> LogViews;
    std::vector<std::unique_ptr<SplitDisplayController>> Windows;
};

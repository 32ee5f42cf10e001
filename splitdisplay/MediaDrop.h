// Dropping media items on a break of the log view: the marker on the break row under a drag
// and, on the drop, the media item (or the items it groups) put at the head of that break in
// the split's log file, the network master told, the view redrawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class SplitDisplayController;

class MediaDrop {
public:
    // The drop effects the handlers answer: none, or a copy.
    static constexpr int32_t EffectNone = 0;
    static constexpr int32_t EffectCopy = 1;
    // The drag state of a drag that leaves the view.
    static constexpr int32_t StateLeave = 1;
    // A media-item text is one short line; a longer drag text is no media item and is not read.
    static constexpr std::size_t MaxTextLength = 4096;
    // The first word of a media-item text, letter case included.
    static constexpr const char* MediaItemWord = "!TWHardDiskItem";
    static constexpr const char* CannotChangeLogText =
        "The items could not be added to the break: the split's log cannot be changed now.";
    static constexpr const char* LogReplacedText =
        "The items were not added: the scheduler delivered a new log of the split since its view was "
        "drawn. The view now shows the log as delivered; drop the items again on their break.";

    explicit MediaDrop(SplitDisplayController& window) : m_window(window) {}

    // The index in DisplayRows of the row that carries the marker; 0 or -1 for none.
    int16_t DropTargetRow = 0;

    // A drag over the view (any state) or leaving it (StateLeave), at y twips; hasText says
    // whether the drag offers text at all. Moves the marker and gives the effect.
    int32_t DragOver(bool hasText, const std::string& text, int32_t y, int32_t state);
    // The drop at y twips. Gives the effect.
    int32_t DragDrop(bool hasText, const std::string& text, int32_t y);

private:
    // The reference of a media-item text, or false when the text is none.
    bool MediaReference(bool hasText, const std::string& text, std::string& reference) const;
    void RemoveMarker();
    // True when r names a drawn row of a break this split has.
    bool IsBreakRow(int16_t r) const;

    SplitDisplayController& m_window;
};

// One item of an item list: an advert of a log break, a split-group item or a now-playing
// item, with the media item it plays when one was looked up.
#pragma once

#include "platform/SDate.h"
#include "playout/HDItem.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class LogItem;
using LogItemPtr = std::shared_ptr<LogItem>;

// Several properties have two names, as the callers name them: SchedulerReference and
// Description, ItemReference and FilePosition, ItemType and ItemKind, ItemSubType and
// SubKind, StretchLength and TargetLength, PresetA/PresetB and EngineFieldA/EngineFieldB.
// Each pair reads and writes one value.
class LogItem {
public:
    // The largest time or length in seconds an item takes from a text (about eleven days),
    // and the day serials of the calendar (years 100 to 9999). Texts from peers and source
    // files holding more, an infinity or NaN are refused, since later conversions of such a
    // value (to whole seconds, milliseconds, frames or a date) would overflow.
    static constexpr double MaxSeconds = 1.0e6;
    static constexpr double MinDay = -657434;
    static constexpr double MaxDay = 2958465;
    // A finite number of seconds within MaxSeconds either way.
    static bool IsUsableSeconds(double seconds);

    // A new item: every text empty, every number 0, no start, no media item.
    LogItem() = default;

    // Cart reference; "TSTRETCH" marks the time-stretch item.
    const std::string& HDReference() const { return m_hdReference; }
    void SetHDReference(const std::string& reference) { m_hdReference = reference; }
    // The media item, null when none was looked up or found.
    const HDItemPtr& HDItem() const { return m_hdItem; }
    void SetHDItem(const HDItemPtr& item) { m_hdItem = item; }
    // "**ALLOWOPTOUT**" marks the placeholder item.
    const std::string& Title() const { return m_title; }
    void SetTitle(const std::string& title) { m_title = title; }
    // Texts 1 to 3; "" for any other number.
    std::string Artist(int32_t index) const;
    void SetArtist(int32_t index, const std::string& text);
    std::string ExtraText(int32_t index) const;
    void SetExtraText(int32_t index, const std::string& text);
    const std::string& Notes() const { return m_notes; }
    void SetNotes(const std::string& notes) { m_notes = notes; }

    const std::string& SchedulerReference() const { return m_schedulerReference; }
    void SetSchedulerReference(const std::string& reference) { m_schedulerReference = reference; }
    const std::string& Description() const { return m_schedulerReference; }
    void SetDescription(const std::string& reference) { m_schedulerReference = reference; }

    // Seconds: the length from the log line, the media item's audio length (0 without
    // one), and on the "TSTRETCH" item the length the whole break is stretched to.
    float LogLength() const { return m_logLength; }
    void SetLogLength(float seconds) { m_logLength = seconds; }
    float AudioLength() const { return m_audioLength; }
    void SetAudioLength(float seconds) { m_audioLength = seconds; }
    float StretchLength() const { return m_stretchLength; }
    void SetStretchLength(float seconds) { m_stretchLength = seconds; }
    float TargetLength() const { return m_stretchLength; }
    void SetTargetLength(float seconds) { m_stretchLength = seconds; }

    // The break's time of day in seconds and the log's day serial.
    float BreakTime() const { return m_breakTime; }
    void SetBreakTime(float seconds) { m_breakTime = seconds; }
    double LogDate() const { return m_logDate; }
    void SetLogDate(double day) { m_logDate = day; }

    // The 1-based byte position of the item's line in its log file; 0 for items made in the program.
    double ItemReference() const { return m_itemReference; }
    void SetItemReference(double position) { m_itemReference = position; }
    double FilePosition() const { return m_itemReference; }
    void SetFilePosition(double position) { m_itemReference = position; }

    // 4 an advert of a log break, 3 a split-group item; the sub-type is 2.
    int32_t ItemType() const { return m_itemType; }
    void SetItemType(int32_t type) { m_itemType = type; }
    int32_t ItemKind() const { return m_itemType; }
    void SetItemKind(int32_t kind) { m_itemType = kind; }
    int32_t ItemSubType() const { return m_itemSubType; }
    void SetItemSubType(int32_t type) { m_itemSubType = type; }
    int32_t SubKind() const { return m_itemSubType; }
    void SetSubKind(int32_t kind) { m_itemSubType = kind; }

    // Fade presets in percent (50 on every item the program makes).
    int32_t PresetA() const { return m_presetA; }
    void SetPresetA(int32_t value) { m_presetA = value; }
    int32_t PresetB() const { return m_presetB; }
    void SetPresetB(int32_t value) { m_presetB = value; }
    int32_t EngineFieldA() const { return m_presetA; }
    void SetEngineFieldA(int32_t value) { m_presetA = value; }
    int32_t EngineFieldB() const { return m_presetB; }
    void SetEngineFieldB(int32_t value) { m_presetB = value; }

    // When the item started (day 0, seconds -1: not started) and when it ends: the start
    // plus Length(1); not started when the start is not.
    const SDate& StartSD() const { return m_startSD; }
    void SetStartSD(const SDate& start) { m_startSD = start; }
    SDate EndSD() const;
    // The item's playing length: its media item's audio length (option as HDItem takes it)
    // when it has a media item, else its own AudioLength.
    float Length(int32_t option = 1) const;

    // The item as blank-separated Key=Value pairs, every property but the media item, each
    // value escaped (GeneralHelper::EscapeText) so that no value holds a blank or a ",".
    // The keys are the property names (first names above); the start is StartDay and
    // StartSeconds. option is 0 from every caller and changes nothing.
    std::string ToText(int32_t option = 0) const;
    // Reads such pairs in any order; unknown keys and pairs without "=" are ignored, and
    // the media pairs "HDInEn" and "HDEnType" a sender appends are accepted and skipped (the
    // media item is looked up afresh by reference). With reset True the item first returns
    // to a new item's values, otherwise properties the text does not name keep theirs.
    // False when no pair names a property of the item.
    bool FromText(const std::string& text, bool reset = true);
    // The same properties as one "logItem" element with attributes.
    std::string ToXml(int32_t option = 0) const;

private:
    // The artists and the extra texts. An advert of a day log has none, and a day of twelve
    // splits holds a hundred and forty thousand items: they are made only for an item given one,
    // where they would otherwise take half of every item. Copied with the item.
    struct MoreTexts {
        std::array<std::string, 3> Artists;
        std::array<std::string, 3> ExtraTexts;
    };
    class MoreTextsHeld {
    public:
        MoreTextsHeld() = default;
        MoreTextsHeld(const MoreTextsHeld& other);
        MoreTextsHeld& operator=(const MoreTextsHeld& other);
        MoreTextsHeld(MoreTextsHeld&& other) noexcept = default;
        MoreTextsHeld& operator=(MoreTextsHeld&& other) noexcept = default;
        ~MoreTextsHeld() = default;

        // Null while the item has none.
        const MoreTexts* Texts() const { return m_texts.get(); }
        MoreTexts& Made();

    private:
        std::unique_ptr<MoreTexts> m_texts;
    };

    std::string m_hdReference;
    HDItemPtr m_hdItem;
    std::string m_title;
    MoreTextsHeld m_moreTexts;
    std::string m_notes;
    std::string m_schedulerReference;
    float m_logLength = 0;
    float m_audioLength = 0;
    float m_stretchLength = 0;
    float m_breakTime = 0;
    double m_logDate = 0;
    double m_itemReference = 0;
    int32_t m_itemType = 0;
    int32_t m_itemSubType = 0;
    int32_t m_presetA = 0;
    int32_t m_presetB = 0;
    SDate m_startSD;
};

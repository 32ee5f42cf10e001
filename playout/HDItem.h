// A media item of the media library: one cart with its texts, its audio and its markers.
#pragma once

#include "playout/ItemMarkerAction.h"
#include "platform/SDate.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class HDItem;
using HDItemPtr = std::shared_ptr<HDItem>;

// Times are seconds from the start of the audio. The length getters take an option:
// 1 gives the time as played, that is stretched by the item's own time-stretch ratio when
// that is above 0; any other value gives the time as recorded. A ratio of 0 leaves the
// stretch to the player the item is cued in, so its times read as recorded.
class HDItem {
public:
    // A new item is empty: no reference, no texts, no audio.
    HDItem() = default;

    const std::string& Reference() const { return m_reference; }
    void SetReference(const std::string& reference) { m_reference = reference; }
    const std::string& Title() const { return m_title; }
    void SetTitle(const std::string& title) { m_title = title; }
    // Artist texts 1 to 3; "" for any other number.
    std::string Artist(int32_t index) const;
    void SetArtist(int32_t index, const std::string& text);
    // The additional texts shown beside the title: the artist texts, "" when none.
    std::string TextField(int32_t index) const { return Artist(index); }
    const std::string& Category() const { return m_category; }
    void SetCategory(const std::string& category) { m_category = category; }
    // The title written into reconcile lines: its own text, else the title.
    std::string ReconcileTitle() const { return m_reconcileTitle.empty() ? m_title : m_reconcileTitle; }
    void SetReconcileTitle(const std::string& title) { m_reconcileTitle = title; }
    // Not to be played in a break.
    bool Excluded() const { return m_excluded; }
    void SetExcluded(bool excluded) { m_excluded = excluded; }
    // How the item ends (a code peers receive as "HDEnType").
    int32_t EndType() const { return m_endType; }
    void SetEndType(int32_t endType) { m_endType = endType; }
    int32_t HDEnTypeValue() const { return m_endType; }

    // The audio file, "" when the cart has none, and its length in seconds.
    const std::string& AudioFile() const { return m_audioFile; }
    void SetAudioFile(const std::string& path) { m_audioFile = path; }
    double FileLength() const { return m_fileLength; }
    void SetFileLength(double seconds) { m_fileLength = seconds > 0 ? seconds : 0; }
    // The extro point; below 0 when not given (the extro is then the end).
    float Extro() const { return m_extro; }
    void SetExtro(float seconds) { m_extro = seconds; }
    // The point at which the intro ends ("HDInEn"); 0 when not given.
    float IntroEnd(int32_t option = 1) const;
    void SetIntroEnd(float seconds) { m_introEnd = seconds > 0 ? seconds : 0; }
    float HDInEnValue(int32_t option = 1) const { return IntroEnd(option); }

    // The item's own length: above 0 for an audio item; 0 for a grouping item, which
    // stands for the items of its group.
    float Length() const { return static_cast<float>(m_fileLength); }
    // From the start to the extro point; 0 without audio.
    float AudioLength(int32_t option = 1) const;
    // The whole audio; above 0 exactly when the item has audio.
    float TotalLength(int32_t option = 1) const;
    // The playable span on the player's time axis: from the start to the end of the audio.
    float StartPosition(int32_t option = 1) const;
    float EndPosition(int32_t option = 1) const { return TotalLength(option); }

    // Played length / recorded length; 1 plays as recorded, 0 follows the player's ratio.
    float TimeStretchRatio() const { return m_timeStretchRatio; }
    void SetTimeStretchRatio(float ratio) { m_timeStretchRatio = ratio; }

    // When the item was read from the library (local day serial and seconds).
    int32_t StampDay() const { return m_stamp.Day; }
    float StampSeconds() const { return m_stamp.Seconds; }
    void SetStamp(const SDate& stamp) { m_stamp = stamp; }

    // The action of the marker with that code (31, 32, 41, 42, 61), or none.
    std::optional<ItemMarkerAction> MarkerAction(int32_t code) const;
    // Sets or (with none) removes the marker's action. False for a code that is no marker code.
    bool SetMarkerAction(int32_t code, const std::optional<ItemMarkerAction>& action);

    // The references a grouping item stands for, in order.
    const std::vector<std::string>& GroupReferences() const { return m_groupReferences; }
    void SetGroupReferences(const std::vector<std::string>& references) { m_groupReferences = references; }

    // "!TWHardDiskItem" followed by blank-separated Key=Value pairs, each value escaped
    // (GeneralHelper::EscapeText): Reference, Title, Artist1..3, Category, AudioLength,
    // TotalLength, IntroEnd, EndType, Excluded. This is also the text a dragged item carries.
    std::string ToText() const;
    // The same values as one "hdItem" element with attributes.
    std::string ToXml() const;

private:
    // Multiplier from recorded to reported times for the option.
    float Factor(int32_t option) const;

    std::string m_reference;
    std::string m_title;
    std::array<std::string, 3> m_artists;
    std::string m_category;
    std::string m_reconcileTitle;
    bool m_excluded = false;
    int32_t m_endType = 0;
    std::string m_audioFile;
    double m_fileLength = 0;
    float m_extro = -1;
    float m_introEnd = 0;
    float m_timeStretchRatio = 1;
    SDate m_stamp;
    std::map<int32_t, ItemMarkerAction> m_markers;
    std::vector<std::string> m_groupReferences;
};

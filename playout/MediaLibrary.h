// The media library of the open station database: carts looked up by reference in the
// database's "Media" folder.
#pragma once

#include "playout/HDItem.h"
#include "playout/MediaItemList.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class AudioSettings;
class MediaFolderIndex;
using AudioSettingsPtr = std::shared_ptr<AudioSettings>;
class MediaLibrary;
using MediaLibraryPtr = std::shared_ptr<MediaLibrary>;

// A cart is an audio file named after its reference ("<reference>.wav", ".flac", ".ogg" or
// ".mp3", the extension in any letter case) with an optional "<reference>.ini" beside it:
//   [Item]    Title, Artist1..Artist3, Category, ReconcileTitle, IntroEnd, Extro (seconds
//             from the start; the end when not given), EndType, Excluded (1 or True)
//   [Markers] one key per marker code (31, 32, 41, 42, 61) = "HardwareNo,Value"
//   [Group]   for a cart without audio that stands for other carts: their references, in order
// The length comes from the audio file itself. A cart with only the ".ini" has no audio.
// References come from log lines and peers: only a plain file name is ever looked up, so
// no reference reaches outside the folder. Lookups answer from a listing of the folder
// that is taken again only when the folder changes, and read a cart's ".ini" once.
class MediaLibrary {
public:
    // A library without a folder holds no carts until a folder is set.
    MediaLibrary() = default;
    explicit MediaLibrary(const std::string& folder) : m_folder(folder) {}

    // The media folder; "" for none.
    const std::string& Folder() const { return m_folder; }
    void SetFolder(const std::string& folder) { m_folder = folder; }

    // The audio settings handed over at start-up; null until then.
    const AudioSettingsPtr& AudioSettings() const { return m_audioSettings; }
    void SetAudioSettings(const AudioSettingsPtr& settings) { m_audioSettings = settings; }

    // A new item for the reference, stamped with now (local time), or null when the
    // library has no such cart or the reference is no plain file name. mode adds 1 to read
    // the ".ini" texts and markers and 2 to read the audio file and its length (3: both;
    // every caller passes 3). options is 0 from every caller: items are always read afresh.
    HDItemPtr GetItem(const std::string& reference, int32_t mode = 3, int16_t options = 0) const;
    // The item as GetItem reads it, without the stamp: for work beside the playout thread (a
    // delivered log converted), which reads nothing of the program's clock. Such work uses a
    // library of its own, made for the same folder.
    HDItemPtr ReadItem(const std::string& reference, int32_t mode = 3) const;
    // The items a grouping item stands for, those the library has, in order; null for an
    // item that stands for none. options is False from every caller and changes nothing.
    MediaItemListPtr ExpandItem(const HDItemPtr& item, bool options = false) const;
    // True when the library has the cart (its audio file, its ".ini" or both).
    bool Exists(const std::string& reference) const;
    // True when the reference lies within start..end, both ends included (CompareReferences).
    bool InRange(const std::string& reference, const std::string& start, const std::string& end) const;
    // The lowest and highest reference of the library; "" when it holds no cart. option
    // is 0 from every caller and changes nothing.
    std::string FirstReference(int32_t option = 0) const;
    std::string LastReference(int32_t option = 0) const;

    // Copies the audio file into the library as the cart of the media id (its decimal
    // text), replacing the cart's audio in whatever format it had; its ".ini" stays. The
    // file must be a readable audio file with one of the four extensions. With
    // showProgress the progress service shows the copy.
    bool ImportAudioFile(int32_t mediaId, const std::string& path, bool showProgress = false);
    // Told that a cart changed outside the library. Items are read afresh on every
    // lookup, so the library itself has nothing to refresh; those showing the cart (a media
    // browser) are told through the item-changed handlers, in the order they were added.
    // True when the cart exists. The kind, the two texts and the flag are the callers' fixed
    // values, handed on as given.
    bool NotifyItemChanged(int32_t kind, const std::string& reference, const std::string& text1,
                           const std::string& text2, bool flag) const;
    using ItemChangedHandler = std::function<void(int32_t kind, const std::string& reference,
                                                  const std::string& text1, const std::string& text2, bool flag)>;
    // The id RemoveItemChangedHandler takes.
    int32_t AddItemChangedHandler(const ItemChangedHandler& handler);
    void RemoveItemChangedHandler(int32_t id);

    // Negative, 0 or positive as a sorts before, with or after b: as numbers when both
    // are all digits (leading zeros do not count), otherwise as texts, byte by byte.
    static int32_t CompareReferences(const std::string& a, const std::string& b);
    // A name that stays inside its folder: not empty, not "." or "..", no "..", no path
    // separator, drive colon, wildcard or control character.
    static bool IsPlainName(const std::string& name);

    // Every cart reference of the library (plain names only), in no particular order.
    std::vector<std::string> References() const;

    // While one lives, the library's lookups answer from the library as the first of them
    // found it: the folder is looked at once, and each cart's files once, however often the
    // cart is looked up (see MediaFolderIndex). For a run of lookups that belong together,
    // such as a day log's import; a lookup after it sees every change made meanwhile. A null
    // library gives a batch that does nothing.
    class Batch {
    public:
        explicit Batch(const MediaLibrary* library);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        std::shared_ptr<MediaFolderIndex> m_index;
    };

private:
    // The audio file and the ".ini" of the reference ("" for none).
    void FindFiles(const std::string& reference, std::string& audioFile, std::string& iniFile) const;
    // The listing of the folder, kept from one lookup to the next (see MediaFolderIndex).
    MediaFolderIndex& Index() const;

    std::string m_folder;
    mutable std::shared_ptr<MediaFolderIndex> m_index;
    AudioSettingsPtr m_audioSettings;
    std::vector<std::pair<int32_t, ItemChangedHandler>> m_itemChangedHandlers;
    int32_t m_nextHandlerId = 1;
};

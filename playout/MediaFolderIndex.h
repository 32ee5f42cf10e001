// The listing of a media folder, kept between cart lookups and taken again only when the
// folder changes.
#pragma once

#include "platform/IniFile.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

// A lookup must never list a library of thousands of carts: that puts seconds between a
// play command and the sound, and an import of a day log looks up hundreds of carts. The
// index lists the folder once and answers from memory for as long as the folder's change
// time stays the same (adding, removing or renaming a file changes it).
//
// File systems stamp that time from a coarse clock (a few milliseconds, two seconds on
// FAT), so a file added just after a listing can leave the stamp unchanged. While the
// folder changed too recently for its stamp to be trusted (a tenth of a second, two
// seconds on FAT), a cart is looked for on the disk itself and, unless both its files are
// there, the folder is listed again; the first lookup after the stamp settled lists it
// once more, and from then on the index answers alone.
class MediaFolderIndex {
public:
    // The files of one cart: names in the folder, "" for none.
    struct Cart {
        std::string AudioName;
        std::string IniName;
    };

    explicit MediaFolderIndex(const std::string& folder);

    const std::string& Folder() const { return m_folder; }
    // The cart's audio file (the first of "wav", "flac", "ogg", "mp3" it has, the extension
    // in any case) and its ".ini"; False when it has neither. The reference is matched
    // exactly and must be a plain file name (the caller checks).
    bool Find(const std::string& reference, Cart& cart);
    // Every reference with an audio file or an ".ini", in no particular order.
    std::vector<std::string> References();
    // What a cart's files hold is read again only when a file's size or change time differs
    // from the last reading (or the file changed too recently for its change time to tell):
    // opening a file costs more than the rest of a lookup together, and a day log's import
    // looks up the same few hundred carts again and again.
    // The seconds of audio in the folder's file, as read gives them for its path.
    double AudioSeconds(const std::string& name, const std::function<double(const std::string& path)>& read);
    // The folder's settings file; an empty document when it cannot be read.
    const IniFile& Settings(const std::string& name);

    // Lookups between BeginBatch and EndBatch (pairs may nest: the outermost counts) answer
    // from the folder as the first of them found it, by the rules above: the folder is
    // checked or listed once, and each file's stamp is taken and an unsettled file read at
    // most once. For a run of lookups that belong together (a day log's import looks up a
    // cart for every line), so that they cost no file system call each. A change made
    // while the batch is open is seen by the first lookup after it.
    void BeginBatch();
    void EndBatch();

    // The audio extensions in the order a cart with several audio files is read; -1 for
    // an extension that is none of them (compared without regard to case).
    static int32_t AudioExtensionRank(const std::string& extension);
    // How many times any media folder was listed in this process, for the engine's
    // diagnostics and the tests: lookups must not add to it while the folder stays as it is.
    static int64_t Listings();
    // How many times any index looked at a file or folder's status on the disk (listings
    // not counted), for the benchmarks: a batch of lookups of known carts adds none.
    static int64_t FileLooks();

private:
    // Lists the folder again when its change time moved or was not yet settled at the
    // last listing.
    void Refresh();
    void List();
    // The cart as the disk has it now, by direct looks; the index's own names (in mixed
    // case) are checked too.
    bool FindOnDisk(const std::string& reference, Cart& cart) const;

    // A file as it was when it was last read.
    struct Stamp {
        uint64_t Size = 0;
        // Nanoseconds since 1970 (UTC).
        int64_t Changed = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct KnownLength {
        Stamp At;
        double Seconds = 0;
    };
    struct KnownSettings {
        Stamp At;
        IniFile Document;
    };

    // False when the file is missing or changed too recently for its stamp to tell.
    bool StampOf(const std::string& name, Stamp& stamp);

    std::string m_folder;
    std::map<std::string, Cart> m_carts;
    std::map<std::string, KnownLength> m_lengths;
    std::map<std::string, KnownSettings> m_settings;
    IniFile m_unsettledSettings;
    bool m_listed = false;
    // The folder's change time the listing saw; unset when the folder was missing.
    bool m_haveStamp = false;
    int64_t m_stamp = 0;
    // True while the stamp lies too close to the listing to rule out a later change.
    bool m_unsettled = true;

    // The open batch: how deep, whether the listing was brought up to date in it, and what
    // its lookups found of each file.
    int32_t m_batchDepth = 0;
    bool m_batchFresh = false;
    struct BatchStamp {
        bool Trusted = false;
        Stamp At;
    };
    std::map<std::string, BatchStamp> m_batchStamps;
    std::map<std::string, double> m_batchLengths;
    std::map<std::string, IniFile> m_batchSettings;
};

// The listing of a media folder, kept between cart lookups and taken again only when the
// folder changes.
#include "playout/MediaFolderIndex.h"

#include "platform/FileHelper.h"
#include "platform/TextCodec.h"

#include <sys/stat.h>

#include <atomic>
#include <cctype>
#include <chrono>

namespace {

// In the order a cart with several audio files is read.
const char* const AudioExtensions[] = {"wav", "flac", "ogg", "mp3"};

// Longer than the step of a file system's change times: a clock tick on the usual Linux
// file systems, two seconds on FAT (whose stamps have no fraction of a second). A stamp
// younger than this may still hide a change made after the listing.
constexpr int64_t NanosecondsPerSecond = 1'000'000'000;
constexpr int64_t FineSettleTime = NanosecondsPerSecond / 10;
constexpr int64_t CoarseSettleTime = 2 * NanosecondsPerSecond;

std::atomic<int64_t> g_listings{0};
std::atomic<int64_t> g_fileLooks{0};

std::string LowerCased(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

std::string Upper(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

// 0 for an extension all in lower case, 1 all in upper case, 2 mixed: the order the direct
// looks try them in, so that a listing and a look pick the same file.
int32_t CaseClass(const std::string& extension) {
    if (extension == LowerCased(extension)) {
        return 0;
    }
    return extension == Upper(extension) ? 1 : 2;
}

bool IsIniExtension(const std::string& extension) {
    return LowerCased(extension) == "ini";
}

// LowerCased is better: the extension's rank, then its case.
int32_t AudioPreference(const std::string& name) {
    const std::string extension = FileHelper::FileExtension(name);
    return MediaFolderIndex::AudioExtensionRank(extension) * 3 + CaseClass(extension);
}

int64_t NowNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// One status call: lookups make several for each cart, so not three through std::filesystem.
bool StatusOf(const std::string& path, bool& regular, uint64_t& size, int64_t& changed) {
    g_fileLooks.fetch_add(1, std::memory_order_relaxed);
    struct stat status {};
    if (::stat(TextCodec::ToUtf8(path).c_str(), &status) != 0) {
        return false;
    }
    regular = S_ISREG(status.st_mode);
    size = static_cast<uint64_t>(status.st_size);
    changed = static_cast<int64_t>(status.st_mtim.tv_sec) * NanosecondsPerSecond + status.st_mtim.tv_nsec;
    return true;
}

bool Settled(int64_t stamp, int64_t now) {
    return now - stamp >= (stamp % NanosecondsPerSecond == 0 ? CoarseSettleTime : FineSettleTime);
}

} // namespace

MediaFolderIndex::MediaFolderIndex(const std::string& folder) : m_folder(folder) {}

int32_t MediaFolderIndex::AudioExtensionRank(const std::string& extension) {
    const std::string lower = LowerCased(extension);
    for (int32_t rank = 0; rank < 4; ++rank) {
        if (lower == AudioExtensions[rank]) {
            return rank;
        }
    }
    return -1;
}

int64_t MediaFolderIndex::Listings() {
    return g_listings.load(std::memory_order_relaxed);
}

int64_t MediaFolderIndex::FileLooks() {
    return g_fileLooks.load(std::memory_order_relaxed);
}

void MediaFolderIndex::BeginBatch() {
    ++m_batchDepth;
}

void MediaFolderIndex::EndBatch() {
    if (m_batchDepth <= 0 || --m_batchDepth > 0) {
        return;
    }
    m_batchFresh = false;
    m_batchStamps.clear();
    m_batchLengths.clear();
    m_batchSettings.clear();
}

void MediaFolderIndex::List() {
    const int64_t listedAt = NowNanoseconds();
    bool regular = false;
    uint64_t size = 0;
    int64_t stamp = 0;
    // Taken before the listing, so that a change made while listing moves the stamp past it.
    m_haveStamp = StatusOf(m_folder, regular, size, stamp) && !regular;
    m_stamp = m_haveStamp ? stamp : 0;
    m_unsettled = m_haveStamp && !Settled(stamp, listedAt);
    m_listed = true;
    m_carts.clear();
    if (!m_haveStamp) {
        return;
    }
    g_listings.fetch_add(1, std::memory_order_relaxed);
    for (const std::string& name : FileHelper::ListFiles(m_folder, "*.*")) {
        const std::string extension = FileHelper::FileExtension(name);
        if (extension.empty()) {
            continue;
        }
        const bool audio = AudioExtensionRank(extension) >= 0;
        if (!audio && !IsIniExtension(extension)) {
            continue;
        }
        Cart& cart = m_carts[FileHelper::StripExtension(name)];
        if (audio) {
            if (cart.AudioName.empty() || AudioPreference(name) < AudioPreference(cart.AudioName)) {
                cart.AudioName = name;
            }
        } else if (cart.IniName.empty() ||
                   CaseClass(extension) < CaseClass(FileHelper::FileExtension(cart.IniName))) {
            cart.IniName = name;
        }
    }
    // What was read of files that are gone is of no more use.
    const auto gone = [this](const auto& entry) {
        const auto cart = m_carts.find(FileHelper::StripExtension(entry.first));
        return cart == m_carts.end() ||
               (cart->second.AudioName != entry.first && cart->second.IniName != entry.first);
    };
    std::erase_if(m_lengths, gone);
    std::erase_if(m_settings, gone);
}

void MediaFolderIndex::Refresh() {
    if (!m_listed) {
        List();
        return;
    }
    bool regular = false;
    uint64_t size = 0;
    int64_t stamp = 0;
    const bool haveStamp = StatusOf(m_folder, regular, size, stamp) && !regular;
    if (haveStamp != m_haveStamp || (haveStamp && stamp != m_stamp)) {
        List();
        return;
    }
    if (m_unsettled && haveStamp && Settled(stamp, NowNanoseconds())) {
        // The stamp has settled: one more listing sees whatever it may have hidden.
        List();
    }
}

bool MediaFolderIndex::FindOnDisk(const std::string& reference, Cart& cart) const {
    cart = Cart{};
    const auto known = m_carts.find(reference);
    const auto exists = [this](const std::string& name) {
        g_fileLooks.fetch_add(1, std::memory_order_relaxed);
        return FileHelper::FileExists(FileHelper::JoinPath(m_folder, name));
    };
    for (int32_t rank = 0; rank < 4 && cart.AudioName.empty(); ++rank) {
        for (const std::string& extension :
             {std::string(AudioExtensions[rank]), Upper(AudioExtensions[rank])}) {
            if (exists(reference + "." + extension)) {
                cart.AudioName = reference + "." + extension;
                break;
            }
        }
    }
    if (known != m_carts.end() && !known->second.AudioName.empty() &&
        (cart.AudioName.empty() || AudioPreference(known->second.AudioName) < AudioPreference(cart.AudioName)) &&
        exists(known->second.AudioName)) {
        cart.AudioName = known->second.AudioName;
    }
    for (const std::string& extension : {std::string("ini"), std::string("INI")}) {
        if (exists(reference + "." + extension)) {
            cart.IniName = reference + "." + extension;
            break;
        }
    }
    if (cart.IniName.empty() && known != m_carts.end() && !known->second.IniName.empty() &&
        exists(known->second.IniName)) {
        cart.IniName = known->second.IniName;
    }
    return !cart.AudioName.empty() || !cart.IniName.empty();
}

bool MediaFolderIndex::Find(const std::string& reference, Cart& cart) {
    if (m_batchDepth > 0) {
        if (!m_batchFresh) {
            // One listing taken now is the whole truth for the batch, settled or not.
            Refresh();
            if (m_unsettled) {
                List();
            }
            m_batchFresh = true;
        }
    } else {
        Refresh();
        if (m_unsettled) {
            // A cart with both its files needs no listing; for anything less only a listing
            // tells whether a file with an extension in mixed case was just added.
            if (FindOnDisk(reference, cart) && !cart.AudioName.empty() && !cart.IniName.empty()) {
                return true;
            }
            List();
        }
    }
    const auto found = m_carts.find(reference);
    if (found == m_carts.end()) {
        cart = Cart{};
        return false;
    }
    cart = found->second;
    return true;
}

std::vector<std::string> MediaFolderIndex::References() {
    if (!(m_batchDepth > 0 && m_batchFresh)) {
        Refresh();
        if (m_unsettled) {
            // Rarely asked: a fresh listing is the only complete answer while the stamp settles.
            List();
        }
        m_batchFresh = m_batchDepth > 0;
    }
    std::vector<std::string> references;
    references.reserve(m_carts.size());
    for (const auto& entry : m_carts) {
        references.push_back(entry.first);
    }
    return references;
}

bool MediaFolderIndex::StampOf(const std::string& name, Stamp& stamp) {
    if (m_batchDepth > 0) {
        const auto known = m_batchStamps.find(name);
        if (known != m_batchStamps.end()) {
            stamp = known->second.At;
            return known->second.Trusted;
        }
    }
    bool regular = false;
    // A file changed a moment ago may change again within the same step of its change time.
    const bool trusted = StatusOf(FileHelper::JoinPath(m_folder, name), regular, stamp.Size, stamp.Changed) &&
                         regular && Settled(stamp.Changed, NowNanoseconds());
    if (m_batchDepth > 0) {
        m_batchStamps[name] = BatchStamp{trusted, stamp};
    }
    return trusted;
}

double MediaFolderIndex::AudioSeconds(const std::string& name,
                                      const std::function<double(const std::string& path)>& read) {
    Stamp stamp;
    if (!StampOf(name, stamp)) {
        m_lengths.erase(name);
        if (m_batchDepth > 0) {
            const auto readOnce = m_batchLengths.find(name);
            if (readOnce != m_batchLengths.end()) {
                return readOnce->second;
            }
            return m_batchLengths[name] = read(FileHelper::JoinPath(m_folder, name));
        }
        return read(FileHelper::JoinPath(m_folder, name));
    }
    const auto known = m_lengths.find(name);
    if (known != m_lengths.end() && known->second.At == stamp) {
        return known->second.Seconds;
    }
    const double seconds = read(FileHelper::JoinPath(m_folder, name));
    m_lengths[name] = KnownLength{stamp, seconds};
    return seconds;
}

const IniFile& MediaFolderIndex::Settings(const std::string& name) {
    Stamp stamp;
    const bool trusted = StampOf(name, stamp);
    const auto known = m_settings.find(name);
    if (trusted && known != m_settings.end() && known->second.At == stamp) {
        return known->second.Document;
    }
    if (known != m_settings.end()) {
        m_settings.erase(known);
    }
    if (!trusted && m_batchDepth > 0) {
        const auto readOnce = m_batchSettings.find(name);
        if (readOnce != m_batchSettings.end()) {
            return readOnce->second;
        }
    }
    std::string bytes;
    // A file that cannot be read gives no settings, as the profile functions read it.
    IniFile document = FileHelper::ReadWholeFile(FileHelper::JoinPath(m_folder, name), bytes)
                           ? IniFile::Parse(bytes)
                           : IniFile();
    if (!trusted) {
        // Not kept for a later lookup: read afresh until the file has settled (once in a
        // batch).
        if (m_batchDepth > 0) {
            return m_batchSettings[name] = std::move(document);
        }
        m_unsettledSettings = std::move(document);
        return m_unsettledSettings;
    }
    KnownSettings& entry = m_settings[name];
    entry.At = stamp;
    entry.Document = std::move(document);
    return entry.Document;
}

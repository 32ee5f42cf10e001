// The media library of the open station database: carts looked up by reference in the
// database's "Media" folder.
#include "playout/MediaLibrary.h"

#include "platform/DateTimeHelper.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/IniFile.h"
#include "platform/IniRegistryHelper.h"
#include "playout/ItemMarkerAction.h"
#include "playout/MediaFolderIndex.h"
#include "platform/ProgressService.h"
#include "platform/TextCodec.h"

#include <QFile>
#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>

namespace {

std::string ToLowerCase(const std::string& text) {
    std::string out = text;
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char holds for bytes above 0x7F where char is signed.
    for (char& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

bool IsAllDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool ParseFloat(const std::string& text, float& value) {
    // Parsed into a local so that a refused text leaves the caller's value as it was. The end
    // pointer must reach the end of the text: "12.5" is taken, "12.5s" is refused although its
    // first four characters parse.
    float parsed = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size()) {
        return false;
    }
    value = parsed;
    return true;
}

bool IsTrueText(const std::string& text) {
    const std::string lower = ToLowerCase(text);
    if (lower == "true" || lower == "yes") {
        return true;
    }
    // Any other text counts by its leading whole number: "1" and "-1" are true, "0" and "no" are
    // false. Characters after the number are ignored, so "1x" is true as well.
    int32_t number = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    return ec == std::errc() && ptr != text.data() && number != 0;
}

// Seconds of audio in the file; 0 when libsndfile cannot read it, or it is no file (a FIFO in a
// cart's place is not waited on: a cue looks carts up on the playout thread).
double AudioFileLength(const std::string& path) {
    // Zeroed because libsndfile expects an empty format field when it opens a file for reading.
    SF_INFO info{};
    const int fd = FileHelper::OpenFile(path, O_RDONLY);
    if (fd < 0) {
        return 0;
    }
    // SF_FALSE leaves the descriptor with this function, so sf_close does not close it and the
    // close below is its only one, whether or not the open succeeded.
    SNDFILE* file = sf_open_fd(fd, SFM_READ, &info, SF_FALSE);
    if (file != nullptr) {
        sf_close(file);
    }
    ::close(fd);
    if (file == nullptr) {
        return 0;
    }
    if (info.samplerate <= 0 || info.frames <= 0) {
        return 0;
    }
    // The cast keeps the fraction: 66150 frames at 44100 per second give 1.5, where whole-number
    // division would give 1.
    return static_cast<double>(info.frames) / info.samplerate;
}

// Every key is taken from one reading of the settings file: a day log's import looks up
// hundreds of carts, and a read per key made it open thousands of files.
void ReadSidecar(const IniFile& document, HDItem& item) {
    // A missing key and an empty value both come back as "". Texts are then set to "", while
    // ParseFloat refuses "" and so leaves the item's own IntroEnd or Extro in place.
    const auto read = [&document](const std::string& section, const std::string& key) {
        std::string value;
        return document.Value(section, key, value) ? value : std::string();
    };
    item.SetTitle(read("Item", "Title"));
    for (int32_t index = 1; index <= 3; ++index) {
        item.SetArtist(index, read("Item", "Artist" + GeneralHelper::LongToText(index)));
    }
    item.SetCategory(read("Item", "Category"));
    item.SetReconcileTitle(read("Item", "ReconcileTitle"));
    float seconds = 0;
    if (ParseFloat(read("Item", "IntroEnd"), seconds)) {
        item.SetIntroEnd(seconds);
    }
    // A negative Extro is passed over like a missing one; 0 is accepted.
    if (ParseFloat(read("Item", "Extro"), seconds) && seconds >= 0) {
        item.SetExtro(seconds);
    }
    item.SetEndType(IniRegistryHelper::LeadingWholeNumber(read("Item", "EndType")));
    item.SetExcluded(IsTrueText(read("Item", "Excluded")));
    for (int32_t code : ItemMarkerAction::Codes) {
        const std::string text = read("Markers", GeneralHelper::LongToText(code));
        // Only markers with a text are set, so a code missing from the section keeps whatever the
        // new item holds for it.
        if (!text.empty()) {
            item.SetMarkerAction(code, ItemMarkerAction::FromText(text));
        }
    }
    std::vector<std::string> group;
    // The keys of the section are ignored; the members are the values, in the order the section
    // lists them. A value that is no plain name is dropped here without failing the rest of the
    // cart.
    for (const auto& entry : document.SectionEntries("Group")) {
        const std::string reference = GeneralHelper::UnquoteText(entry.second);
        if (MediaLibrary::IsPlainName(reference)) {
            group.push_back(reference);
        }
    }
    item.SetGroupReferences(group);
}

} // namespace

bool MediaLibrary::IsPlainName(const std::string& name) {
    // Two dots are refused anywhere in the name, so "a..b" fails too, while a single dot inside a
    // name such as "a.b" passes.
    if (name.empty() || name == "." || name.find("..") != std::string::npos) {
        return false;
    }
    for (char c : name) {
        // Compared as an unsigned byte, because a signed char would put the bytes of UTF-8 letters
        // below 0x20 and refuse them as control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            return false;
        }
        switch (c) {
        case '/':
        case '\\':
        case ':':
        case '*':
        case '?':
        case '"':
        case '<':
        case '>':
        case '|':
            return false;
        default:
            break;
        }
    }
    return true;
}

int32_t MediaLibrary::CompareReferences(const std::string& a, const std::string& b) {
    if (IsAllDigits(a) && IsAllDigits(b)) {
        // A text of zeros only has no such character; min turns npos into the size, which leaves
        // no digits. "000" and "0" therefore compare as equal.
        const std::size_t aStart = std::min(a.find_first_not_of('0'), a.size());
        const std::size_t bStart = std::min(b.find_first_not_of('0'), b.size());
        const std::size_t aDigits = a.size() - aStart;
        const std::size_t bDigits = b.size() - bStart;
        // Without leading zeros the longer number is the larger, and equal lengths compare
        // correctly as text. "007" against "12" is one digit against two, so -1. Nothing is
        // converted to an integer, so references of any length work without overflow.
        if (aDigits != bDigits) {
            return aDigits < bDigits ? -1 : 1;
        }
        const int compared = a.compare(aStart, aDigits, b, bStart, bDigits);
        return compared < 0 ? -1 : (compared > 0 ? 1 : 0);
    }
    const int compared = a.compare(b);
    return compared < 0 ? -1 : (compared > 0 ? 1 : 0);
}

MediaFolderIndex& MediaLibrary::Index() const {
    // SetFolder only stores the new path; the change is noticed here, at the next lookup, and a
    // fresh index replaces the one for the former folder.
    if (!m_index || m_index->Folder() != m_folder) {
        m_index = std::make_shared<MediaFolderIndex>(m_folder);
    }
    return *m_index;
}

MediaLibrary::Batch::Batch(const MediaLibrary* library) {
    if (library != nullptr && !library->m_folder.empty()) {
        // Called for its effect: it makes sure m_index exists and belongs to the current folder
        // before the batch shares it.
        library->Index();
        // The batch holds its own share of the index, so EndBatch reaches the same object that got
        // BeginBatch, even if the library has moved to another folder or is gone by then.
        m_index = library->m_index;
        m_index->BeginBatch();
    }
}

MediaLibrary::Batch::~Batch() {
    if (m_index) {
        m_index->EndBatch();
    }
}

void MediaLibrary::FindFiles(const std::string& reference, std::string& audioFile,
                             std::string& iniFile) const {
    // Cleared first, so every early return leaves both paths empty, which the callers read as "no
    // such cart".
    audioFile.clear();
    iniFile.clear();
    MediaFolderIndex::Cart cart;
    // The order matters: the name is checked before the index sees it, and Index is not called at
    // all without a folder.
    if (m_folder.empty() || !IsPlainName(reference) || !Index().Find(reference, cart)) {
        return;
    }
    if (!cart.AudioName.empty()) {
        audioFile = FileHelper::JoinPath(m_folder, cart.AudioName);
    }
    if (!cart.IniName.empty()) {
        iniFile = FileHelper::JoinPath(m_folder, cart.IniName);
    }
}

HDItemPtr MediaLibrary::GetItem(const std::string& reference, int32_t mode, int16_t) const {
    HDItemPtr item = ReadItem(reference, mode);
    if (item != nullptr) {
        item->SetStamp(DateTimeHelper::NowSD());
    }
    return item;
}

HDItemPtr MediaLibrary::ReadItem(const std::string& reference, int32_t mode) const {
    std::string audioFile;
    std::string iniFile;
    FindFiles(reference, audioFile, iniFile);
    if (audioFile.empty() && iniFile.empty()) {
        return nullptr;
    }
    auto item = std::make_shared<HDItem>();
    item->SetReference(reference);
    // The two bits of mode work independently. A cart with files but without the part asked for
    // still gives an item, which then carries little more than its reference.
    if ((mode & 1) != 0 && !iniFile.empty()) {
        ReadSidecar(Index().Settings(FileHelper::FileNameOf(iniFile)), *item);
    }
    if ((mode & 2) != 0 && !audioFile.empty()) {
        item->SetAudioFile(audioFile);
        // AudioFileLength is handed over as the reader rather than called here, so the index
        // decides when the file has to be opened.
        item->SetFileLength(Index().AudioSeconds(FileHelper::FileNameOf(audioFile), AudioFileLength));
    }
    return item;
}

MediaItemListPtr MediaLibrary::ExpandItem(const HDItemPtr& item, bool) const {
    if (!item) {
        return nullptr;
    }
    auto list = std::make_shared<MediaItemList>();
    // Goes one level deep: a member that is itself a grouping item is added as it is, not
    // expanded. Members the library lacks are skipped, and if none is left the result is null
    // rather than an empty list.
    for (const std::string& reference : item->GroupReferences()) {
        if (HDItemPtr member = GetItem(reference)) {
            list->Add(member);
        }
    }
    return list->Count() > 0 ? list : nullptr;
}

bool MediaLibrary::Exists(const std::string& reference) const {
    std::string audioFile;
    std::string iniFile;
    FindFiles(reference, audioFile, iniFile);
    return !audioFile.empty() || !iniFile.empty();
}

bool MediaLibrary::InRange(const std::string& reference, const std::string& start,
                           const std::string& end) const {
    // Follows CompareReferences, so with digits "0150" lies within "100".."199". A start above the
    // end matches nothing.
    return CompareReferences(reference, start) >= 0 && CompareReferences(reference, end) <= 0;
}

std::vector<std::string> MediaLibrary::References() const {
    std::vector<std::string> references;
    if (m_folder.empty()) {
        return references;
    }
    for (std::string& reference : Index().References()) {
        if (IsPlainName(reference)) {
            references.push_back(std::move(reference));
        }
    }
    return references;
}

std::string MediaLibrary::FirstReference(int32_t) const {
    const std::vector<std::string> references = References();
    // Uses CompareReferences instead of plain text order, under which "10" would come before "9".
    auto first = std::min_element(references.begin(), references.end(),
                                  [](const auto& a, const auto& b) { return CompareReferences(a, b) < 0; });
    return first == references.end() ? std::string() : *first;
}

std::string MediaLibrary::LastReference(int32_t) const {
    const std::vector<std::string> references = References();
    auto last = std::max_element(references.begin(), references.end(),
                                 [](const auto& a, const auto& b) { return CompareReferences(a, b) < 0; });
    return last == references.end() ? std::string() : *last;
}

bool MediaLibrary::ImportAudioFile(int32_t mediaId, const std::string& path, bool showProgress) {
    const std::string extension = ToLowerCase(FileHelper::FileExtension(path));
    // Everything is checked before the library is touched, so a refused file leaves the cart as it
    // was. The length is tested last because it has to open the file.
    if (m_folder.empty() || mediaId <= 0 || MediaFolderIndex::AudioExtensionRank(extension) < 0 || AudioFileLength(path) <= 0) {
        return false;
    }
    const std::string reference = GeneralHelper::LongToText(mediaId);
    if (showProgress) {
        ProgressService::Begin("Importing " + FileHelper::FileNameOf(path), 1);
    }
    std::string audio;
    // The source is read whole before anything is written, so it may even be the cart's present
    // file. The name is built from the id and the lower-case extension: id 12 and "Song.WAV" give
    // "12.wav".
    bool imported =
        FileHelper::CreateFolderPath(m_folder) && FileHelper::ReadWholeFile(path, audio) &&
        FileHelper::WriteWholeFile(FileHelper::JoinPath(m_folder, reference + "." + extension), audio);
    // Old formats go only after the new file is stored; a failed write leaves them in place.
    if (imported) {
        // The cart's audio in other formats would be found before or beside the new one.
        for (const std::string& name : FileHelper::ListFiles(m_folder, reference + ".*")) {
            const std::string other = FileHelper::FileExtension(name);
            // The pattern only narrows the listing. The name without its extension must equal the
            // reference exactly, the rank test passes over files that are not audio, and the last
            // test spares the file just written.
            if (FileHelper::StripExtension(name) == reference && MediaFolderIndex::AudioExtensionRank(other) >= 0 &&
                other != extension) {
                QFile::remove(TextCodec::ToQString(FileHelper::JoinPath(m_folder, name)));
            }
        }
    }
    if (showProgress) {
        ProgressService::Step(1);
        ProgressService::End();
    }
    return imported;
}

bool MediaLibrary::NotifyItemChanged(int32_t kind, const std::string& reference, const std::string& text1,
                                     const std::string& text2, bool flag) const {
    // A handler may remove itself or add another: the list is walked as it stood.
    const auto handlers = m_itemChangedHandlers;
    // Because of the copy, a handler removed during this round is still called in it, and one
    // added during it is first called at the next change.
    for (const auto& [id, handler] : handlers) {
        handler(kind, reference, text1, text2, flag);
    }
    return Exists(reference);
}

int32_t MediaLibrary::AddItemChangedHandler(const ItemChangedHandler& handler) {
    // Ids count up and are not reused on removal, so a stale id cannot remove a later handler.
    const int32_t id = m_nextHandlerId++;
    m_itemChangedHandlers.emplace_back(id, handler);
    return id;
}

void MediaLibrary::RemoveItemChangedHandler(int32_t id) {
    std::erase_if(m_itemChangedHandlers, [id](const auto& entry) { return entry.first == id; });
}

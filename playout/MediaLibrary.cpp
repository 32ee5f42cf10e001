// The media library of the open station database: carts looked up by reference in the
// database's "Media" folder.
#include "playout/MediaLibrary.h"

#include "platform/DateTimeHelper.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/IniRegistryHelper.h"
#include "playout/ItemMarkerAction.h"
#include "platform/ProgressService.h"
#include "platform/TextCodec.h"

#include <QFile>
#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <charconv>

namespace {

// In the order a cart with several audio files is read.
const char* const AudioExtensions[] = {"wav", "flac", "ogg", "mp3"};

std::string Upper(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

std::string Lower(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

int32_t AudioExtensionRank(const std::string& extension) {
    const std::string lower = Lower(extension);
    for (int32_t rank = 0; rank < 4; ++rank) {
        if (lower == AudioExtensions[rank]) {
            return rank;
        }
    }
    return -1;
}

bool IsAllDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool ParseFloat(const std::string& text, float& value) {
    float parsed = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size()) {
        return false;
    }
    value = parsed;
    return true;
}

bool IsTrueText(const std::string& text) {
    const std::string lower = Lower(text);
    if (lower == "true" || lower == "yes") {
        return true;
    }
    int32_t number = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    return ec == std::errc() && ptr != text.data() && number != 0;
}

// Seconds of audio in the file; 0 when libsndfile cannot read it.
double AudioFileLength(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(TextCodec::ToUtf8(path).c_str(), SFM_READ, &info);
    if (file == nullptr) {
        return 0;
    }
    sf_close(file);
    if (info.samplerate <= 0 || info.frames <= 0) {
        return 0;
    }
    return static_cast<double>(info.frames) / info.samplerate;
}

void ReadSidecar(const std::string& iniFile, HDItem& item) {
    item.SetTitle(IniRegistryHelper::ReadIniString("Item", "Title", "", iniFile));
    for (int32_t index = 1; index <= 3; ++index) {
        item.SetArtist(index,
                       IniRegistryHelper::ReadIniString("Item", "Artist" + GeneralHelper::LongToText(index), "", iniFile));
    }
    item.SetCategory(IniRegistryHelper::ReadIniString("Item", "Category", "", iniFile));
    item.SetReconcileTitle(IniRegistryHelper::ReadIniString("Item", "ReconcileTitle", "", iniFile));
    float seconds = 0;
    if (ParseFloat(IniRegistryHelper::ReadIniString("Item", "IntroEnd", "", iniFile), seconds)) {
        item.SetIntroEnd(seconds);
    }
    if (ParseFloat(IniRegistryHelper::ReadIniString("Item", "Extro", "", iniFile), seconds) && seconds >= 0) {
        item.SetExtro(seconds);
    }
    item.SetEndType(IniRegistryHelper::ReadIniInt("Item", "EndType", 0, iniFile));
    item.SetExcluded(IsTrueText(IniRegistryHelper::ReadIniString("Item", "Excluded", "", iniFile)));
    for (int32_t code : ItemMarkerAction::Codes) {
        const std::string text = IniRegistryHelper::ReadIniString("Markers", GeneralHelper::LongToText(code), "", iniFile);
        if (!text.empty()) {
            item.SetMarkerAction(code, ItemMarkerAction::FromText(text));
        }
    }
    std::vector<std::string> group;
    for (const auto& entry : IniRegistryHelper::ReadIniSectionPairs("Group", iniFile)) {
        const std::string reference = GeneralHelper::UnquoteText(entry.second);
        if (MediaLibrary::IsPlainName(reference)) {
            group.push_back(reference);
        }
    }
    item.SetGroupReferences(group);
}

} // namespace

bool MediaLibrary::IsPlainName(const std::string& name) {
    if (name.empty() || name == "." || name.find("..") != std::string::npos) {
        return false;
    }
    for (char c : name) {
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
        const std::size_t aStart = std::min(a.find_first_not_of('0'), a.size());
        const std::size_t bStart = std::min(b.find_first_not_of('0'), b.size());
        const std::size_t aDigits = a.size() - aStart;
        const std::size_t bDigits = b.size() - bStart;
        if (aDigits != bDigits) {
            return aDigits < bDigits ? -1 : 1;
        }
        const int compared = a.compare(aStart, aDigits, b, bStart, bDigits);
        return compared < 0 ? -1 : (compared > 0 ? 1 : 0);
    }
    const int compared = a.compare(b);
    return compared < 0 ? -1 : (compared > 0 ? 1 : 0);
}

void MediaLibrary::FindFiles(const std::string& reference, std::string& audioFile,
                             std::string& iniFile) const {
    audioFile.clear();
    iniFile.clear();
    if (m_folder.empty() || !IsPlainName(reference)) {
        return;
    }
    // Most carts are named with the extensions all in lower or all in upper case: a cart with
    // its audio and its settings file named so is found with a few direct looks, since
    // listing a library of thousands of carts for every lookup would put seconds between a
    // play command and the sound.
    for (int32_t rank = 0; rank < 4 && audioFile.empty(); ++rank) {
        for (const std::string& extension :
             {std::string(AudioExtensions[rank]), Upper(AudioExtensions[rank])}) {
            const std::string path = FileHelper::JoinPath(m_folder, reference + "." + extension);
            if (FileHelper::FileExists(path)) {
                audioFile = path;
                break;
            }
        }
    }
    if (!audioFile.empty()) {
        for (const std::string& extension : {std::string("ini"), std::string("INI")}) {
            const std::string path = FileHelper::JoinPath(m_folder, reference + "." + extension);
            if (FileHelper::FileExists(path)) {
                iniFile = path;
                return;
            }
        }
        audioFile.clear();
    }
    // Otherwise the listing: it matches names without regard to case; the reference itself
    // must match exactly, only the extension may be written in any case.
    int32_t bestRank = 4;
    for (const std::string& name : FileHelper::ListFiles(m_folder, reference + ".*")) {
        if (name.size() <= reference.size() + 1 || name.compare(0, reference.size(), reference) != 0 ||
            name[reference.size()] != '.') {
            continue;
        }
        const std::string extension = name.substr(reference.size() + 1);
        const int32_t rank = AudioExtensionRank(extension);
        if (rank >= 0 && rank < bestRank) {
            bestRank = rank;
            audioFile = FileHelper::JoinPath(m_folder, name);
        } else if (Lower(extension) == "ini" && iniFile.empty()) {
            iniFile = FileHelper::JoinPath(m_folder, name);
        }
    }
}

HDItemPtr MediaLibrary::GetItem(const std::string& reference, int32_t mode, int16_t) const {
    std::string audioFile;
    std::string iniFile;
    FindFiles(reference, audioFile, iniFile);
    if (audioFile.empty() && iniFile.empty()) {
        return nullptr;
    }
    auto item = std::make_shared<HDItem>();
    item->SetReference(reference);
    if ((mode & 1) != 0 && !iniFile.empty()) {
        ReadSidecar(iniFile, *item);
    }
    if ((mode & 2) != 0 && !audioFile.empty()) {
        item->SetAudioFile(audioFile);
        item->SetFileLength(AudioFileLength(audioFile));
    }
    item->SetStamp(DateTimeHelper::NowSD());
    return item;
}

MediaItemListPtr MediaLibrary::ExpandItem(const HDItemPtr& item, bool) const {
    if (!item) {
        return nullptr;
    }
    auto list = std::make_shared<MediaItemList>();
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
    return CompareReferences(reference, start) >= 0 && CompareReferences(reference, end) <= 0;
}

std::vector<std::string> MediaLibrary::References() const {
    std::vector<std::string> references;
    if (m_folder.empty()) {
        return references;
    }
    for (const std::string& name : FileHelper::ListFiles(m_folder, "*.*")) {
        const std::string extension = FileHelper::FileExtension(name);
        if (AudioExtensionRank(extension) >= 0 || Lower(extension) == "ini") {
            const std::string reference = FileHelper::StripExtension(name);
            if (IsPlainName(reference)) {
                references.push_back(reference);
            }
        }
    }
    return references;
}

std::string MediaLibrary::FirstReference(int32_t) const {
    const std::vector<std::string> references = References();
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
    const std::string extension = Lower(FileHelper::FileExtension(path));
    if (m_folder.empty() || mediaId <= 0 || AudioExtensionRank(extension) < 0 || AudioFileLength(path) <= 0) {
        return false;
    }
    const std::string reference = GeneralHelper::LongToText(mediaId);
    if (showProgress) {
        ProgressService::Begin("Importing " + FileHelper::FileNameOf(path), 1);
    }
    std::string audio;
    bool imported =
        FileHelper::CreateFolderPath(m_folder) && FileHelper::ReadWholeFile(path, audio) &&
        FileHelper::WriteWholeFile(FileHelper::JoinPath(m_folder, reference + "." + extension), audio);
    if (imported) {
        // The cart's audio in other formats would be found before or beside the new one.
        for (const std::string& name : FileHelper::ListFiles(m_folder, reference + ".*")) {
            const std::string other = FileHelper::FileExtension(name);
            if (FileHelper::StripExtension(name) == reference && AudioExtensionRank(other) >= 0 &&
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

bool MediaLibrary::NotifyItemChanged(int32_t, const std::string& reference, const std::string&,
                                     const std::string&, bool) const {
    return Exists(reference);
}

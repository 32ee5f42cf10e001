// Audio files and transport files brought into a cart of the media library.
#include "auxiliary/MediaImport.h"

#include "auxiliary/AudioTranscoder.h"
#include "auxiliary/MultimediaAPI.h"
#include "foundation/twGeneral.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/IniRegistryHelper.h"
#include "platform/MessageService.h"
#include "platform/TextCodec.h"
#include "playout/MediaLibrary.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace MediaImport {
namespace {

// The change kind the library's handlers are told for a cart whose audio was replaced; the
// external editor tells the same.
constexpr int32_t kCartReplaced = 2;

// Puts the text in the debug log as well as in a message box, so a refused import can still be
// traced after the operator has dismissed the message.
void Warn(const std::string& text) {
    twGeneral::DebugLog(text, 10, 0);
    MessageService::Show(text, MessageService::Buttons::OK, MessageService::Icon::Exclamation);
}

// A private folder for the decoded audio, removed with everything in it when the import ends.
std::unique_ptr<QTemporaryDir> WorkFolder() {
    // QTemporaryDir replaces the six X with characters of its own choosing, so two imports running
    // at once get different folders. The folder is deleted with its owner, so the pointer must
    // live until the last file in it has been read.
    auto folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/import-XXXXXX"));
    if (!folder->isValid()) {
        Warn("There is no room for a temporary file to import into (" +
             TextCodec::FromQString(folder->errorString()) + ")");
        return nullptr;
    }
    return folder;
}

std::string FolderPath(const QTemporaryDir& folder) {
    return TextCodec::FromQString(folder.path());
}

// Decodes and imports; the title tag the file carries in title.
bool DecodeAndImport(MediaLibrary& library, int32_t mediaId, const std::string& path,
                     const std::string& shownName, std::string& title) {
    // The decoded file is named after the media id: 1234 decodes to "1234.wav" in the work folder,
    // whatever the source file was called.
    const std::string id = GeneralHelper::LongToText(mediaId);
    // A media id of 0 or below names no cart and fails without a message, unlike the refusals
    // further down.
    if (mediaId <= 0) {
        return false;
    }
    if (library.Folder().empty()) {
        Warn("'" + shownName + "' cannot be imported into Media ID " + id +
             " because no media library is open");
        return false;
    }
    // Held until this function returns: the library reads the decoded file from this folder, and
    // every return below removes it.
    const std::unique_ptr<QTemporaryDir> work = WorkFolder();
    if (!work) {
        return false;
    }
    const std::string decodedFile = FileHelper::JoinPath(FolderPath(*work), id + ".wav");
    AudioTranscoder::Decoded decoded;
    std::string reason;
    // A file that decodes but is found damaged is told apart from one that cannot be decoded at
    // all only in the wording. Either way the library has not been touched yet.
    if (!AudioTranscoder::DecodeToWav(path, decodedFile, decoded, reason)) {
        Warn("'" + shownName + "' cannot be imported into Media ID " + id + " because " +
             (decoded.Damaged ? "it is damaged: " : "it cannot be decoded: ") + reason);
        return false;
    }
    if (!library.ImportAudioFile(mediaId, decodedFile, false)) {
        Warn("'" + shownName + "' could not be written into Media ID " + id + " of the media library in '" +
             library.Folder() + "'");
        return false;
    }
    // Handed out only once the audio is in the library. After a failure the caller's title stays
    // as it was.
    title = decoded.Title;
    return true;
}

// The title tag becomes the cart's title only where the cart has none: a title the station
// gave the cart outranks whatever the file was tagged with.
void TakeTitle(const MediaLibrary& library, int32_t mediaId, const std::string& title) {
    // Without a title tag there is nothing to offer, and the cart's settings file is not even
    // read.
    if (title.empty()) {
        return;
    }
    const std::string settings =
        FileHelper::JoinPath(library.Folder(), GeneralHelper::LongToText(mediaId) + ".ini");
    // A title made only of blanks counts as none, so the tag may fill it in.
    if (!twGeneral::TrimBlanks(IniRegistryHelper::ReadIniString("Item", "Title", "", settings)).empty()) {
        return;
    }
    // A title that cannot be written is only logged: the audio is already in place, so the import
    // still counts as done.
    if (!IniRegistryHelper::WriteIniString("Item", "Title", title, settings)) {
        twGeneral::DebugLog(
            "The title of Media ID " + GeneralHelper::LongToText(mediaId) + " could not be written", 10, 0);
    }
}

// Those showing the library (a media browser) read the cart again, as after an external edit.
void TellChanged(const MediaLibrary& library, int32_t mediaId) {
    // Comes last in both imports, because a handler reading the cart now must find the new audio,
    // its texts and its title together.
    library.NotifyItemChanged(kCartReplaced, GeneralHelper::LongToText(mediaId), "", "", false);
}

// ---- Transport files ----

struct ZipCloser {
    // Discarding closes the archive without writing anything back, which suits one opened just for
    // reading. The unique_ptr calls this on every way out of the import, refusals included.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipCloser>;

// An entry name that would land outside the folder it is unpacked into, whatever unpacks it.
bool IsUnsafeName(const std::string& name) {
    // The empty name is caught here too, which lets the caller look at a name's last character
    // without checking it again. The colon test catches drive names such as "C:song.wav".
    if (name.empty() || name.front() == '/' || name.front() == '\\' || (name.size() >= 2 && name[1] == ':')) {
        return true;
    }
    std::size_t start = 0;
    // Goes through the name part by part, taking both kinds of slash as separators. For "a/../b"
    // the parts start at 0, 2 and 5, and the second is "..", so the name is refused; "a..b" is a
    // single part and passes. A name ending in a slash leaves start equal to the size, which
    // compare still accepts as an empty part.
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) {
            end = name.size();
        }
        if (name.compare(start, end - start, "..") == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// A zip entry carries its Unix file mode in the upper 16 bits of its external attributes, but only
// when it was stored by a Unix system. Attributes of 0xA1FF0000 give the mode 0xA1FF, which is
// octal 120777, a symbolic link.
bool IsLink(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) {
        return false;
    }
    return system == ZIP_OPSYS_UNIX && S_ISLNK(static_cast<mode_t>(attributes >> 16));
}

// Unpacks one entry into a new file of the private folder, never beyond the bytes still
// allowed (the stored sizes are the archive's word, not a promise).
bool Unpack(zip_t* archive, zip_uint64_t index, const std::string& target, uint64_t& allowed,
            std::string& reason) {
    QFile output(TextCodec::ToQString(target));
    // NewOnly makes the open fail when the target already exists, so an entry can never overwrite
    // a file unpacked before it.
    if (!output.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        reason = TextCodec::FromQString(output.errorString());
        return false;
    }
    zip_file_t* entry = zip_fopen_index(archive, index, 0);
    if (entry == nullptr) {
        reason = zip_strerror(archive);
        return false;
    }
    std::vector<char> buffer(65536);
    bool ok = true;
    while (ok) {
        // zip_fread gives the number of bytes read, 0 at the end of the entry and a negative
        // number on an error; the branches below take these in turn before anything is written.
        const zip_int64_t read = zip_fread(entry, buffer.data(), buffer.size());
        if (read < 0) {
            reason = zip_file_strerror(entry);
            ok = false;
        } else if (read == 0) {
            // Tested before the write, so no byte beyond the allowance reaches the disk and the
            // unsigned subtraction below cannot wrap. With 100000 allowed, a first read of 65536
            // leaves 34464, and a second full read is refused.
            break;
        } else if (static_cast<uint64_t>(read) > allowed) {
            reason = "it unpacks to more than its entries say";
            ok = false;
        } else if (output.write(buffer.data(), read) != read) {
            reason = TextCodec::FromQString(output.errorString());
            ok = false;
        } else {
            allowed -= static_cast<uint64_t>(read);
        }
    }
    // Reached on success and on a failed read or write alike. A file left half written is not
    // removed here; it goes with the work folder.
    zip_fclose(entry);
    output.close();
    return ok;
}

} // namespace

// The order matters: the title is taken over only after the audio was imported, and the library's
// handlers are told last.
bool ImportAudioFile(MediaLibrary& library, int32_t mediaId, const std::string& path) {
    std::string title;
    if (!DecodeAndImport(library, mediaId, path, FileHelper::FileNameOf(path), title)) {
        return false;
    }
    TakeTitle(library, mediaId, title);
    TellChanged(library, mediaId);
    return true;
}

// Works in two passes over the archive: the first looks at every entry and remembers where the
// audio and settings are, the second unpacks just those two. The audio then takes the same way as
// a plain audio file.
bool ImportTransportFile(MediaLibrary& library, int32_t mediaId, const std::string& path,
                         uint64_t sizeLimit) {
    const std::string shownName = FileHelper::FileNameOf(path);
    // Gives back false so that each check can warn and leave in one statement.
    const auto refuse = [&](const std::string& reason) {
        Warn("The transport file '" + shownName + "' cannot be imported into Media ID " +
             GeneralHelper::LongToText(mediaId) + " because " + reason);
        return false;
    };
    if (mediaId <= 0) {
        return false;
    }
    // DecodeAndImport checks this again, but here it is found before the archive is opened and the
    // message names the transport file.
    if (library.Folder().empty()) {
        return refuse("no media library is open");
    }
    int openError = 0;
    ZipArchive archive(zip_open(TextCodec::ToUtf8(path).c_str(), ZIP_RDONLY, &openError));
    if (!archive) {
        // zip_open leaves just an error code when it fails. The text made from it belongs to the
        // error object, so it is copied into a string before zip_error_fini releases it.
        zip_error_t error;
        zip_error_init_with_code(&error, openError);
        const std::string reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        return refuse("it cannot be read as a zip archive: " + reason);
    }
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    // Positions in the archive are optional values because 0 is a valid one: the audio may well be
    // the first entry.
    std::optional<zip_uint64_t> audio;
    std::optional<zip_uint64_t> settings;
    uint64_t total = 0;
    for (zip_int64_t index = 0; index < count; ++index) {
        const auto at = static_cast<zip_uint64_t>(index);
        zip_stat_t stat;
        zip_stat_init(&stat);
        // The name must be marked valid before it is used, as everything below rests on it. The
        // message counts entries from 1, the loop from 0.
        if (zip_stat_index(archive.get(), at, 0, &stat) != 0 || (stat.valid & ZIP_STAT_NAME) == 0) {
            return refuse("its entry " + GeneralHelper::LongToText(index + 1) + " cannot be read");
        }
        const std::string name = stat.name;
        // The name as a message and the trace may show it: any text can stand in an archive.
        const std::string shownEntry = twGeneral::ShowControlBytes(TextCodec::FromUtf8(name));
        if (IsUnsafeName(name)) {
            return refuse("its entry '" + shownEntry + "' names a place outside the archive");
        }
        if (IsLink(archive.get(), at)) {
            return refuse("its entry '" + shownEntry + "' is a link");
        }
        // An entry that states no size is counted as one byte over the limit, so under the default
        // limit it is refused by the next check.
        const uint64_t size = (stat.valid & ZIP_STAT_SIZE) != 0 ? stat.size : sizeLimit + 1;
        // Compares with what is left instead of adding first, since a huge stated size could make
        // the sum wrap round to a small number. With a limit of 100 and a total of 70, an entry of
        // 40 exceeds the remaining 30 and is refused.
        if (size > sizeLimit - std::min(total, sizeLimit)) {
            return refuse("its entries unpack to more than " +
                          GeneralHelper::LongToText(static_cast<int64_t>(sizeLimit)) + " bytes");
        }
        total += size;
        if (name.back() == '/' || name.back() == '\\') {
            continue; // a folder entry holds nothing
        }
        // Entries that are neither audio nor ".ini" are passed over and never unpacked, though
        // their sizes have been counted above.
        if (MultimediaAPI::GetAudioFileType(name) != MultimediaAPI::kOtherFile) {
            if (audio) {
                return refuse("it holds more than one audio file");
            }
            audio = at;
        } else if (twGeneral::LowerCase(FileHelper::FileExtension(name)) == "ini") {
            if (settings) {
                return refuse("it holds more than one settings file");
            }
            settings = at;
        }
    }
    if (!audio) {
        return refuse("it holds no audio file");
    }

    const std::unique_ptr<QTemporaryDir> work = WorkFolder();
    if (!work) {
        return false;
    }
    // The entries are unpacked under names of our own: no name from the archive reaches a path.
    const std::string audioName = zip_get_name(archive.get(), *audio, 0);
    // Only the extension is taken over, and the first pass has already matched it with a known
    // audio type: "Song.MP3" is unpacked as "audio.mp3". It has to stay, as the file's type is
    // told by it.
    const std::string audioFile = FileHelper::JoinPath(
        FolderPath(*work), "audio." + twGeneral::LowerCase(FileHelper::FileExtension(audioName)));
    const std::string settingsFile = FileHelper::JoinPath(FolderPath(*work), "cart.ini");
    // One allowance serves both entries: Unpack lowers it as it writes, so the settings file gets
    // what the audio has left over.
    uint64_t allowed = sizeLimit;
    std::string reason;
    if (!Unpack(archive.get(), *audio, audioFile, allowed, reason) ||
        (settings && !Unpack(archive.get(), *settings, settingsFile, allowed, reason))) {
        return refuse("it cannot be unpacked: " + reason);
    }
    std::string title;
    if (!DecodeAndImport(library, mediaId, audioFile,
                         shownName + ": " + twGeneral::ShowControlBytes(TextCodec::FromUtf8(audioName)),
                         title)) {
        return false;
    }
    // The settings follow only after the audio has been imported, so a refused audio file leaves
    // the cart's own texts alone. If they cannot be written, a warning is shown and the import
    // goes on.
    if (settings) {
        std::string text;
        const std::string target =
            FileHelper::JoinPath(library.Folder(), GeneralHelper::LongToText(mediaId) + ".ini");
        if (!FileHelper::ReadWholeFile(settingsFile, text) ||
            !FileHelper::WriteWholeFile(target, text, &reason)) {
            Warn("The texts of Media ID " + GeneralHelper::LongToText(mediaId) + " from '" + shownName +
                 "' could not be written: " + reason);
        }
    }
    // Must come after the carried settings are in place: a title in them then wins over the audio
    // file's tag, which would otherwise be written to the old settings and lost.
    TakeTitle(library, mediaId, title);
    TellChanged(library, mediaId);
    return true;
}

} // namespace MediaImport

/*
 * Gathers registry keys and files into a zip in a private temporary folder, from which it can be
 * uploaded or saved elsewhere. Begin empties the lists, AddRegistryKey and AddFile fill them, and
 * Create builds the archive and leaves its path in m_zipPath for Save; Upload is given its file by
 * name. The folder lasts until Finish, a failed Create or the next one that gets as far as making
 * its own, so the zip must be used before then. Outcomes come back as codes, while progress and
 * errors go to m_events, which may be null.
 */
#include "auxiliary/SupportFileGenerator.h"

#include "auxiliary/cWinINET.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/Tools45_Common.h"
#include "foundation/cSettings.h"
#include "foundation/twGeneral.h"
#include "platform/DateTimeHelper.h"
#include "platform/FileHelper.h"
#include "platform/TextCodec.h"

#include <QDate>
#include <QFile>
#include <QSaveFile>

#include <zip.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <deque>

namespace {

using IniRegistryHelper::Hive;

constexpr const char* kSection = "Support";

void Trace(const std::string& text) {
    twGeneral::DebugLog(text, 10, 0);
}

std::string HiveName(Hive hive) {
    return hive == Hive::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

// Looks for the words anywhere in the name, so "UploadPasswordFile" matches and so does
// "KeyboardLayout": a value too many is withheld rather than one too few.
bool IsSecretName(const std::string& name) {
    const std::string lower = twGeneral::LowerCase(name);
    for (const char* word : {"password", "secret", "key", "token"}) {
        if (lower.find(word) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Writes a key's values as one block, then goes down into its subkeys, each with a heading of its
// full path. A withheld value still shows its name. All levels append to the same text.
void ExportKey(Hive hive, const std::string& key, const std::string& lineBreak, std::string& text) {
    text += "[" + HiveName(hive) + "\\" + key + "]" + lineBreak;
    for (const std::string& name : IniRegistryHelper::RegistryValueNames(hive, key)) {
        const std::string value =
            IsSecretName(name) ? "(removed)" : IniRegistryHelper::ReadRegistryString(hive, key, name, "");
        // The value without a name is a key's default one, written "@" as in exported registry
        // files.
        text += (name.empty() ? std::string("@") : name) + "=" + value + lineBreak;
    }
    text += lineBreak;
    for (const std::string& child : IniRegistryHelper::RegistrySubKeys(hive, key)) {
        ExportKey(hive, key + "\\" + child, lineBreak, text);
    }
}

// The character after the common part must be a slash, so "/data/logs2/a" is not inside
// "/data/logs". The length test comes first, keeps that index in range and means a folder is not
// inside itself.
bool IsInside(const std::string& path, const std::string& folder) {
    if (folder.empty()) {
        return false;
    }
    const std::string base = FileHelper::NormalisePath(folder);
    const std::string full = FileHelper::NormalisePath(path);
    return full.size() > base.size() + 1 && full.compare(0, base.size(), base) == 0 &&
           full[base.size()] == '/';
}

// The station's name as a safe part of a remote file name.
std::string NamePart(const std::string& text) {
    std::string result;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Works byte by byte: "Studio 1/A" becomes "Studio_1_A". The limit of 128 shuts out
        // letters that a locale might add, and the unsigned type is needed because std::isalnum
        // must not get a negative value.
        result += (std::isalnum(byte) != 0 && byte < 128) || c == '-' ? c : '_';
    }
    return result;
}

// Day counts from 30 December 1899 and Seconds from midnight; 3725 seconds give "010205". The
// remainders hold each part to two digits.
std::string StampNow() {
    const SDate now = DateTimeHelper::NowSD();
    const QDate date = QDate(1899, 12, 30).addDays(now.Day);
    const int32_t seconds = static_cast<int32_t>(std::max(0.0f, now.Seconds));
    char time[16];
    std::snprintf(time, sizeof(time), "%02d%02d%02d", seconds / 3600 % 100, seconds / 60 % 60, seconds % 60);
    return date.toString(QStringLiteral("yyyyMMdd")).toStdString() + "-" + time;
}

} // namespace

SupportFileGenerator::SupportFileGenerator() = default;
SupportFileGenerator::~SupportFileGenerator() = default;

// A detail that was not stored comes back empty, which Create treats as not yet given.
SupportFileGenerator::PersonalDetails SupportFileGenerator::StoredDetails() {
    PersonalDetails details;
    details.Name = IniRegistryHelper::ReadRegistryString(Hive::CurrentUser, kDetailsKey, "Name", "");
    details.EMail = IniRegistryHelper::ReadRegistryString(Hive::CurrentUser, kDetailsKey, "EMail", "");
    return details;
}

SupportFileGenerator::UploadSettings SupportFileGenerator::ReadUploadSettings() {
    // Without a settings object, or with no file named in it, Settings.ini in the tool's data
    // folder is used. Missing entries read as empty, and an empty address means that uploading is
    // not set up.
    std::string file = Settings != nullptr ? Settings->IniFileGeneral : "";
    if (file.empty()) {
        file = FileHelper::JoinPath(ToolDataFolder, "Settings.ini");
    }
    UploadSettings settings;
    settings.Address = IniRegistryHelper::ReadIniString(kSection, "UploadAddress", "", file);
    settings.User = IniRegistryHelper::ReadIniString(kSection, "UploadUser", "", file);
    settings.PasswordFile = IniRegistryHelper::ReadIniString(kSection, "UploadPasswordFile", "", file);
    settings.CertificateAuthorityFile = IniRegistryHelper::ReadIniString(kSection, "CAFile", "", file);
    return settings;
}

std::string SupportFileGenerator::ExportRegistryKey(Hive hive, const std::string& key,
                                                    const std::string& lineBreak) {
    std::string text;
    ExportKey(hive, key, lineBreak, text);
    return text;
}

// Also gives up an earlier zip. The lists of keys and files are left alone; Begin empties those.
void SupportFileGenerator::Initialise() {
    Finish();
    m_tag.clear();
    m_title.clear();
    m_reason.clear();
}

void SupportFileGenerator::Begin() {
    m_keys.clear();
    m_files.clear();
}

void SupportFileGenerator::AddRegistryKey(Hive Hive, const std::string& Key) {
    m_keys.emplace_back(Hive, Key);
}

void SupportFileGenerator::AddFile(const std::string& FileName) {
    // The playout system's logs folder may be the application log folder too.
    if (std::find(m_files.begin(), m_files.end(), FileName) == m_files.end()) {
        m_files.push_back(FileName);
    }
}

// Picks the folder within the archive from where the file lies. Each call claims the name it
// returns, so call it once for each file that goes in.
std::string SupportFileGenerator::EntryName(const std::string& file) {
    const std::string name = FileHelper::FileNameOf(file);
    std::string entry;
    const std::string playoutRoot = FileHelper::JoinPath(FileHelper::SpecialFolder(35), "Tarnwell/Playout");
    if (IsInside(file, Tools45_Common::AppLogFolder())) {
        entry = "logs/" + name;
    } else if (IsInside(file, playoutRoot)) {
        // Keeps the path below the root, so files of one name in different subfolders stay apart;
        // the 1 skips the slash.
        entry = "playout/" +
                FileHelper::NormalisePath(file).substr(FileHelper::NormalisePath(playoutRoot).size() + 1);
    } else {
        // Every split names its files alike, so each keeps the name of its folder.
        entry = "splits/" + FileHelper::FileNameOf(FileHelper::FolderOf(file, 0)) + "/" + name;
    }
    std::string unique = entry;
    // A second "logs/a.log" becomes "logs/a.log.2" and a third "logs/a.log.3".
    for (int32_t n = 2; std::find(m_entryNames.begin(), m_entryNames.end(), unique) != m_entryNames.end();
         ++n) {
        unique = entry + "." + std::to_string(n);
    }
    m_entryNames.push_back(unique);
    return unique;
}

// The common way out of a failed Create. Clearing the path leaves Save nothing to copy, and
// dropping the folder deletes the copies and any partial zip. An open archive must be discarded
// before this is called.
int32_t SupportFileGenerator::Fail(const std::string& description) {
    Trace("SupportFileGenerator: " + description);
    if (m_events != nullptr) {
        m_events->CreateError(0, description);
    }
    m_zipPath.clear();
    m_folder.reset();
    return CreateFailed;
}

int32_t SupportFileGenerator::Create(bool) {
    const PersonalDetails details = StoredDetails();
    // Name and e-mail are required only where an upload address is set. This returns before
    // anything is announced or replaced, so an earlier zip is still there.
    if (!ReadUploadSettings().Address.empty() && (details.Name.empty() || details.EMail.empty())) {
        return CreateNeedsPersonalDetails;
    }
    if (m_events != nullptr) {
        m_events->CreateStarted();
    }
    // Replacing the folder object deletes the previous folder together with its zip.
    m_folder = std::make_unique<QTemporaryDir>();
    if (!m_folder->isValid()) {
        return Fail("no temporary folder could be made: " + m_folder->errorString().toStdString());
    }
    m_zipPath = TextCodec::FromUtf8(m_folder->path().toStdString()) + "/SupportFile-" + StampNow() + ".zip";
    m_entryNames.clear();

    int error = 0;
    zip_t* archive = zip_open(TextCodec::ToUtf8(m_zipPath).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        zip_error_t reason;
        // With no archive to ask, the bare error code has to be turned into text through an error
        // object of its own.
        zip_error_init_with_code(&reason, error);
        const std::string text = zip_error_strerror(&reason);
        zip_error_fini(&reason);
        return Fail("the zip file could not be made: " + text);
    }
    // The texts are small and held until the archive is closed, when libzip reads them. The
    // files are not held at all: each is copied into the private folder as it is taken (a log
    // written meanwhile cannot change what was taken) and libzip reads the copy while it
    // writes the archive, so however many days a make covers, memory holds one block.
    std::deque<std::string> texts;
    // Once added, a source belongs to the archive; if adding fails it is still ours and must be
    // freed here.
    const auto addSource = [&](const std::string& name, zip_source_t* source) {
        if (source == nullptr) {
            return false;
        }
        if (zip_file_add(archive, TextCodec::ToUtf8(name).c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            return false;
        }
        return true;
    };
    const auto addText = [&](const std::string& name, std::string bytes) {
        // A deque does not move its elements when it grows at the end, so the pointers already
        // given to libzip stay valid. The final 0 tells libzip not to free the bytes.
        texts.push_back(std::move(bytes));
        return addSource(name, zip_source_buffer(archive, texts.back().data(), texts.back().size(), 0));
    };

    std::string text = "Tag: " + m_tag + m_lineBreak + "Title: " + m_title + m_lineBreak;
    if (!details.Name.empty() || !details.EMail.empty()) {
        text += "Name: " + details.Name + m_lineBreak + "E-mail: " + details.EMail + m_lineBreak;
    }
    std::string reason = m_reason;
    std::string normalised;
    // Brings the line ends into one form: a lone line feed becomes m_lineBreak, a CR LF pair is
    // copied as it is and a lone carriage return is dropped.
    for (size_t i = 0; i < reason.size(); ++i) {
        if (reason[i] == '\n' && (i == 0 || reason[i - 1] != '\r')) {
            normalised += m_lineBreak;
        } else if (reason[i] != '\r' || (i + 1 < reason.size() && reason[i + 1] == '\n')) {
            normalised += reason[i];
        }
    }
    text += "Reason:" + m_lineBreak + normalised + m_lineBreak;
    std::string registry;
    for (const auto& [hive, key] : m_keys) {
        registry += ExportRegistryKey(hive, key, m_lineBreak);
    }

    // Taking the files is the first half of the progress, writing the archive the second.
    const size_t total = 2 + m_files.size();
    // The total counts the two texts and every file. With three files it is 5, so each step adds
    // 10 percent and the last one reaches 50.
    size_t done = 0;
    bool cancel = false;
    const auto report = [&](double percent) {
        if (m_events != nullptr) {
            // The listener may set cancel, and the false result then ends the chain of steps.
            m_events->CreateProgress(static_cast<float>(percent), cancel);
        }
        return !cancel;
    };
    const auto progress = [&] {
        ++done;
        return report(50.0 * static_cast<double>(done) / static_cast<double>(total));
    };
    // The chain stops at the first failure or cancellation, and the loop over the files then does
    // not start.
    bool ok = addText("support.txt", text) && progress() && addText("registry.ini", registry) && progress();
    const std::string folder = TextCodec::FromUtf8(m_folder->path().toStdString());
    for (size_t i = 0; ok && i < m_files.size(); ++i) {
        // Numbered by position, so files with the same name do not collide in the folder.
        const std::string copy = folder + "/taken-" + std::to_string(i);
        if (QFile::copy(TextCodec::ToQString(m_files[i]), TextCodec::ToQString(copy))) {
            ok = addSource(EntryName(m_files[i]), zip_source_file(archive, TextCodec::ToUtf8(copy).c_str(), 0,
                                                                  -1)); // -1: to its end
        } else {
            Trace("SupportFileGenerator: not read, left out: " + m_files[i]);
        }
        // A file that could not be copied is left out without failing the whole, and still counts
        // as a step.
        ok = ok && progress();
    }
    if (!ok) {
        // The message must be fetched before zip_discard, which frees the archive that holds it.
        const std::string why = cancel ? "it was stopped by the user" : zip_strerror(archive);
        zip_discard(archive);
        return Fail(why);
    }
    // The archive is written as it closes: its progress goes on reaching the window, whose
    // Stop ends the write.
    using Report = decltype(report);
    // libzip takes plain function pointers, so the lambdas below capture nothing and reach the
    // progress function and the flag through this struct. It lives on the stack until zip_close
    // has returned.
    struct Closing {
        const Report* Progress;
        bool* Cancelled;
    } closing{&report, &cancel};
    // Called at steps of about one percent. The part runs from 0 to 1, so half the archive written
    // shows as 75 percent.
    zip_register_progress_callback_with_state(
        archive, 0.01,
        [](zip_t*, double part, void* state) {
            const auto& c = *static_cast<Closing*>(state);
            (*c.Progress)(50.0 + 50.0 * part);
        },
        nullptr, &closing);
    // A result other than zero stops the write. The flag is the one the progress report passes to
    // the listener.
    zip_register_cancel_callback_with_state(
        archive, [](zip_t*, void* state) { return *static_cast<Closing*>(state)->Cancelled ? 1 : 0; },
        nullptr, &closing);
    // A failed close leaves the archive open, so it still has to be discarded after its message is
    // read.
    if (zip_close(archive) != 0) {
        const std::string why =
            cancel ? std::string("it was stopped by the user")
                   : "the zip file could not be written: " + std::string(zip_strerror(archive));
        zip_discard(archive);
        return Fail(why);
    }
    if (m_events != nullptr) {
        m_events->CreateFinished();
    }
    return CreateMade;
}

bool SupportFileGenerator::EditPersonalDetails(bool, uint32_t BackColour) {
    PersonalDetails details = StoredDetails();
    // A false answer, or no dialog at all, leaves the stored details as they were.
    if (!EditDetails || !EditDetails(details, BackColour)) {
        return false;
    }
    return IniRegistryHelper::WriteRegistryString(Hive::CurrentUser, kDetailsKey, "Name", details.Name) &&
           IniRegistryHelper::WriteRegistryString(Hive::CurrentUser, kDetailsKey, "EMail", details.EMail);
}

int32_t SupportFileGenerator::Upload(const std::string& FileName, const std::string& StationName) {
    const UploadSettings settings = ReadUploadSettings();
    if (settings.Address.empty()) {
        Trace("SupportFileGenerator: no [Support] UploadAddress, so nowhere to send the file");
        return 6;
    }
    std::string password;
    if (!settings.PasswordFile.empty()) {
        // The password is a credential: a file that others may read is not trusted with it.
        struct stat status {};
        // The tests run in order: the file exists, its permission bits are exactly 0600, and it
        // can be read. Even 0400 is refused.
        if (::stat(TextCodec::ToUtf8(FileHelper::NormalisePath(settings.PasswordFile)).c_str(), &status) !=
                0 ||
            (status.st_mode & 0777) != 0600 || !FileHelper::ReadWholeFile(settings.PasswordFile, password)) {
            Trace("SupportFileGenerator: the upload password file must exist with mode 0600: " +
                  settings.PasswordFile);
            return 6;
        }
        // Only the first line counts, so a line end left by an editor does not become part of the
        // password. Without one the whole text is kept.
        password = password.substr(0, password.find_first_of("\r\n"));
    }
    const double length = FileHelper::FileLength(FileName);
    // Without a listener there is nobody to ask, and the upload goes ahead. A refusal returns
    // before UploadStarted is announced.
    if (length > static_cast<double>(kLargeFileBytes) && m_events != nullptr) {
        bool cancel = false;
        m_events->UploadWarning(WarningLargeFile, cancel);
        if (cancel) {
            return cWinINET::UserCancelled;
        }
    }
    if (m_events != nullptr) {
        m_events->UploadStarted();
    }
    cWinINET transfer;
    transfer.CertificateAuthorityFile = settings.CertificateAuthorityFile;
    transfer.UploadProgress = [this](int16_t percent, bool& cancel) {
        if (m_events != nullptr) {
            m_events->UploadProgress(static_cast<float>(percent), cancel);
        }
    };
    std::string destination = settings.Address;
    // Strips trailing slashes so that exactly one stands before the file name.
    while (!destination.empty() && destination.back() == '/') {
        destination.pop_back();
    }
    const std::string station = StationName.empty() ? std::string() : NamePart(StationName) + "-";
    destination += "/" + station + FileHelper::FileNameOf(FileName);
    const int32_t result = transfer.UploadFile(FileName, destination, settings.User, password, true);
    if (m_events != nullptr) {
        if (result == cWinINET::UploadSuccessful) {
            m_events->UploadFinished();
        } else if (result != cWinINET::UserCancelled && result != cWinINET::NoInternetConnection) {
            m_events->UploadError(result, cWinINET::GetUploadResultDescription(result));
        }
    }
    return result;
}

// Does nothing without a finished zip or a way to ask for a name; an empty answer counts as a
// cancelled dialog.
void SupportFileGenerator::Save() {
    if (m_zipPath.empty() || !AskSaveFileName) {
        return;
    }
    const std::string path = AskSaveFileName(FileHelper::FileNameOf(m_zipPath));
    if (path.empty()) {
        return;
    }
    std::string bytes;
    std::string error;
    if (!FileHelper::ReadWholeFile(m_zipPath, bytes, &error)) {
        if (m_events != nullptr) {
            m_events->SaveError(path, error);
        }
        return;
    }
    // The chosen file is replaced whole or not at all.
    QSaveFile file(QString::fromStdString(TextCodec::ToUtf8(FileHelper::NormalisePath(path))));
    // The bytes go to a temporary file that commit puts in place of the chosen one. If opening, a
    // full write or the commit fails, the old file stays.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()) ||
        !file.commit()) {
        if (m_events != nullptr) {
            m_events->SaveError(path, TextCodec::FromQString(file.errorString()));
        }
        return;
    }
    if (m_events != nullptr) {
        m_events->SaveFinished(path);
    }
}

// Dropping the folder object deletes the folder and the zip in it. The path goes too, so a later
// Save does nothing, and calling this again is harmless.
void SupportFileGenerator::Finish() {
    m_zipPath.clear();
    m_folder.reset();
}

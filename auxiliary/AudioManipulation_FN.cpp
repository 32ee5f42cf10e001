// Importing audio into a media id of the media library, and who may edit a media id.
#include "auxiliary/AudioManipulation_FN.h"

#include "audio/Players.h"
#include "auxiliary/CommonDialog.h"
#include "auxiliary/MediaImport.h"
#include "auxiliary/MultimediaAPI.h"
#include "auxiliary/WaitCursor.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/twGeneral.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/IniRegistryHelper.h"
#include "platform/MessageService.h"
#include "playout/Directory.h"
#include "playout/MediaLibrary.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace AudioManipulation_FN {
namespace {

// The start line and the exit lines are both built on this text, so searching a log for it finds
// an import together with the reason it stopped.
constexpr const char* kImportTrace = "AudioManipulation_FN:ImportFileToMediaId";

// ImportFileToMediaId calls this before each of its early returns. An import that gets as far as
// the media library does not pass here: the audio branch logs its result instead, and the zip
// branch just returns the library's answer.
void TraceExit(const std::string& why) {
    twGeneral::DebugLog(std::string("Exit ") + kImportTrace + " - " + why, 10, 2);
}

// The logged-on user of the program's users directory, or null.
DirectoryUserPtr CurrentUser() {
    // The directory may be absent or present but closed; both give null, so callers need a single
    // test before they use the user's settings.
    if (!UserDirectory || !UserDirectory->IsOpen()) {
        return nullptr;
    }
    return UserDirectory->CurrentUser();
}

// Player numbers run from 1 up to and including Count(), and a number that yields no player is
// passed over. Only the Playing status counts; one such player is enough to end the search.
bool AudioRunning(const Players& engine) {
    for (int32_t number = 1; number <= engine.Count(); ++number) {
        const PlayerPtr player = engine.Item(number);
        if (player && player->Status() == PlayerStatus::Playing) {
            return true;
        }
    }
    return false;
}

// The extension is lower-cased first, so "SONG.MP3" matches "mp3". "zip" belongs in the list
// because transport files go through this same check before ImportFileToMediaId tells them apart.
// A name that matches none of these is left to the MPEG-4 test.
bool IsAcceptedType(const std::string& path) {
    const std::string extension = twGeneral::LowerCase(FileHelper::FileExtension(path));
    for (const char* accepted : {"mp2", "mp3", "ogg", "wma", "wav", "zip"}) {
        if (extension == accepted) {
            return true;
        }
    }
    return MultimediaAPI::IsMP4FamilyFile(path);
}

// Asks for the file; "" when the user cancelled.
std::string ChooseFile(int32_t mediaId) {
    // The registry value is read first and then handed to the user's settings as the fallback, so
    // a user with no folder of their own starts from the one last stored on this Windows account.
    std::string folder = IniRegistryHelper::ReadRegistryString(IniRegistryHelper::Hive::CurrentUser,
                                                               kImportFolderKey, kImportFolderValue, "");
    if (const DirectoryUserPtr user = CurrentUser()) {
        folder = user->Settings().GetValue(kImportFolderValue, folder);
    }
    // The dialog is an object shared with other callers, so the filter, title, flags and file name
    // are set again at every use; clearing FileName keeps an earlier choice from being offered.
    CommonDialog& dialog = Selector();
    if (!folder.empty()) {
        dialog.InitialDir = folder;
    }
    dialog.Filter = ImportFilter();
    dialog.FilterIndex = 1;
    dialog.FileName.clear();
    dialog.DialogTitle =
        "Select the file to import into Media ID " + GeneralHelper::LongToText(mediaId) + ":";
    dialog.Flags = CommonDialog::kFileMustExist | CommonDialog::kHideReadOnly;
    dialog.DefaultExt = "WAV";
    dialog.CancelError = true;
    // A cancel and a name that is blank after trimming both come out as "", which the caller
    // treats as a cancel.
    if (!dialog.ShowOpen()) {
        return {};
    }
    return twGeneral::TrimBlanks(dialog.FileName);
}

// Writes both places that ChooseFile reads. The registry copy is written even when nobody is
// logged on, so the next dialog still has a folder to open in.
void RememberFolder(const std::string& file) {
    const std::string folder = FileHelper::FolderOf(file, 0);
    IniRegistryHelper::WriteRegistryString(IniRegistryHelper::Hive::CurrentUser, kImportFolderKey,
                                           kImportFolderValue, folder);
    if (const DirectoryUserPtr user = CurrentUser()) {
        user->Settings().SetValue(kImportFolderValue, folder, "");
    }
}

} // namespace

// The four checks form a chain: number to text, text to the program's directory, directory to its
// current user, user to the media rights. Each step handles the one thing it looks up being
// absent, and only the last can show the warning.
bool CanEditMediaId(int32_t mediaId, bool showWarning) {
    return CanEditMediaIdText(GeneralHelper::LongToText(mediaId), showWarning);
}

bool CanEditMediaIdText(const std::string& mediaId, bool showWarning) {
    if (!UserDirectory || !UserDirectory->IsOpen()) {
        return false;
    }
    return CanEditMediaIdForDirectory(UserDirectory.get(), mediaId, showWarning);
}

bool CanEditMediaIdForDirectory(const Directory* directory, const std::string& mediaId, bool showWarning) {
    if (mediaId.empty() || directory == nullptr) {
        return false;
    }
    return CanEditMediaIdForUser(directory->CurrentUser(), mediaId, showWarning);
}

// The text is read as far as it forms a number, so "12.6" is tested as media id 13 and text
// without a leading number as 0.
bool CanEditMediaIdForUser(const DirectoryUserPtr& user, const std::string& mediaId, bool showWarning) {
    if (mediaId.empty() || !user) {
        return false;
    }
    const double value = std::strtod(twGeneral::TrimBlanks(mediaId).c_str(), nullptr);
    // The range is tested on the double before the conversion, because converting a value outside
    // int32_t, an infinity or a NaN has no dependable result. Such an id counts as not allowed and
    // gets the same warning.
    const bool inRange = std::isfinite(value) && value >= std::numeric_limits<int32_t>::min() &&
                         value <= std::numeric_limits<int32_t>::max();
    const bool allowed = inRange && user->MediaRights().CanEdit(static_cast<int32_t>(std::lround(value)));
    if (!allowed && showWarning) {
        MessageService::Show("You are not allowed to edit Media ID " + mediaId, MessageService::Buttons::OK,
                             MessageService::Icon::Exclamation);
    }
    return allowed;
}

// Labels and patterns alternate between the bars, so an entry has to be added or removed as a
// pair. The first pair is the one ChooseFile selects with FilterIndex 1.
std::string ImportFilter() {
    return "All Audio Files (*.ogg;*.mp2;*.mp3;*.wav;*.3g*;*.aac;*.adts;*.m4a;*.mp4)|"
           "*.ogg;*.mp2;*.mp3;*.wav;*.3g*;*.aac;*.adts;*.m4a;*.mp4|"
           "Transport Files (*.zip)|*.zip|"
           "Importable Files (*.3g*;*.aac;*.adts;*.m4a;*.mp4)|*.3g*;*.aac;*.adts;*.m4a;*.mp4|"
           "AAC Files (*.aac;*.adts)|*.aac;*.adts|"
           "Ogg/Vorbis Files (*.ogg)|*.ogg|"
           "MPEG 2 Files (*.mp2)|*.mp2|"
           "mp3 Files (*.mp3)|*.mp3|"
           "mp4 Files (*.m4a;*.mp4)|*.m4a;*.mp4|"
           "Microsoft WAV Files (*.wav)|*.wav|"
           "All files (*.*)|*.*";
}

// The checks run from cheap to costly, and nothing is handed to the media library until all of
// them have passed.
bool ImportFileToMediaId(int32_t mediaId, const std::string& filename, const Players* audioEngine) {
    const std::string id = GeneralHelper::LongToText(mediaId);
    twGeneral::DebugLog(std::string("Start ") + kImportTrace + " mediaId=" + id + ", filename=" + filename,
                        10, 1);
    // A selection without a number reaches here as 0: importing into it would make a cart
    // nobody can play.
    if (mediaId <= 0) {
        MessageService::Show("You cannot import into Media ID " + id +
                                 ": a Media ID must be a number above 0",
                             MessageService::Buttons::OK, MessageService::Icon::Exclamation);
        TraceExit("Invalid Media ID");
        return false;
    }

    // Noted before the name is filled in, since only a folder the user picked in the dialog is to
    // be remembered, not that of a file the caller named.
    const bool fromDialog = filename.empty();
    std::string file = filename;
    if (fromDialog) {
        file = ChooseFile(mediaId);
        if (file.empty()) {
            TraceExit("User cancelled file dialog");
            return false;
        }
    }

    // This applies to dialog choices too: the "All files" entry lets the user pick any type.
    if (!IsAcceptedType(file)) {
        MessageService::Show(
            "You cannot import '" + FileHelper::FileTitleOf(file) +
                "' because it is not a supported audio format!\n\n"
                "Please open it in your Audio Editor and change the Export format to WAV, OGG, "
                "MP3, MP2 or WMA",
            MessageService::Buttons::OK, MessageService::Icon::Exclamation);
        TraceExit("Cannot import, invalid format");
        return false;
    }
    if (FileHelper::FileLength(file) <= 0) {
        TraceExit("File not found/no length");
        return false;
    }
    // Remembered before the question below, so a No there still opens the next dialog here.
    if (fromDialog) {
        RememberFolder(file);
    }

    // Without an engine the question is skipped altogether. The file type is tested first, so the
    // players are looked through only for a file that is not WAV.
    if (MultimediaAPI::GetAudioFileType(file) != MultimediaAPI::kWavFile && audioEngine != nullptr &&
        AudioRunning(*audioEngine)) {
        const int32_t answer = MessageService::Show(
            "You should avoid importing compressed files while you are playing audio as it can cause pausing "
            "and stuttering on some computers\n\nAre you sure you want to continue?",
            MessageService::Buttons::YesNo, MessageService::Icon::Question, "", MessageService::No);
        // Anything but an explicit Yes stops the import.
        if (answer != MessageService::Yes) {
            TraceExit("User exit as currentl running log");
            return false;
        }
    }

    // Created after the last question asked here, and alive until the function returns, so it
    // spans whichever import runs below.
    WaitCursor waiting;
    // A transport file takes its own route into the library. On both routes a missing
    // MediaDatabase makes the result false instead of being dereferenced.
    if (twGeneral::LowerCase(FileHelper::FileExtension(file)) == "zip") {
        return MediaDatabase && MediaImport::ImportTransportFile(*MediaDatabase, mediaId, file);
    }
    const bool imported = MediaDatabase && MediaImport::ImportAudioFile(*MediaDatabase, mediaId, file);
    twGeneral::DebugLog(std::string("Import Result:") + (imported ? "True" : "False"), 10, 0);
    return imported;
}

} // namespace AudioManipulation_FN

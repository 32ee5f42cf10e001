// The external audio editor: a media id's audio handed to the station's audio editor program.
#include "auxiliary/LV5HelperFN.h"

#include "auxiliary/AudioManipulation_FN.h"
#include "auxiliary/EditorLinkHelper.h"
#include "auxiliary/WaitCursor.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/twGeneral.h"
#include "platform/AppInfo.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/IniRegistryHelper.h"
#include "platform/MessageService.h"
#include "platform/ProcessHelper.h"
#include "playout/Directory.h"
#include "playout/MediaLibrary.h"
#include "playout/Playout.h"

#include <algorithm>
#include <vector>

namespace LV5HelperFN {

int32_t StationId = 0;

namespace {

// Each switch and its value as one argument: the editor parses its own command line, and a
// value with blanks or a "/" in it (a profile or database name) stays that one value.
std::string Switch(const std::string& name, const std::string& value) {
    return GeneralHelper::AddKeyValue("", name, value, "=", false, " ");
}

bool UserLoggedOn() {
    return UserDirectory != nullptr && UserDirectory->IsOpen() && UserDirectory->CurrentUser() != nullptr;
}

} // namespace

std::string NoEditorText(const std::string& program) {
    return std::string("No external audio editor is set up: VeluraEdit could not be found in '") + program +
           "'.\n\nSet " + kEditorLocationValue + " in section [" + kEditorKey + "] of " +
           IniRegistryHelper::HiveFilePath(IniRegistryHelper::Hive::LocalMachine) +
           " to the folder that holds " + kEditorProgram + ".";
}

std::string EditorProgramPath() {
    const std::string defaultFolder =
        FileHelper::JoinPath(FileHelper::ParentFolderOf(AppInfo::ProgramFolder()), "Tools/VeluraEdit5");
    std::string folder = IniRegistryHelper::ReadRegistryString(
        IniRegistryHelper::Hive::LocalMachine, kEditorKey, kEditorLocationValue, defaultFolder);
    // The setting may be written the Windows way.
    std::replace(folder.begin(), folder.end(), '\\', '/');
    return FileHelper::JoinPath(folder, kEditorProgram);
}

bool EditAudioExternally(int32_t mediaId) {
    twGeneral::DebugLog("Start EditAudioExternally", 10, 1);
    const std::string id = GeneralHelper::LongToText(mediaId);
    if (mediaId <= 0) {
        MessageService::Show("You cannot edit Media ID " + id + ": a Media ID must be a number above 0",
                             MessageService::Buttons::OK, MessageService::Icon::Exclamation);
        twGeneral::DebugLog("Exit EditAudioExternally - Invalid Media ID", 10, 2);
        return false;
    }
    // The editor is looked for before the user's rights: without it no user can edit, and
    // the station engineer is told what to set whoever asks.
    const std::string program = EditorProgramPath();
    if (!FileHelper::FileExists(program)) {
        MessageService::Show(NoEditorText(program), MessageService::Buttons::OK,
                             MessageService::Icon::Exclamation);
        return false;
    }
    if (!UserLoggedOn()) {
        MessageService::Show("You cannot edit Media ID " + id +
                                 ": no user is logged on, and the audio editor opens only for a "
                                 "logged-on user with the right to edit that Media ID",
                             MessageService::Buttons::OK, MessageService::Icon::Exclamation);
        twGeneral::DebugLog("Exit EditAudioExternally - Can't edit HD Item", 10, 2);
        return false;
    }
    if (!AudioManipulation_FN::CanEditMediaId(mediaId, true)) {
        twGeneral::DebugLog("Exit EditAudioExternally - Can't edit HD Item", 10, 2);
        return false;
    }

    const std::string database =
        PlayoutSystem ? PlayoutSystem->DataFolder(Playout::DatabaseNameKind) : std::string();
    const std::vector<std::string> arguments = {
        Switch("/profile", ProfileName),
        Switch("/database", database),
        Switch("/StationId", GeneralHelper::LongToText(StationId)),
        Switch("/mediaId", id),
        Switch("/validation", EditorLinkHelper::ValidationValue()),
    };

    bool edited = false;
    {
        WaitCursor waiting;
        twGeneral::ProcessInformation process;
        int32_t exitCode = 0;
        // The wait runs pending events every 100 ms, so the windows stay live and a second edit
        // may start inside this one; nothing this call needs afterwards lives in a window.
        const bool started =
            twGeneral::RunProcess(program, arguments, 0, -1, 10, true, process, 100, exitCode);
        if (started && exitCode == 0) {
            edited = true;
        } else if (started && exitCode == ProcessHelper::SignalledExitCode) {
            // Ended by a signal: whatever it wrote is not a finished edit, but the library reads
            // the item again in case the audio changed.
            twGeneral::DebugLog("EditAudioExternally - the editor ended abnormally", 10, 0);
            if (MediaDatabase) {
                MediaDatabase->NotifyItemChanged(2, id, "", "", false);
            }
        }
    }
    if (edited && MediaDatabase) {
        MediaDatabase->NotifyItemChanged(2, id, "", "", false);
    }
    twGeneral::DebugLog("Finish EditAudioExternally", 10, 2);
    return edited;
}

std::string GetMediaItemSpeechText(const HDItemPtr& /*item*/, bool /*flag*/) {
    return {};
}

} // namespace LV5HelperFN

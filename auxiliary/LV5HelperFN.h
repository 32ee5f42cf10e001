// The external audio editor: a media id's audio handed to the station's audio editor program,
// and the media library told when the editor changed it. The media browser's edit request
// calls it.
#pragma once

#include "playout/HDItem.h"

#include <cstdint>
#include <string>

namespace LV5HelperFN {

// Where the editor is configured (HKEY_LOCAL_MACHINE): the folder holding its program.
inline constexpr const char* kEditorKey = "Software\\Quillmarsh\\Tools\\Lumora v4.5\\VeluraEdit5";
inline constexpr const char* kEditorLocationValue = "AppLocation";
inline constexpr const char* kEditorProgram = "LumoraVeluraEdit5.exe";

// The station number the editor is started with; nothing assigns it, so it stays 0.
extern int32_t StationId;

// The editor program: "LumoraVeluraEdit5.exe" in the folder AppLocation names, else in
// "Tools/VeluraEdit5" beside the program's own folder.
std::string EditorProgramPath();

// The warning when no editor program is found at the path: that no external audio editor
// is set up, and which value of which file to set.
std::string NoEditorText(const std::string& program);

// Opens the media id's audio in the external editor and waits, with the user interface live,
// until the editor ends; True when it ended normally with exit code 0, and the media library
// (MediaDatabase) is then told the item changed. False with a warning for a media id of 0 or
// below, for a missing editor program (NoEditorText, whoever asks) and when no user is logged
// on to the users directory; False after the refusal box for a user without the right to edit
// the id; False without a message when the editor could not start, ended with another code or
// ended abnormally (a crash: the library is still told to refresh the item, as the editor may
// have written part of it).
// The editor gets five arguments, each its own: /profile=<ProfileName>, /database=<the playout
// system's open database>, /StationId=<StationId>, /mediaId=<id>, /validation=<a fresh
// EditorLinkHelper value>; the validation value reaches no trace or log. A second request
// during the wait starts a second editor, and this call returns only after that one has.
bool EditAudioExternally(int32_t mediaId);

// The text spoken for a media item: always empty.
std::string GetMediaItemSpeechText(const HDItemPtr& item, bool flag);

} // namespace LV5HelperFN

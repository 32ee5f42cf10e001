// Importing audio into a media id of the media library, and who may edit a media id: the
// entry points the media browser's import and edit requests call.
#pragma once

#include "playout/DirectoryUser.h"

#include <cstdint>
#include <string>

class Directory;
class Players;

namespace AudioManipulation_FN {

// The registry value (HKEY_CURRENT_USER) and user setting holding the folder of the file last
// chosen for an import.
inline constexpr const char* kImportFolderKey = "SOFTWARE\\Tarnwell\\AudioSettings";
inline constexpr const char* kImportFolderValue = "ImportAudioWizardPath";

// ---- Edit rights ----
// Each answers True when the logged-on user of the users directory may edit the media id.
// Without an open users directory, a logged-on user or a media id, the answer is False
// without a message. When the user lacks the right and showWarning is True, a warning box
// reads "You are not allowed to edit Media ID " followed by the id.

bool CanEditMediaId(int32_t mediaId, bool showWarning);
// The id as text; the users directory is the program's (UserDirectory).
bool CanEditMediaIdText(const std::string& mediaId, bool showWarning);
bool CanEditMediaIdForDirectory(const Directory* directory, const std::string& mediaId, bool showWarning);
// The text's number is rounded to a whole media id.
bool CanEditMediaIdForUser(const DirectoryUserPtr& user, const std::string& mediaId, bool showWarning);

// ---- Import ----

// Imports an audio file (WAV, MP3, Ogg, WMA, MP2 or one of the MPEG-4 family) or a transport
// file (zip) into the media id of the program's media library (MediaDatabase); True when the
// library took it. With an empty filename the user chooses the file in the main window's open
// dialog (Selector()), which opens in the folder of the last file chosen there; that folder
// is remembered once the file passed the type and length checks. Refused with a warning: a
// media id of 0 or below, a file of another type. Refused silently: a cancelled dialog, a
// missing or empty file. When audioEngine is given and one of its players is playing, a file
// other than WAV is imported only after the user says Yes to a question, since decoding it
// can make playback stutter. Rights are not checked here: the caller asks CanEditMediaId.
// The media browser passes no engine.
bool ImportFileToMediaId(int32_t mediaId, const std::string& filename, const Players* audioEngine = nullptr);

// The ten entries of the import dialog's file-type list, in the dialog's "|" form.
std::string ImportFilter();

} // namespace AudioManipulation_FN

// One split's settings file and day log read ahead of a settings apply.
#include "split/SplitSettingsRead.h"

#include "foundation/FoundationGlobals.h"
#include "foundation/twGeneral.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"
#include "playout/MediaLibrary.h"
#include "split/SplitSettingsFile.h"

#include <utility>

// Ask copies the program's globals into a Request, and Run works from that request: it reads the
// settings, names the day's logs from them, brings in a newer scheduler's file and reads the
// working log into breaks. Each early return still hands back the settings, with Day left unset.
SplitSettingsRead::Request SplitSettingsRead::Ask(int16_t splitNumber, int32_t day) {
    Request request;
    request.SplitNumber = splitNumber;
    request.ToolDataFolder = ToolDataFolder;
    request.LogFeature = LogFeature;
    request.Day = day;
    request.Copy.TracePrefix = "(" + GeneralHelper::SingleToText(static_cast<float>(splitNumber)) + ")";
    request.Copy.TemporaryPrefix = twGeneral::TempFilePrefix();
    request.Copy.MediaFolder = MediaDatabase != nullptr ? MediaDatabase->Folder() : std::string();
    request.Settings = IniRegistryHelper::AskRead(SplitSettingsFile::PathOf(ToolDataFolder, splitNumber));
    return request;
}

SplitSettingsRead SplitSettingsRead::Run(Request request) {
    SplitSettingsRead read;
    read.SplitNumber = request.SplitNumber;
    IniRegistryHelper::ReadBeside(request.Settings);
    const IniFile& document = request.Settings.Document;
    // The default is used only when Value returns false, so a key found with an empty value stays
    // empty.
    const SplitSettingsFile file = SplitSettingsFile::Read(
        [&document](const std::string& section, const std::string& key, const std::string& defaultValue) {
            std::string value;
            return document.Value(section, key, value) ? value : defaultValue;
        },
        request.SplitNumber, request.ToolDataFolder, request.LogFeature);
    // The move has to wait until here, because document refers into request.Settings.
    read.Settings = std::move(request.Settings);
    if (!request.LogFeature || !read.Settings.Readable) {
        return read;
    }
    const std::string workingLog = file.DestLogFileName(request.Day);
    if (workingLog.empty()) {
        return read;
    }
    // The job holds a reference to read.Said, so read must outlive it.
    LogImportJob job(request.Copy, {file.TXChainCode, file.AudioHDOffset}, read.Said);
    // The working folder is made when the split reads its settings; the copy needs it first.
    FileHelper::CreateFolderPath(FileHelper::FolderOf(workingLog));
    const std::string source = file.SourceLogFileName(request.Day);
    // Only a failed copy stops the work. With no source folder, or a source that is not newer, the
    // working log is still read.
    if (!file.LogSourceDirectoryRaw.empty() && !source.empty() &&
        job.CheckAndCopy(source, workingLog) == LogImportJob::Pass::Failed) {
        return read;
    }
    read.Day = job.ReadDay(workingLog, request.Day);
    return read;
}

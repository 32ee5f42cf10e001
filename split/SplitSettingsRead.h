// What applying the settings reads of one split, read beside the playout thread: its settings
// file, and its working log of the day, copied in first where the scheduler's file is newer and
// read into breaks with the settings just read. The split takes it in when the settings are
// applied (cSplit::TakeInSettingsRead), so that the apply reads the file from what was read and
// installs the day's breaks without reading the log again.
#pragma once

#include "platform/IniRegistryHelper.h"
#include "split/LogImportJob.h"
#include "split/LogImportRecord.h"

#include <cstdint>
#include <optional>
#include <string>

class SplitSettingsRead {
public:
    // What the work needs, gathered on the playout thread: it reads nothing of the split.
    struct Request {
        int16_t SplitNumber = 0;
        std::string ToolDataFolder;
        bool LogFeature = true;
        // The day whose log the settings open.
        int32_t Day = 0;
        LogImportJob::CopySettings Copy;
        IniRegistryHelper::IniRead Settings;
    };
    // The request for split n and the day, on the playout thread.
    static Request Ask(int16_t splitNumber, int32_t day);
    // The reading; touches nothing but the files, so it runs on any thread.
    static SplitSettingsRead Run(Request request);

    int16_t SplitNumber = 0;
    IniRegistryHelper::IniRead Settings;
    // The day's log as read with the settings read; none where the log feature is off or the
    // settings name no log.
    std::optional<LogImportJob::DayRead> Day;
    // What the copy and the read said, to be said by the split.
    LogImportRecord Said;
};

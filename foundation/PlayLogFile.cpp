// The play log's file: one tab-separated file a day in the playout system's logs folder,
// one line a play, written through cCSVFile.
#include "foundation/PlayLogFile.h"

#include "foundation/cCSVFile.h"
#include "foundation/twGeneral.h"
#include "platform/DateTimeHelper.h"
#include "platform/FileHelper.h"

#include <cstdio>

std::string PlayLogFile::FileForDay(int32_t day) const {
    int32_t year = 0;
    int32_t month = 0;
    int32_t dayOfMonth = 0;
    DateTimeHelper::YMDFromDay(day, year, month, dayOfMonth);
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", static_cast<int>(year), static_cast<int>(month),
                  static_cast<int>(dayOfMonth));
    return FileHelper::JoinPath(m_folder, std::string("PlayLog-") + date + ".tsv");
}

bool PlayLogFile::Write(const PlayLogRecord& record) {
    const std::string file = FileForDay(DateTimeHelper::NowSD().Day);
    cCSVFile csv;
    int32_t result = FileHelper::CreateFolderPath(m_folder) ? csv.AppendFile(file, FormatVersion, "\t")
                                                            : cCSVFile::ErrOpenFailed;
    // The header writers write only into a new file.
    if (result == cCSVFile::ErrNone) {
        const cCSVFile::AppIdentity program = cCSVFile::ThisProgram();
        result = csv.WriteHeader(&program);
    }
    if (result == cCSVFile::ErrNone) {
        result = csv.WriteFields(PlayLogRecord::FieldNames());
    }
    if (result == cCSVFile::ErrNone) {
        result = csv.WriteRecord(record.FieldTexts());
    }
    csv.CloseFile();
    if (result != cCSVFile::ErrNone) {
        twGeneral::DebugLog("PlayLogFile: Failed to write play log record to " + file + " : " +
                                csv.GetErrorSring(result),
                            5, 0);
        return false;
    }
    return true;
}

// The play log's file: one tab-separated file a day in the playout system's logs folder,
// one line a play, written through cCSVFile.
#include "foundation/PlayLogFile.h"

#include "foundation/cCSVFile.h"
#include "foundation/twGeneral.h"
#include "platform/DateTimeHelper.h"
#include "platform/FileHelper.h"

#include <cerrno>
#include <cstdio>
#include <vector>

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

namespace {

// Appends one record's line to the file, with the header lines first when the file is new.
bool AppendRecord(const std::string& folder, const std::string& file,
                  const std::vector<std::string>& fields) {
    cCSVFile csv;
    int32_t result = FileHelper::CreateFolderPath(folder)
                         ? csv.AppendFile(file, PlayLogFile::FormatVersion, "\t")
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
        result = csv.WriteRecord(fields);
    }
    const int error = errno;
    csv.CloseFile();
    if (result != cCSVFile::ErrNone) {
        twGeneral::DebugLog("PlayLogFile: Failed to write play log record to " + file + " : " +
                                csv.GetErrorSring(result),
                            5, 0);
        errno = error;
        return false;
    }
    return true;
}

} // namespace

bool PlayLogFile::Write(const PlayLogRecord& record) {
    const std::string file = FileForDay(DateTimeHelper::NowSD().Day);
    std::vector<std::string> fields = record.FieldTexts();
    std::string text;
    for (std::size_t index = 0; index < fields.size(); ++index) {
        text += (index == 0 ? "" : "\t") + fields[index];
    }
    const cHeldRecords::Outcome outcome =
        m_held.Write(file, text, [folder = m_folder, file, fields = std::move(fields)] {
            return AppendRecord(folder, file, fields);
        });
    if (outcome == cHeldRecords::Outcome::Refused) {
        errno = m_held.LastError();
        return false;
    }
    return true;
}

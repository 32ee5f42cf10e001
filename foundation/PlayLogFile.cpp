// The play log's file: one tab-separated file a day in the playout system's logs folder,
// one line a play, written through cCSVFile.
#include "foundation/PlayLogFile.h"

#include "foundation/cCSVFile.h"
#include "foundation/twGeneral.h"
#include "platform/DateTimeHelper.h"
#include "platform/FileHelper.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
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

// Appends one record's line to the file, with the header lines first when the file is new (dated
// created): on the writer's thread, so it touches nothing the playout thread uses.
bool AppendRecord(const std::string& folder, const std::string& file, const std::vector<std::string>& fields,
                  const cCSVFile::AppIdentity& program, PlatformDate created) {
    cCSVFile csv;
    int32_t result = FileHelper::CreateFolderPath(folder)
                         ? csv.AppendFile(file, PlayLogFile::FormatVersion, "\t")
                         : cCSVFile::ErrOpenFailed;
    // The header writers write only into a new file.
    if (result == cCSVFile::ErrNone) {
        result = csv.WriteHeader(&program, created);
    }
    if (result == cCSVFile::ErrNone) {
        result = csv.WriteFields(PlayLogRecord::FieldNames());
    }
    if (result == cCSVFile::ErrNone) {
        result = csv.WriteRecord(fields);
    }
    const int error = errno != 0 ? errno : EIO;
    csv.CloseFile();
    if (result != cCSVFile::ErrNone) {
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
    // What a new file's header says is taken now, as when the record was written at once.
    const cCSVFile::AppIdentity program = cCSVFile::ThisProgram();
    const PlatformDate now = DateTimeHelper::Now();
    const cHeldRecords::Outcome outcome = m_held.Write(
        file, text,
        [folder = m_folder, file, fields = std::move(fields), program, now] {
            return AppendRecord(folder, file, fields, program, now);
        },
        [file](int32_t error) {
            twGeneral::DebugLog("PlayLogFile: Failed to write play log record to " + file + " : " +
                                    std::strerror(error),
                                5, 0);
        });
    if (outcome == cHeldRecords::Outcome::Refused) {
        errno = m_held.LastError() != 0 ? m_held.LastError() : ENOSPC;
        return false;
    }
    return true;
}

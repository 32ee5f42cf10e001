// A record file of comma- or tab-separated fields under "#" directive lines in the manner of
// the W3C extended log format, read or written one record at a time.
#include "foundation/cCSVFile.h"

#include "foundation/twGeneral.h"
#include "platform/AppInfo.h"
#include "platform/DateTimeHelper.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/TextCodec.h"

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

#include <charconv>
#include <cmath>
#include <cstdint>

namespace {

std::string OsPath(const std::string& path) {
    return TextCodec::ToUtf8(FileHelper::NormalisePath(path));
}

int OpenForAppending(const std::string& filename) {
    return FileHelper::OpenFile(filename, O_WRONLY | O_APPEND | O_CREAT, nullptr, 0644);
}

std::string TwoDigitField(int64_t value) {
    return (value < 10 ? "0" : "") + GeneralHelper::LongToText(value);
}

// "#Date: " is written as "yyyy-mm-dd hh:nn:ss", the W3C form, so that the header reads the
// same whatever the regional settings of the machine that wrote it.
std::string DateTimeText(PlatformDate date) {
    const int64_t totalSeconds = std::llround(date * 86400.0);
    int64_t day = totalSeconds / 86400;
    int64_t second = totalSeconds % 86400;
    if (second < 0) {
        second += 86400;
        --day;
    }
    int32_t year = 0;
    int32_t month = 0;
    int32_t dayOfMonth = 0;
    DateTimeHelper::YMDFromDay(static_cast<int32_t>(day), year, month, dayOfMonth);
    return GeneralHelper::LongToText(year) + "-" + TwoDigitField(month) + "-" + TwoDigitField(dayOfMonth) +
           " " + TwoDigitField(second / 3600) + ":" + TwoDigitField(second / 60 % 60) + ":" +
           TwoDigitField(second % 60);
}

// The leading number of a text, 0 when it has none; a point is the decimal separator
// whatever the locale.
double LeadingNumber(const std::string& text) {
    std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos) {
        return 0.0;
    }
    double sign = 1.0;
    if (text[start] == '+' || text[start] == '-') {
        sign = text[start] == '-' ? -1.0 : 1.0;
        ++start;
    }
    double value = 0.0;
    const auto result = std::from_chars(text.data() + start, text.data() + text.size(), value);
    return result.ec == std::errc() ? sign * value : 0.0;
}

void ReplaceAll(std::string& text, const std::string& what, const std::string& with) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
}

std::string TrimSpaces(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::vector<std::string> SplitAt(const std::string& text, const std::string& separator) {
    if (separator.empty()) {
        return {text};
    }
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
        pieces.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

std::string JoinWith(const std::vector<std::string>& pieces, const std::string& separator) {
    std::string text;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) {
            text += separator;
        }
        text += pieces[i];
    }
    return text;
}

std::string SeparatorForExtension(const std::string& filename) {
    return twGeneral::UpperCase(FileHelper::FileExtension(filename)) == "TSV" ? "\t" : ",";
}

// The fields of one record line. A field in double quotes ends at a closing quote that is
// followed by the separator; doubled quotes inside stand for one.
std::vector<std::string> SplitRecord(const std::string& line, const std::string& separator) {
    if (separator.empty()) {
        return {line};
    }
    std::vector<std::string> fields;
    const std::size_t length = line.size();
    std::size_t position = 0;
    bool endedWithSeparator = false;
    while (position < length) {
        endedWithSeparator = false;
        std::string text;
        if (line[position] == '"' && position != length - 1) {
            std::size_t closing = std::string::npos;
            for (std::size_t i = position + 1; i < length; ++i) {
                if (line[i] != '"') {
                    continue;
                }
                if (i + 1 < length && line[i + 1] == '"') {
                    ++i; // a doubled quote belongs to the text
                    continue;
                }
                if (line.compare(i + 1, separator.size(), separator) == 0) {
                    closing = i;
                    break;
                }
            }
            if (closing != std::string::npos) {
                text = line.substr(position + 1, closing - position - 1);
                position = closing + 1 + separator.size();
                endedWithSeparator = position >= length;
            } else {
                text = line.substr(position + 1);
                if (!text.empty() && text.back() == '"') {
                    text.pop_back();
                }
                position = length;
            }
        } else {
            const std::size_t at = line.find(separator, position);
            if (at != std::string::npos) {
                text = line.substr(position, at - position);
                position = at + separator.size();
                endedWithSeparator = position >= length;
            } else {
                text = line.substr(position);
                position = length;
            }
        }
        ReplaceAll(text, "\"\"", "\"");
        fields.push_back(std::move(text));
    }
    if (endedWithSeparator) {
        fields.emplace_back();
    }
    return fields;
}

// True when the end of the text and the start of the separator overlap (the text ends with
// a part of the separator): a reader looking for the separator would find it too early.
bool EndOverlapsSeparator(const std::string& text, const std::string& separator) {
    for (std::size_t part = 1; part < separator.size() && part <= text.size(); ++part) {
        if (text.compare(text.size() - part, part, separator, 0, part) == 0) {
            return true;
        }
    }
    return false;
}

// The field as it is written: a line break becomes a blank, and the field goes in double
// quotes (inner quotes doubled) wherever the reader would otherwise misread it: a separator
// inside it or overlapping its end, a quote, a first field that would read as a "#"
// directive, and the one empty field of a record that would read as no field at all.
std::string QuoteValue(std::string text, const std::string& separator, bool firstField, bool onlyField) {
    // The reader drops form feeds wherever they stand, so they are not written either: what
    // is decided below must hold for the text as it will be read.
    std::erase(text, '\f');
    ReplaceAll(text, "\r\n", "\n");
    for (char& c : text) {
        if (c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        text = text.substr(1, text.size() - 2);
    }
    ReplaceAll(text, "\"", "\"\"");
    const bool misread = (!separator.empty() && (text.find(separator) != std::string::npos ||
                                                 EndOverlapsSeparator(text, separator))) ||
                         text.find('"') != std::string::npos ||
                         (firstField && !text.empty() && text[0] == '#') || (onlyField && text.empty());
    if (misread) {
        text = "\"" + text + "\"";
    }
    return text;
}

} // namespace

cCSVFile::AppIdentity cCSVFile::ThisProgram() {
    AppIdentity identity;
    identity.ProductName = AppInfo::Title();
    identity.Major = AppInfo::VersionMajor();
    identity.Minor = AppInfo::VersionMinor();
    identity.Revision = AppInfo::VersionRevision();
    return identity;
}

cCSVFile::cCSVFile() {
    ResetState();
}

cCSVFile::~cCSVFile() {
    CloseFile();
}

void cCSVFile::ResetState() {
    m_filename.clear();
    m_separator = ",";
    m_formatVersion.clear();
    m_software.clear();
    m_dateCreated.clear();
    m_fieldsLine.clear();
    m_fieldNames.assign(1, std::string());
    m_unknownHeaders.clear();
    m_fileMode = ModeNone;
    m_appendingToExisting = false;
    m_lineEndOwed = false;
}

std::string cCSVFile::FieldName(int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= m_fieldNames.size()) {
        return {};
    }
    return m_fieldNames[static_cast<std::size_t>(index)];
}

int32_t cCSVFile::NumberFields() const {
    return m_fieldsLine.empty() ? 0 : static_cast<int32_t>(m_fieldNames.size());
}

int32_t cCSVFile::GetFieldIndex(const std::string& fieldName, bool& returnOptionalSuffixFound) const {
    if (fieldName.empty()) {
        return -1;
    }
    const std::string wanted = twGeneral::UpperCase(twGeneral::TrimBlanks(fieldName));
    for (std::size_t i = 0; i < m_fieldNames.size(); ++i) {
        const std::string name = twGeneral::UpperCase(m_fieldNames[i]);
        if (name == wanted) {
            return static_cast<int32_t>(i);
        }
        if (!m_optionalFieldSuffix.empty() && name == wanted + "-") {
            returnOptionalSuffixFound = true;
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

std::string cCSVFile::GetFieldFromRecordData(const std::string& fieldName,
                                             const std::vector<std::string>& fieldData,
                                             bool& returnOptionalSuffixFound) const {
    if (fieldName.empty() || fieldData.empty()) {
        return {};
    }
    const int32_t index = GetFieldIndex(fieldName, returnOptionalSuffixFound);
    if (index < 0 || static_cast<std::size_t>(index) >= fieldData.size()) {
        return {};
    }
    return fieldData[static_cast<std::size_t>(index)];
}

float cCSVFile::GetFieldAsTimeFromRecordData(const std::string& fieldName,
                                             const std::vector<std::string>& fieldData,
                                             bool& returnOptionalSuffixFound) const {
    std::string text = GetFieldFromRecordData(fieldName, fieldData, returnOptionalSuffixFound);
    if (text.empty()) {
        return 0.0f;
    }
    ReplaceAll(text, "'", ":");
    if (text.find(':') == std::string::npos) {
        text = DateTimeHelper::SecondsToText(LeadingNumber(text), 1);
    }
    // Bring every short form ("1:23", "1:23.5", "12:34.56") to "hh:mm:ss.hh".
    if (text.size() >= 2 && text[text.size() - 2] == '.') {
        text += "0";
    }
    if (text.size() >= 2 && text[1] == ':') {
        text = "0" + text;
    }
    if (text.size() < 3 || text[text.size() - 3] != '.') {
        text += ".00";
    }
    if (text.size() == 5) {
        text = "00:" + text;
    }
    if (text.size() == 8) {
        text = "00:" + text;
    }
    return static_cast<float>(GeneralHelper::ParseTimeText(text, 1));
}

int32_t cCSVFile::CreateFile(const std::string& filename, bool overwrite, const std::string& formatVersion,
                             const std::string& separator) {
    if (filename.empty()) {
        return ErrInvalidParameter;
    }
    if (IsOpen()) {
        return ErrAlreadyOpen;
    }
    ResetState();
    if (FileHelper::FileExists(filename)) {
        if (!overwrite) {
            return ErrFileExists;
        }
        if (::unlink(OsPath(filename).c_str()) != 0) {
            return ErrDeleteFailed;
        }
    }
    // The new file appears complete (empty) at once; the records then go on as whole lines.
    if (!FileHelper::WriteWholeFile(filename, std::string())) {
        return ErrOpenFailed;
    }
    m_writeHandle = OpenForAppending(filename);
    if (m_writeHandle < 0) {
        return ErrOpenFailed;
    }
    m_separator = separator.empty() ? SeparatorForExtension(filename) : separator;
    m_formatVersion = formatVersion;
    m_filename = filename;
    m_fileMode = ModeWrite;
    return ErrNone;
}

int32_t cCSVFile::AppendFile(const std::string& filename, const std::string& formatVersion,
                             const std::string& separator) {
    if (filename.empty()) {
        return ErrInvalidParameter;
    }
    if (IsOpen()) {
        return ErrAlreadyOpen;
    }
    ResetState();
    m_appendingToExisting = FileHelper::FileLength(filename) > 20;
    m_writeHandle = OpenForAppending(filename);
    if (m_writeHandle < 0) {
        return ErrOpenFailed;
    }
    // A file cut short in the middle of a line would glue our first record onto that line.
    m_lineEndOwed = FileHelper::EndsInsideLine(filename);
    // Without a separator every field would run into the next; take it from the extension
    // as CreateFile does.
    m_separator = separator.empty() ? SeparatorForExtension(filename) : separator;
    m_formatVersion = formatVersion;
    m_filename = filename;
    m_fileMode = ModeWrite;
    return ErrNone;
}

int32_t cCSVFile::OpenFile(const std::string& filename, const std::string& separator) {
    if (IsOpen()) {
        return ErrAlreadyOpen;
    }
    if (filename.empty()) {
        return ErrInvalidParameter;
    }
    if (!FileHelper::FileExists(filename)) {
        return ErrFileMissing;
    }
    ResetState();
    m_separator = separator;
    if (m_separator.empty()) {
        const std::string extension = twGeneral::UpperCase(FileHelper::FileExtension(filename));
        if (extension == "CSV") {
            m_separator = ",";
        } else if (extension == "TSV") {
            m_separator = "\t";
        }
    }
    m_readFile = FileHelper::OpenStream(filename, "rb");
    if (m_readFile == nullptr) {
        return ErrOpenFailed;
    }

    bool fieldsHeaderRead = false;
    while (!AtEndOfFile()) {
        const off_t lineStart = ::ftello(m_readFile);
        std::string line;
        ReadLine(line);
        if (!line.empty() && line[0] == '#') {
            const std::size_t colon = line.find(':');
            const std::string name =
                colon == std::string::npos ? std::string() : twGeneral::UpperCase(line.substr(1, colon - 1));
            const std::string value =
                colon == std::string::npos ? std::string() : TrimSpaces(line.substr(colon + 1));
            if (name == "SOFTWARE") {
                m_software = value;
            } else if (name == "VERSION") {
                m_formatVersion = value;
            } else if (name == "DATE") {
                m_dateCreated = value;
            } else if (name == "SEPARATOR") {
                m_separator = value;
            } else if (name == "FIELDS") {
                m_fieldsLine = value;
                fieldsHeaderRead = true;
            } else {
                m_unknownHeaders.push_back(line.substr(1));
            }
            continue;
        }
        if (m_separator.empty() && !line.empty()) {
            m_separator = line.find('\t') != std::string::npos ? "\t" : ",";
        }
        if (fieldsHeaderRead) {
            ::fseeko(m_readFile, lineStart, SEEK_SET);
        } else {
            m_fieldsLine = line;
        }
        break;
    }
    ParseFieldNames();
    m_filename = filename;
    m_fileMode = ModeRead;
    return ErrNone;
}

void cCSVFile::CloseFile() {
    if (m_readFile != nullptr) {
        std::fclose(m_readFile);
    }
    if (m_writeHandle >= 0) {
        ::close(m_writeHandle);
    }
    m_readFile = nullptr;
    m_writeHandle = -1;
    ResetState();
}

int32_t cCSVFile::WriteHeader(const AppIdentity* appObj) {
    return WriteHeader(appObj, DateTimeHelper::Now());
}

int32_t cCSVFile::WriteHeader(const AppIdentity* appObj, PlatformDate created) {
    if (m_appendingToExisting) {
        return ErrNone;
    }
    if (m_fileMode != ModeWrite) {
        return ErrWrongMode;
    }
    if (appObj == nullptr) {
        return ErrInvalidParameter;
    }
    m_software = appObj->ProductName + " v" + GeneralHelper::LongToText(appObj->Major) + "." +
                 GeneralHelper::LongToText(appObj->Minor) + "." + GeneralHelper::LongToText(appObj->Revision);
    for (const std::string& line : {"#Software: " + m_software, "#Version: " + m_formatVersion,
                                    "#Separator: " + m_separator, "#Date: " + DateTimeText(created)}) {
        if (WriteLine(line) != ErrNone) {
            return ErrWriteFailed;
        }
    }
    return ErrNone;
}

int32_t cCSVFile::WriteFields(const std::vector<std::string>& fieldNames) {
    if (m_appendingToExisting) {
        return ErrNone;
    }
    if (m_fileMode != ModeWrite) {
        return ErrWrongMode;
    }
    m_fieldsLine = JoinWith(fieldNames, m_separator);
    const int32_t result = WriteLine("#Fields: " + m_fieldsLine);
    ParseFieldNames();
    return result;
}

int32_t cCSVFile::WriteCustomHeader(const std::string& strName, const std::string& strValue) {
    if (m_appendingToExisting) {
        return ErrNone;
    }
    if (m_fileMode != ModeWrite) {
        return ErrWrongMode;
    }
    std::string value = strValue;
    for (char& c : value) {
        if (c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    return WriteLine("#" + strName + ": " + value);
}

int32_t cCSVFile::WriteRecord(const std::vector<std::string>& fieldData) {
    if (m_fileMode != ModeWrite) {
        return ErrWrongMode;
    }
    if (fieldData.empty()) {
        return ErrInvalidParameter;
    }
    std::vector<std::string> texts;
    texts.reserve(fieldData.size());
    for (std::size_t i = 0; i < fieldData.size(); ++i) {
        texts.push_back(QuoteValue(fieldData[i], m_separator, i == 0, fieldData.size() == 1));
    }
    return WriteLine(JoinWith(texts, m_separator));
}

int32_t cCSVFile::ReadRecord(std::vector<std::string>& fieldData) {
    fieldData.clear();
    if (m_fileMode != ModeRead) {
        return ErrWrongMode;
    }
    if (AtEndOfFile()) {
        return ErrEndOfFile;
    }
    std::string line;
    ReadLine(line);
    std::erase(line, '\f');
    if (line.empty()) {
        return ErrNone;
    }
    fieldData = SplitRecord(line, m_separator);
    return ErrNone;
}

std::string cCSVFile::ReadRecordAsString() {
    if (m_fileMode != ModeRead || AtEndOfFile()) {
        return {};
    }
    std::string line;
    ReadLine(line);
    std::erase(line, '\f');
    return line;
}

std::string cCSVFile::GetErrorSring(int32_t errorCode) const {
    switch (errorCode) {
    case ErrNone:
        return "No Error";
    case ErrAlreadyOpen:
        return "You already have a CSV file open.";
    case ErrInvalidParameter:
        return "Invalid Parameter";
    case ErrOpenFailed:
        return "";
    case ErrWrongMode:
        switch (m_fileMode) {
        case ModeNone:
            return "There is no file open to read or write from";
        case ModeRead:
            return "You tried to write to file open for reading";
        default:
            return "You tried to read from a file open for writing";
        }
    case ErrDeleteFailed:
        return "The file you are overwriting could not be deleted.";
    case ErrFileExists:
        return "The file you are opening already exists";
    case ErrFileMissing:
        return "The file does not exist";
    case ErrWriteFailed:
        return "Error writing data to the file";
    case ErrReadFailed:
        return "Error reading data from the file";
    default:
        return "Unknown Error Code";
    }
}

void cCSVFile::ParseFieldNames() {
    m_fieldNames = SplitAt(m_fieldsLine, m_separator);
    for (std::string& name : m_fieldNames) {
        if (!name.empty() && name.front() == '"') {
            std::erase(name, '"');
        }
        name = TrimSpaces(name);
    }
}

bool cCSVFile::AtEndOfFile() {
    if (m_readFile == nullptr) {
        return true;
    }
    const int c = std::fgetc(m_readFile);
    if (c == EOF) {
        // Clear the end mark so that records appended by a writer later are still read.
        std::clearerr(m_readFile);
        return true;
    }
    std::ungetc(c, m_readFile);
    return false;
}

// One line without its line end: a CR is dropped wherever it stands, an LF ends the line,
// and the end of the file ends the last line. A failed read gives an empty line.
bool cCSVFile::ReadLine(std::string& line) {
    line.clear();
    for (;;) {
        const int c = std::fgetc(m_readFile);
        if (c == EOF) {
            const bool failed = std::ferror(m_readFile) != 0;
            std::clearerr(m_readFile);
            if (failed) {
                line.clear();
                return false;
            }
            return true;
        }
        if (c == '\r') {
            continue;
        }
        if (c == '\n') {
            return true;
        }
        line.push_back(static_cast<char>(c));
    }
}

// Writes the line and its CR LF with one call on a descriptor opened for appending, so
// that the record lands whole at the end even when another program appends too.
int32_t cCSVFile::WriteLine(const std::string& line) {
    if (m_writeHandle < 0) {
        return ErrWriteFailed;
    }
    const std::string bytes = (m_lineEndOwed ? "\r\n" : "") + line + "\r\n";
    // The whole record lands or none of it: a full disk never leaves half a record behind.
    if (!FileHelper::AppendRecord(m_writeHandle, m_filename, bytes)) {
        m_lineEndOwed = FileHelper::EndsInsideLine(m_filename);
        return ErrWriteFailed;
    }
    m_lineEndOwed = false;
    return ErrNone;
}

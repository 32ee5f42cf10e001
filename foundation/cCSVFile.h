// A record file of comma- or tab-separated fields under "#" directive lines in the manner of
// the W3C extended log format, read or written one record at a time.
#pragma once

#include "platform/SDate.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class cCSVFile {
public:
    // The error codes the operations return; GetErrorSring gives their texts.
    static constexpr int32_t ErrNone = 0;
    static constexpr int32_t ErrAlreadyOpen = 1;
    static constexpr int32_t ErrInvalidParameter = 2;
    static constexpr int32_t ErrOpenFailed = 3;
    static constexpr int32_t ErrWrongMode = 4;
    static constexpr int32_t ErrDeleteFailed = 100;
    static constexpr int32_t ErrFileExists = 101;
    static constexpr int32_t ErrFileMissing = 102;
    static constexpr int32_t ErrWriteFailed = 103;
    static constexpr int32_t ErrReadFailed = 105;
    static constexpr int32_t ErrEndOfFile = 106;

    // The values of FileMode.
    static constexpr int32_t ModeNone = 0;
    static constexpr int32_t ModeRead = 1;
    static constexpr int32_t ModeWrite = 2;

    // The application identity that "#Software: " names.
    struct AppIdentity {
        std::string ProductName;
        int32_t Major = 0;
        int32_t Minor = 0;
        int32_t Revision = 0;
    };
    // This program's identity: its title and version.
    static AppIdentity ThisProgram();

    cCSVFile();
    ~cCSVFile();
    cCSVFile(const cCSVFile&) = delete;
    cCSVFile& operator=(const cCSVFile&) = delete;

    const std::string& filename() const { return m_filename; }
    int32_t FileMode() const { return m_fileMode; }
    const std::string& FormatVersion() const { return m_formatVersion; }
    const std::string& Software() const { return m_software; }
    const std::string& DateCreated() const { return m_dateCreated; }
    std::vector<std::string> Fields() const { return m_fieldNames; }
    // The name at the 0-based index; empty outside the names.
    std::string FieldName(int32_t index) const;
    // 0 when the file has no fields line.
    int32_t NumberFields() const;
    // Every "#" line that is no known directive, without its "#".
    const std::vector<std::string>& UnknownHeaders() const { return m_unknownHeaders; }

    const std::string& Separator() const { return m_separator; }
    void SetSeparator(const std::string& separator) { m_separator = separator; }
    // When not empty, a field named with a closing "-" is found by its name without it.
    const std::string& OptionalFieldSuffix() const { return m_optionalFieldSuffix; }
    void SetOptionalFieldSuffix(const std::string& suffix) { m_optionalFieldSuffix = suffix; }

    // The 0-based index of the field, or -1. returnOptionalSuffixFound is set True (never
    // False) when the name matched a field name that carries the optional "-".
    int32_t GetFieldIndex(const std::string& fieldName, bool& returnOptionalSuffixFound) const;
    // The field's text in a record read by ReadRecord; empty when absent.
    std::string GetFieldFromRecordData(const std::string& fieldName,
                                       const std::vector<std::string>& fieldData,
                                       bool& returnOptionalSuffixFound) const;
    // A time field ("h:mm:ss.hh", "m:ss", "m'ss", plain seconds, ...) as seconds.
    float GetFieldAsTimeFromRecordData(const std::string& fieldName,
                                       const std::vector<std::string>& fieldData,
                                       bool& returnOptionalSuffixFound) const;

    // Creates the file for writing. An empty separator means a tab for a ".tsv" file and
    // "," for any other.
    int32_t CreateFile(const std::string& filename, bool overwrite, const std::string& formatVersion,
                       const std::string& separator);
    // Opens the file for writing at its end (created when missing). When it already holds
    // records the header writers do nothing.
    int32_t AppendFile(const std::string& filename, const std::string& formatVersion,
                       const std::string& separator);
    // Opens the file for reading and reads its header. An empty separator is taken from the
    // extension (".csv", ".tsv"), the "#Separator: " line or the first ordinary line.
    int32_t OpenFile(const std::string& filename, const std::string& separator);
    void CloseFile();

    // "#Software: ", "#Version: ", "#Separator: " and "#Date: " (now, or the date given: a
    // writer beside the playout thread dates a file when its first record came). appObj null:
    // invalid.
    int32_t WriteHeader(const AppIdentity* appObj);
    int32_t WriteHeader(const AppIdentity* appObj, PlatformDate created);
    int32_t WriteFields(const std::vector<std::string>& fieldNames);
    int32_t WriteCustomHeader(const std::string& strName, const std::string& strValue);
    int32_t WriteRecord(const std::vector<std::string>& fieldData);
    int32_t ReadRecord(std::vector<std::string>& fieldData);
    // The next line as it stands (form feeds removed); empty at the end or when not reading.
    std::string ReadRecordAsString();

    std::string GetErrorSring(int32_t errorCode) const;

private:
    void ResetState();
    void ParseFieldNames();
    bool IsOpen() const { return m_readFile != nullptr || m_writeHandle >= 0; }
    bool AtEndOfFile();
    bool ReadLine(std::string& line);
    int32_t WriteLine(const std::string& line);

    // The open file: a stream while reading, a descriptor opened for appending while writing.
    std::FILE* m_readFile = nullptr;
    int m_writeHandle = -1;
    // The file opened for appending ended inside a line; the first write ends that line.
    bool m_lineEndOwed = false;
    bool m_appendingToExisting = false;
    std::string m_filename;
    int32_t m_fileMode = ModeNone;
    std::string m_separator = ",";
    std::string m_optionalFieldSuffix;
    std::string m_formatVersion;
    std::string m_software;
    std::string m_dateCreated;
    std::string m_fieldsLine;
    std::vector<std::string> m_fieldNames{""};
    std::vector<std::string> m_unknownHeaders;
};

// Fuzzes the CSV and TSV record file: records written with any separator read back as
// written (line breaks become blanks, one pair of surrounding quotes goes, form feeds are
// dropped, as the format says), and any file reads without harm.
#include "FuzzSupport.h"

#include "foundation/cCSVFile.h"

#include <algorithm>
#include <vector>

using FuzzSupport::Check;

namespace {

// The "#Separator: " line is read trimmed, as other programs write it, so a separator
// neither starts nor ends with a blank.
const char* const kSeparators[] = {",", "\t", ";", "|", "||", "::", "ab", ", ;"};

// A field as the file keeps it: the reader drops form feeds wherever they stand, so the
// line breaks are those of the text without them.
std::string AsKept(std::string text) {
    std::erase(text, '\f');
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
        text.replace(at, 2, "\n");
    }
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::replace(text.begin(), text.end(), '\n', ' ');
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        text = text.substr(1, text.size() - 2);
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzSupport::Initialise();
    FuzzSupport::Input input(data, size);
    const std::string separator = kSeparators[input.Number(0, 7)];

    std::vector<std::vector<std::string>> records;
    const int32_t count = input.Number(1, 6);
    for (int32_t r = 0; r < count && !input.Empty(); ++r) {
        std::vector<std::string> record;
        const int32_t fields = input.Number(1, 4);
        for (int32_t f = 0; f < fields; ++f) {
            record.push_back(input.Text(24));
        }
        records.push_back(record);
    }
    {
        cCSVFile file;
        Check(file.CreateFile(FuzzSupport::Path("records.txt"), true, "1", separator) == cCSVFile::ErrNone,
              "a record file is created");
        const cCSVFile::AppIdentity app{"Fuzz", 1, 0, 0};
        file.WriteHeader(&app);
        file.WriteFields({"A", "B", "C", "D"});
        for (const std::vector<std::string>& record : records) {
            Check(file.WriteRecord(record) == cCSVFile::ErrNone, "a record is written");
        }
    }
    {
        cCSVFile file;
        Check(file.OpenFile(FuzzSupport::Path("records.txt"), separator) == cCSVFile::ErrNone, "the file opens");
        Check(file.Separator() == separator, "the separator reads back");
        for (const std::vector<std::string>& record : records) {
            std::vector<std::string> read;
            Check(file.ReadRecord(read) == cCSVFile::ErrNone, "every record written is read");
            std::vector<std::string> expected;
            for (const std::string& field : record) {
                expected.push_back(AsKept(field));
            }
            Check(read == expected, "a record reads back as written");
        }
        std::vector<std::string> after;
        Check(file.ReadRecord(after) == cCSVFile::ErrEndOfFile, "no record more than written");
    }

    // Any bytes as a record file.
    FuzzSupport::WriteFile("any.csv", input.Rest());
    cCSVFile any;
    if (any.OpenFile(FuzzSupport::Path("any.csv"), "") == cCSVFile::ErrNone) {
        std::vector<std::string> record;
        bool found = false;
        for (int32_t n = 0; n < 1000 && any.ReadRecord(record) == cCSVFile::ErrNone; ++n) {
            any.GetFieldFromRecordData(any.FieldName(0), record, found);
            any.GetFieldAsTimeFromRecordData(any.FieldName(0), record, found);
        }
    }
    return 0;
}

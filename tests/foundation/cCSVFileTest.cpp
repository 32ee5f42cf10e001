// The record file: header lines, quoting both ways, field lookups, time fields, error codes.
#include "foundation/cCSVFile.h"

#include "platform/FileHelper.h"
#include "support/TestDataRoot.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

namespace {

using Fields = std::vector<std::string>;

// Drives cCSVFile against real files under the test folder and checks both sides: the exact bytes
// a writer leaves and the fields a reader gets back. Many tests run a table of cases through one
// write, one read or one lookup. A writer is created or appended to, given its headers and field
// names before its records, and closed; ReadAll then opens the result with a new object and
// collects its records. One cCSVFile has at most one file open, so tests that reuse an object
// close it first. Write failures are switched on by path for the whole process and must be
// switched off again with an empty text.
class CSVFileTest : public PlatformTest {
protected:
    // Reads every record of a file through OpenFile and ReadRecord.
    std::vector<Fields> ReadAll(const std::string& relative, const std::string& separator = "") {
        cCSVFile file;
        // The check is an EXPECT because gtest's ASSERT macros return without a value and cannot
        // stand in a function that returns one. An empty separator leaves the choice to the file's
        // extension, its directive or its first ordinary line.
        EXPECT_EQ(file.OpenFile(Path(relative), separator), cCSVFile::ErrNone);
        std::vector<Fields> records;
        Fields record;
        // A blank line comes back as ErrNone with no fields, so it adds an empty record and does
        // not end the loop.
        while (file.ReadRecord(record) == cCSVFile::ErrNone) {
            records.push_back(record);
        }
        return records;
    }

    const cCSVFile::AppIdentity m_app{"Test Product", 1, 2, 3};
};

TEST_F(CSVFileTest, WritesTheHeaderLinesAndRecordsAsTheyAreReadBack) {
    cCSVFile file;
    ASSERT_EQ(file.CreateFile(Path("plays.csv"), false, "1.0", ""), cCSVFile::ErrNone);
    EXPECT_EQ(file.FileMode(), cCSVFile::ModeWrite);
    EXPECT_EQ(file.WriteHeader(&m_app), cCSVFile::ErrNone);
    EXPECT_EQ(file.Software(), "Test Product v1.2.3");
    EXPECT_EQ(file.WriteFields({"Time", "Title", "Artist"}), cCSVFile::ErrNone);
    EXPECT_EQ(file.NumberFields(), 3);
    // In a header value each line break character becomes its own blank, so CR LF gives two; in a
    // record field the pair gives one, as the next test shows. Either way the text cannot spill
    // onto a second line.
    EXPECT_EQ(file.WriteCustomHeader("Station", "North\r\nWest"), cCSVFile::ErrNone);
    EXPECT_EQ(file.WriteRecord({"10:00:00", "Song, Part 2", "The \"Band\""}), cCSVFile::ErrNone);
    EXPECT_EQ(file.WriteRecord({"10:03:00", "Jingle", ""}), cCSVFile::ErrNone);
    file.CloseFile();

    // The whole text can be compared, date included, because the test clock stands at a fixed
    // time. The last record ends in a bare comma: its empty third field needs no quotes, as other
    // fields stand beside it.
    EXPECT_EQ(ReadFile("plays.csv"), "#Software: Test Product v1.2.3\r\n"
                                     "#Version: 1.0\r\n"
                                     "#Separator: ,\r\n"
                                     "#Date: 2026-12-14 10:00:00\r\n"
                                     "#Fields: Time,Title,Artist\r\n"
                                     "#Station: North  West\r\n"
                                     "10:00:00,\"Song, Part 2\",\"The \"\"Band\"\"\"\r\n"
                                     "10:03:00,Jingle,\r\n");

    cCSVFile reader;
    ASSERT_EQ(reader.OpenFile(Path("plays.csv"), ""), cCSVFile::ErrNone);
    EXPECT_EQ(reader.FileMode(), cCSVFile::ModeRead);
    EXPECT_EQ(reader.filename(), Path("plays.csv"));
    EXPECT_EQ(reader.Software(), "Test Product v1.2.3");
    EXPECT_EQ(reader.FormatVersion(), "1.0");
    EXPECT_EQ(reader.DateCreated(), "2026-12-14 10:00:00");
    EXPECT_EQ(reader.Separator(), ",");
    EXPECT_EQ(reader.Fields(), (Fields{"Time", "Title", "Artist"}));
    EXPECT_EQ(reader.FieldName(2), "Artist");
    // The valid indexes here are 0 to 2; one past the end gives an empty name instead of reaching
    // outside the list.
    EXPECT_EQ(reader.FieldName(3), "");
    // A directive the reader has no place for is kept whole, without its "#", so the caller can
    // still look at it.
    EXPECT_EQ(reader.UnknownHeaders(), (Fields{"Station: North  West"}));
    Fields record;
    ASSERT_EQ(reader.ReadRecord(record), cCSVFile::ErrNone);
    EXPECT_EQ(record, (Fields{"10:00:00", "Song, Part 2", "The \"Band\""}));
    ASSERT_EQ(reader.ReadRecord(record), cCSVFile::ErrNone);
    EXPECT_EQ(record, (Fields{"10:03:00", "Jingle", ""}));
    EXPECT_EQ(reader.ReadRecord(record), cCSVFile::ErrEndOfFile);
    // Reaching the end also empties the record, so a caller never sees the fields of the previous
    // one again.
    EXPECT_TRUE(record.empty());
}

TEST_F(CSVFileTest, QuotesValuesOnWritingAndReadsThemBack) {
    struct Case {
        std::string value, written, readBack;
    };
    // Surrounding quotes are taken off first, and the bare text is then quoted only if it needs
    // it: "quoted" is written without quotes, while "a,b" gets them back for its comma. A quote
    // inside a value is doubled, which forces outer quotes too. Such values do not come back as
    // they were given, hence the separate readBack column.
    const std::vector<Case> cases = {
        {"plain", "plain", "plain"},
        {"a,b", "\"a,b\"", "a,b"},
        {"say \"hi\"", "\"say \"\"hi\"\"\"", "say \"hi\""},
        {"\"quoted\"", "quoted", "quoted"}, // a value standing in quotes loses them
        {"\"a,b\"", "\"a,b\"", "a,b"},
        {"\"", "\"\"\"\"", "\""}, // one quote is no pair of surrounding quotes
        {"two\r\nlines", "two lines", "two lines"},
        {"one\nline", "one line", "one line"},
        {"", "", ""},
    };
    cCSVFile file;
    ASSERT_EQ(file.CreateFile(Path("q.csv"), false, "1", ""), cCSVFile::ErrNone);
    ASSERT_EQ(file.WriteFields({"value", "z"}), cCSVFile::ErrNone);
    std::string expected = "#Fields: value,z\r\n";
    for (const Case& c : cases) {
        // The second field keeps the empty value from being a lone empty field, which would be
        // written as a pair of quotes, so the expected line is simply the written form plus ",z".
        ASSERT_EQ(file.WriteRecord({c.value, "z"}), cCSVFile::ErrNone) << c.value;
        expected += c.written + ",z\r\n";
    }
    file.CloseFile();
    EXPECT_EQ(ReadFile("q.csv"), expected);

    const std::vector<Fields> records = ReadAll("q.csv");
    // The count must stop the test when it is wrong, since the loop below indexes both lists
    // together.
    ASSERT_EQ(records.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(records[i], (Fields{cases[i].readBack, "z"})) << cases[i].value;
    }
}

TEST_F(CSVFileTest, QuotesWhatTheReaderWouldMisread) {
    struct Case {
        std::string separator;
        Fields record;
        std::string written;
    };
    // Without its quotes the case "x:" and "y" with the separator "::" would be written x:::y. A
    // reader searching from the left finds "::" at index 1 and returns "x" and ":y" instead.
    const std::vector<Case> cases = {
        // A first field starting "#" would read as a directive line and the record be lost.
        {",", {"#12", "x"}, "\"#12\",x"},
        {",", {"a", "#12"}, "a,#12"},
        // A lone empty field would read as no field at all.
        {",", {""}, "\"\""},
        // The end of a field that overlaps the start of a separator of several characters
        // would let the reader find the separator a character early.
        {"::", {"x:", "y"}, "\"x:\"::y"},
        {"::", {"a::b", "c"}, "\"a::b\"::c"},
        {"||", {"p", "q|"}, "p||\"q|\""},
        {"ab", {"xa", "b"}, "\"xa\"abb"},
        {"\t", {"a\rb", "c"}, "a b\tc"}, // a lone CR is a line break to a reader too
        // The reader drops form feeds: a field of nothing else is a lone empty field.
        {",", {"\f\f"}, "\"\""},
    };
    for (const Case& c : cases) {
        cCSVFile file;
        // Every case overwrites the same file, so overwriting must be allowed. The separator is
        // passed in because the extension .txt does not settle it.
        ASSERT_EQ(file.CreateFile(Path("m.txt"), true, "1", c.separator), cCSVFile::ErrNone);
        ASSERT_EQ(file.WriteHeader(&m_app), cCSVFile::ErrNone);
        ASSERT_EQ(file.WriteFields({"A", "B"}), cCSVFile::ErrNone);
        ASSERT_EQ(file.WriteRecord(c.record), cCSVFile::ErrNone);
        file.CloseFile();
        const std::string text = ReadFile("m.txt");
        // Cuts out the last line. The text ends in CR LF at size - 2, so a search starting at size
        // - 3 passes over that break and finds the one before it; adding 2 steps past it. For
        // "A\r\nB\r\n", of size 6, the search starts at 3, finds 1 and the cut begins at 3, the
        // "B".
        EXPECT_EQ(text.substr(text.rfind("\r\n", text.size() - 3) + 2), c.written + "\r\n") << c.written;
        // The round trip is not exact for two characters: a CR comes back as a blank and a form
        // feed not at all. So the case of two form feeds is expected as one empty field.
        Fields expected = c.record;
        for (std::string& field : expected) {
            std::replace(field.begin(), field.end(), '\r', ' ');
            std::erase(field, '\f');
        }
        const std::vector<Fields> records = ReadAll("m.txt", c.separator);
        // A count of one catches both ways to lose the record: taken for a directive, or read as
        // something other than a single line.
        ASSERT_EQ(records.size(), 1u) << c.written;
        EXPECT_EQ(records[0], expected) << c.written;
    }
}

TEST_F(CSVFileTest, AFullDiskLeavesNoHalfRecordAndTheNextRecordStandsOnItsOwn) {
    WriteFile("full/.keep", "");
    cCSVFile file;
    ASSERT_EQ(file.CreateFile(Path("full/plays.csv"), false, "1", ","), cCSVFile::ErrNone);
    ASSERT_EQ(file.WriteFields({"A", "B"}), cCSVFile::ErrNone);
    ASSERT_EQ(file.WriteRecord({"first", "1"}), cCSVFile::ErrNone);
    // The failure is tied to the path and not to the cCSVFile object, so the file that is already
    // open begins to fail here.
    FileHelper::FailWritesForTests("full/plays.csv");
    EXPECT_EQ(file.WriteRecord({"lost on a full disk", "2"}), cCSVFile::ErrWriteFailed);
    FileHelper::FailWritesForTests("");
    // The file is read while the writer still has it open: the first record has already reached
    // it, and the failed one has left no bytes behind.
    EXPECT_EQ(ReadFile("full/plays.csv"), "#Fields: A,B\r\nfirst,1\r\n");
    ASSERT_EQ(file.WriteRecord({"third", "3"}), cCSVFile::ErrNone);
    file.CloseFile();
    EXPECT_EQ(ReadAll("full/plays.csv"), (std::vector<Fields>{{"first", "1"}, {"third", "3"}}));
}

TEST_F(CSVFileTest, SplitsRecordLinesIntoFields) {
    struct Case {
        std::string line;
        Fields fields;
    };
    // In the line "x"",y",z the two quotes after x stand for one quote, so the comma after them is
    // still inside the field; the quote after y closes it, giving x",y and z. A blank line gives
    // no fields at all, which differs from one empty field.
    const std::vector<Case> cases = {
        {"a,b,c", {"a", "b", "c"}},
        {"a,b,", {"a", "b", ""}}, // a closing separator gives one more, empty field
        {"\"x,y\",", {"x,y", ""}},
        {" a , b ", {" a ", " b "}}, // fields are not trimmed
        {"\"he said \"\"hi\"\"\",2", {"he said \"hi\"", "2"}},
        {"\"x\"\",y\",z", {"x\",y", "z"}}, // a doubled quote before the separator does not close
        {"\"\",x", {"", "x"}},
        {"\"open,rest", {"open,rest"}}, // no closing quote: the rest of the line
        {"a,\"", {"a", "\""}},          // a quote as the last character starts no quoted field
        {"a\fb,c\f", {"ab", "c"}},      // form feeds are dropped
        {"", {}},
    };
    // With the names given here, the first case is read as a record and not as field names. The
    // records hold from none to three fields against two names, as a record's length is not
    // checked against them.
    std::string text = "#Fields: one,two\r\n";
    for (const Case& c : cases) {
        text += c.line + "\r\n";
    }
    WriteFile("in.csv", text);
    const std::vector<Fields> records = ReadAll("in.csv");
    ASSERT_EQ(records.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(records[i], cases[i].fields) << cases[i].line;
    }
}

TEST_F(CSVFileTest, FirstOrdinaryLineNamesTheFieldsOnlyWithoutAFieldsHeader) {
    // The second name has a blank before its quote, so it does not begin with one and keeps its
    // quotes after trimming; the third begins with a quote and loses both.
    WriteFile("named.csv", "#Remark: hand made\r\n#NoColon\r\nName, \"Len\" ,\"X\"\r\n1,2,3\r\n");
    cCSVFile file;
    ASSERT_EQ(file.OpenFile(Path("named.csv"), ""), cCSVFile::ErrNone);
    // Quotes go only from a name that begins with one; every name is trimmed.
    EXPECT_EQ(file.Fields(), (Fields{"Name", "\"Len\"", "X"}));
    EXPECT_EQ(file.UnknownHeaders(), (Fields{"Remark: hand made", "NoColon"}));
    Fields record;
    ASSERT_EQ(file.ReadRecord(record), cCSVFile::ErrNone);
    // The line that gave the names is used up by OpenFile, so the first record is the line after
    // it.
    EXPECT_EQ(record, (Fields{"1", "2", "3"}));
    EXPECT_EQ(file.ReadRecord(record), cCSVFile::ErrEndOfFile);
    file.CloseFile();

    // Directive names are matched without regard to case.
    WriteFile("fields.csv", "#fields: A,B\nx,y\n");
    // The lines of this file end in a lone LF, which the reader accepts as well as CR LF.
    EXPECT_EQ(ReadAll("fields.csv"), (std::vector<Fields>{{"x", "y"}}));

    WriteFile("headers-only.csv", "#Version: 2\r\n");
    ASSERT_EQ(file.OpenFile(Path("headers-only.csv"), ""), cCSVFile::ErrNone);
    EXPECT_EQ(file.FormatVersion(), "2");
    EXPECT_EQ(file.NumberFields(), 0);
    EXPECT_EQ(file.ReadRecord(record), cCSVFile::ErrEndOfFile);
}

TEST_F(CSVFileTest, TabSeparatedFiles) {
    cCSVFile file;
    // The extension is matched without regard to case, so .TSV selects the tab when no separator
    // is given.
    ASSERT_EQ(file.CreateFile(Path("plays.TSV"), false, "1", ""), cCSVFile::ErrNone);
    EXPECT_EQ(file.Separator(), "\t");
    ASSERT_EQ(file.WriteHeader(&m_app), cCSVFile::ErrNone);
    ASSERT_EQ(file.WriteFields({"A", "B"}), cCSVFile::ErrNone);
    // What needs quotes depends on the separator in use: here the comma is plain data and the tab
    // must be quoted.
    ASSERT_EQ(file.WriteRecord({"x,y", "tab\there"}), cCSVFile::ErrNone);
    file.CloseFile();
    const std::string text = ReadFile("plays.TSV");
    EXPECT_NE(text.find("#Separator: \t\r\n#Date: "), std::string::npos);
    EXPECT_NE(text.find("#Fields: A\tB\r\nx,y\t\"tab\there\"\r\n"), std::string::npos);
    EXPECT_EQ(ReadAll("plays.TSV"), (std::vector<Fields>{{"x,y", "tab\there"}}));

    // "#Separator: " keeps a tab, as only blanks are trimmed from a directive's value.
    WriteFile("sep.txt", "#Separator: \t\r\n#Fields: A\tB\r\n1,5\t2\r\n");
    ASSERT_EQ(file.OpenFile(Path("sep.txt"), ""), cCSVFile::ErrNone);
    EXPECT_EQ(file.Separator(), "\t");
    EXPECT_EQ(file.NumberFields(), 2);
    file.CloseFile();
    EXPECT_EQ(ReadAll("sep.txt"), (std::vector<Fields>{{"1,5", "2"}}));

    // Neither extension nor directive: the first ordinary line decides.
    WriteFile("guess.txt", "A\tB\r\n1,5\t2\r\n");
    // The first line holds a tab, so tab is the separator and the comma in "1,5" is data.
    EXPECT_EQ(ReadAll("guess.txt"), (std::vector<Fields>{{"1,5", "2"}}));
    WriteFile("guess2.txt", "A,B\r\n1\t5,2\r\n");
    // The first line has a comma and no tab, so comma is chosen; the tab in a later record does
    // not change that.
    EXPECT_EQ(ReadAll("guess2.txt"), (std::vector<Fields>{{"1\t5", "2"}}));
}

TEST_F(CSVFileTest, FindsFieldsByNameWithTheOptionalSuffix) {
    // The blank before Len is part of the line but not of the name, as names are trimmed when
    // read.
    WriteFile("f.csv", "#Fields: Title,Artist-, Len\r\n");
    cCSVFile file;
    ASSERT_EQ(file.OpenFile(Path("f.csv"), ""), cCSVFile::ErrNone);
    struct Case {
        std::string name, suffix;
        int32_t index;
        bool suffixFound;
    };
    // The name itself is looked for first, without regard to case or surrounding blanks, and after
    // that the name with the suffix added. With the suffix "-", "Artist" misses and "Artist-" is
    // found at 1, so the flag is set; asking for "Artist-" matches at once and leaves it false. An
    // empty name is not found, with a suffix or without.
    const std::vector<Case> cases = {
        {"title", "", 0, false},     {" LEN ", "", 2, false},    {"Artist", "", -1, false},
        {"Artist", "-", 1, true},    {"Artist-", "-", 1, false}, {"", "-", -1, false},
        {"Missing", "-", -1, false},
    };
    for (const Case& c : cases) {
        file.SetOptionalFieldSuffix(c.suffix);
        bool found = false;
        EXPECT_EQ(file.GetFieldIndex(c.name, found), c.index) << c.name << "/" << c.suffix;
        EXPECT_EQ(found, c.suffixFound) << c.name << "/" << c.suffix;
    }
    file.SetOptionalFieldSuffix("");
    bool found = false;
    // The record comes from the caller, not from the file: the open file supplies just the names,
    // and the name's index 1 picks "a".
    EXPECT_EQ(file.GetFieldFromRecordData("artist-", {"t", "a", "9"}, found), "a");
    // Len has index 2 but the record ends at index 1, so the value is empty rather than read past
    // the end.
    EXPECT_EQ(file.GetFieldFromRecordData("Len", {"t", "a"}, found), ""); // short record
    EXPECT_EQ(file.GetFieldFromRecordData("Len", {}, found), "");
    EXPECT_FALSE(found);
}

TEST_F(CSVFileTest, ReadsTimeFieldsAsSeconds) {
    WriteFile("t.csv", "#Fields: Length\r\n");
    cCSVFile file;
    ASSERT_EQ(file.OpenFile(Path("t.csv"), ""), cCSVFile::ErrNone);
    struct Case {
        std::string text;
        float seconds;
    };
    // Parts count from the right as seconds, minutes and hours: 01:02:03.50 is 3600 + 120 + 3.5 =
    // 3723.5. An apostrophe divides like a colon, a number without either is plain seconds, and an
    // empty text is zero.
    const std::vector<Case> cases = {
        {"1:23", 83.0f},
        {"1'23", 83.0f},
        {"01:23", 83.0f},
        {"1:23.5", 83.5f},
        {"12:34.56", 754.56f},
        {"0:00:30", 30.0f},
        {"01:02:03.50", 3723.5f},
        {"83", 83.0f},
        {"83.5", 83.5f},
        {"3723", 3723.0f},
        {"", 0.0f},
    };
    for (const Case& c : cases) {
        bool found = false;
        // Values such as 754.56 have no exact float form, so the comparison allows gtest's small
        // rounding difference.
        EXPECT_FLOAT_EQ(file.GetFieldAsTimeFromRecordData("Length", {c.text}, found), c.seconds) << c.text;
    }
}

TEST_F(CSVFileTest, ErrorTexts) {
    // The codes are written as numbers so that a renumbered constant shows up here. Code 4 is left
    // out because its text depends on the mode and is checked after the loop.
    const std::vector<std::pair<int32_t, std::string>> texts = {
        {0, "No Error"},
        {1, "You already have a CSV file open."},
        {2, "Invalid Parameter"},
        {3, ""},
        {100, "The file you are overwriting could not be deleted."},
        {101, "The file you are opening already exists"},
        {102, "The file does not exist"},
        {103, "Error writing data to the file"},
        {105, "Error reading data from the file"},
        {106, "Unknown Error Code"},
        {5, "Unknown Error Code"},
        {-1, "Unknown Error Code"},
    };
    cCSVFile file;
    for (const auto& [code, text] : texts) {
        EXPECT_EQ(file.GetErrorSring(code), text) << code;
    }
    // The wrong-mode text names what the file is open for.
    EXPECT_EQ(file.GetErrorSring(4), "There is no file open to read or write from");
    ASSERT_EQ(file.CreateFile(Path("e.csv"), false, "1", ""), cCSVFile::ErrNone);
    EXPECT_EQ(file.GetErrorSring(4), "You tried to read from a file open for writing");
    file.CloseFile();
    // Nothing was written to this file, so it is empty; an empty file still opens for reading.
    ASSERT_EQ(file.OpenFile(Path("e.csv"), ""), cCSVFile::ErrNone);
    EXPECT_EQ(file.GetErrorSring(4), "You tried to write to file open for reading");
}

TEST_F(CSVFileTest, OperationsReturnTheirErrorCodes) {
    WriteFile("old.csv", "old,content\r\n");
    WriteFile("plain-file", "x");
    cCSVFile file;
    Fields record;

    EXPECT_EQ(file.WriteRecord({"a"}), cCSVFile::ErrWrongMode);
    EXPECT_EQ(file.ReadRecord(record), cCSVFile::ErrWrongMode);
    EXPECT_EQ(file.WriteHeader(&m_app), cCSVFile::ErrWrongMode);
    EXPECT_EQ(file.WriteFields({"a"}), cCSVFile::ErrWrongMode);
    EXPECT_EQ(file.WriteCustomHeader("a", "b"), cCSVFile::ErrWrongMode);
    // This call returns text and no error code, so with no file open it can answer only with an
    // empty string.
    EXPECT_EQ(file.ReadRecordAsString(), "");

    EXPECT_EQ(file.CreateFile("", true, "1", ""), cCSVFile::ErrInvalidParameter);
    EXPECT_EQ(file.AppendFile("", "1", ""), cCSVFile::ErrInvalidParameter);
    EXPECT_EQ(file.OpenFile("", ""), cCSVFile::ErrInvalidParameter);
    EXPECT_EQ(file.OpenFile(Path("missing.csv"), ""), cCSVFile::ErrFileMissing);
    // Without leave to overwrite, an existing file is refused and, as the next check shows, its
    // content stays untouched.
    EXPECT_EQ(file.CreateFile(Path("old.csv"), false, "1", ""), cCSVFile::ErrFileExists);
    EXPECT_EQ(ReadFile("old.csv"), "old,content\r\n");
    // A folder path through a plain file cannot be created.
    EXPECT_EQ(file.CreateFile(Path("plain-file/new.csv"), false, "1", ""), cCSVFile::ErrOpenFailed);
    EXPECT_EQ(file.AppendFile(Path("plain-file/new.csv"), "1", ""), cCSVFile::ErrOpenFailed);
    // Not even the super-user may delete a file of the process file system.
    EXPECT_EQ(file.CreateFile("/proc/self/status", true, "1", ""), cCSVFile::ErrDeleteFailed);
    // None of the failed attempts above leaves the object half open, so it can be used for the
    // next file without CloseFile.
    EXPECT_EQ(file.FileMode(), cCSVFile::ModeNone);

    ASSERT_EQ(file.CreateFile(Path("old.csv"), true, "1", ""), cCSVFile::ErrNone);
    // Creating the file empties the old one at once and writes nothing itself; headers appear only
    // when their methods are called.
    EXPECT_EQ(ReadFile("old.csv"), "");
    EXPECT_EQ(file.CreateFile(Path("other.csv"), true, "1", ""), cCSVFile::ErrAlreadyOpen);
    EXPECT_EQ(file.AppendFile(Path("other.csv"), "1", ""), cCSVFile::ErrAlreadyOpen);
    EXPECT_EQ(file.OpenFile(Path("old.csv"), ""), cCSVFile::ErrAlreadyOpen);
    // The refused calls did not disturb the file that is open: it is still in write mode.
    EXPECT_EQ(file.FileMode(), cCSVFile::ModeWrite);
    EXPECT_EQ(file.WriteHeader(nullptr), cCSVFile::ErrInvalidParameter);
    // A record with no fields is refused, while a record of one empty field is valid and is
    // written as a pair of quotes.
    EXPECT_EQ(file.WriteRecord({}), cCSVFile::ErrInvalidParameter);
    EXPECT_EQ(file.ReadRecord(record), cCSVFile::ErrWrongMode);
    file.CloseFile();

    ASSERT_EQ(file.OpenFile(Path("old.csv"), ""), cCSVFile::ErrNone);
    EXPECT_EQ(file.WriteRecord({"a"}), cCSVFile::ErrWrongMode);
    EXPECT_EQ(file.WriteHeader(&m_app), cCSVFile::ErrWrongMode);
    EXPECT_EQ(file.ReadRecord(record), cCSVFile::ErrEndOfFile);
    file.CloseFile();

    // A device is no record file: it is not opened, so none can hold up a writer (a FIFO would
    // wait for a reader).
    EXPECT_EQ(file.AppendFile("/dev/full", "1", ","), cCSVFile::ErrOpenFailed);
    // The error code alone does not tell a device from a folder that cannot be made; errno carries
    // that reason, so it is read before any other file call can change it.
    EXPECT_EQ(errno, FileHelper::NotARegularFile);
    // Reading reports a device as a missing file, unlike appending, which reports that it could
    // not open it.
    EXPECT_EQ(file.OpenFile("/dev/null", ","), cCSVFile::ErrFileMissing);

    // A disk that takes no data: every write fails.
    FileHelper::FailWritesForTests("full.csv");
    // Opening succeeds because it puts no data into the file; the failure first shows on the write
    // that follows.
    ASSERT_EQ(file.AppendFile(Path("full.csv"), "1", ","), cCSVFile::ErrNone);
    EXPECT_EQ(file.WriteRecord({"a"}), cCSVFile::ErrWriteFailed);
    EXPECT_EQ(file.WriteHeader(&m_app), cCSVFile::ErrWriteFailed);
    file.CloseFile();
    // The setting outlives this object, so it is cleared here to keep it from failing writes in
    // later tests.
    FileHelper::FailWritesForTests("");
}

TEST_F(CSVFileTest, AppendingToAFileWithRecordsWritesNoHeaders) {
    // The content is 14 + 9 + 7 = 30 bytes, above the limit of 20 under which an appended file
    // still gets headers.
    WriteFile("log.csv", "#Fields: A,B\r\nfirst,1\r\ncut off");
    cCSVFile file;
    ASSERT_EQ(file.AppendFile(Path("log.csv"), "1", ""), cCSVFile::ErrNone);
    // The three header calls report success though they write nothing, so a caller can make the
    // same calls for a new file and for one that has records.
    EXPECT_EQ(file.WriteHeader(&m_app), cCSVFile::ErrNone);
    EXPECT_EQ(file.WriteFields({"A", "B"}), cCSVFile::ErrNone);
    EXPECT_EQ(file.WriteCustomHeader("X", "y"), cCSVFile::ErrNone);
    EXPECT_EQ(file.WriteRecord({"second", "2"}), cCSVFile::ErrNone);
    EXPECT_EQ(file.WriteRecord({"third", "3"}), cCSVFile::ErrNone);
    file.CloseFile();
    // The line the last writer left unfinished is ended, so no record runs into it.
    EXPECT_EQ(ReadFile("log.csv"), "#Fields: A,B\r\nfirst,1\r\ncut off\r\nsecond,2\r\nthird,3\r\n");

    // A file of no more than 20 bytes counts as new: the headers are written.
    WriteFile("short.tsv", "#Note: 20 bytes ..\r\n");
    // The line is exactly 20 bytes with its CR LF, the largest size that still counts as new.
    ASSERT_EQ(file.AppendFile(Path("short.tsv"), "7", ""), cCSVFile::ErrNone);
    EXPECT_EQ(file.Separator(), "\t");
    EXPECT_EQ(file.WriteFields({"A", "B"}), cCSVFile::ErrNone);
    EXPECT_EQ(file.WriteRecord({"x", "y"}), cCSVFile::ErrNone);
    file.CloseFile();
    EXPECT_EQ(ReadFile("short.tsv"), "#Note: 20 bytes ..\r\n#Fields: A\tB\r\nx\ty\r\n");

    // A missing file is created.
    ASSERT_EQ(file.AppendFile(Path("new.csv"), "1", ","), cCSVFile::ErrNone);
    EXPECT_EQ(file.WriteRecord({"n"}), cCSVFile::ErrNone);
    file.CloseFile();
    EXPECT_EQ(ReadFile("new.csv"), "n\r\n");
}

TEST_F(CSVFileTest, AReaderAtTheEndSeesRecordsAppendedLater) {
    WriteFile("live.csv", "#Fields: A\r\none\r\n");
    cCSVFile reader;
    ASSERT_EQ(reader.OpenFile(Path("live.csv"), ""), cCSVFile::ErrNone);
    EXPECT_EQ(reader.ReadRecordAsString(), "one");
    // At the end the result is an empty string, the same as for a blank line; ReadRecord tells the
    // two apart by its code.
    EXPECT_EQ(reader.ReadRecordAsString(), "");
    Fields record;
    EXPECT_EQ(reader.ReadRecord(record), cCSVFile::ErrEndOfFile);

    cCSVFile writer;
    // The writer is a second object because the reader keeps its file open. The file's 17 bytes
    // would count as new, but no header method is called, so only the record is added.
    ASSERT_EQ(writer.AppendFile(Path("live.csv"), "1", ","), cCSVFile::ErrNone);
    ASSERT_EQ(writer.WriteRecord({"two", "2"}), cCSVFile::ErrNone);
    // The reader goes on from where it stopped, without being opened again, and the writer has not
    // been closed: the record was in the file as soon as WriteRecord returned.
    ASSERT_EQ(reader.ReadRecord(record), cCSVFile::ErrNone);
    EXPECT_EQ(record, (Fields{"two", "2"}));
}

TEST_F(CSVFileTest, ClosingResetsTheFileButKeepsTheOptionalSuffix) {
    WriteFile("r.tsv", "#Software: X\r\n#Odd: 1\r\n#Fields: A\tB\r\n");
    cCSVFile file;
    // The suffix is a setting of the object, not of the file: it is given before opening and
    // outlasts both the opening and the closing.
    file.SetOptionalFieldSuffix("-");
    ASSERT_EQ(file.OpenFile(Path("r.tsv"), ""), cCSVFile::ErrNone);
    file.CloseFile();
    EXPECT_EQ(file.FileMode(), cCSVFile::ModeNone);
    EXPECT_EQ(file.filename(), "");
    EXPECT_EQ(file.Separator(), ",");
    EXPECT_EQ(file.Software(), "");
    EXPECT_EQ(file.NumberFields(), 0);
    // With no names the list still holds one empty entry, so its size is not the number of fields;
    // NumberFields gives the true zero.
    EXPECT_EQ(file.Fields(), (Fields{""}));
    EXPECT_TRUE(file.UnknownHeaders().empty());
    EXPECT_EQ(file.OptionalFieldSuffix(), "-");
}

} // namespace

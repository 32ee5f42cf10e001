// Tests of the trace log, the trace level start-up and the error reports.
#include "foundation/twGeneral.h"

#include "platform/AppInfo.h"
#include "platform/Clock.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/IniRegistryHelper.h"
#include "support/TestDataRoot.h"

#include <cerrno>
#include <regex>

namespace {

using IniRegistryHelper::Hive;

// Drives twGeneral's trace under a clock the tests set by hand and compares the log file's exact
// text, or the messages recorded in place of message boxes, with what is expected. A test that
// wants a trace first sets a level through GeneralHelper, then calls DebugLog and reads the file
// back by its date through TraceFile, TodaysTrace or Indents. The indent carries over from one
// line to the next, so the order of the calls within a test matters. SetUp clears that state, and
// the level and start-up tests put their own settings back between the cases of a table.
class TraceLogTest : public PlatformTest {
protected:
    // twGeneral keeps its state between calls, so it is reset for each test; otherwise an indent
    // left open by one test would shift the expected lines of the next.
    void SetUp() override {
        PlatformTest::SetUp();
        twGeneral::ResetForTests();
    }

    // The default trace file of a day "yyyymmdd", below the data root.
    std::string TraceFile(const std::string& date) const {
        return "Windows/DebugFiles/" + AppInfo::ExeName() + "." + date + ".log";
    }
    // Fits only while the clock stands on 14 December 2026, where the fixture leaves it; tests
    // that move the date name their file through TraceFile.
    std::string TodaysTrace() const { return ReadFile(TraceFile("20261214")); }

    // The indent of each written line: blanks between the USER column and the text, less one.
    std::vector<std::size_t> Indents() const {
        std::vector<std::size_t> indents;
        const std::string trace = TodaysTrace();
        const std::string column = " U:    0";
        for (std::size_t at = trace.find(column); at != std::string::npos; at = trace.find(column, at + 1)) {
            const std::size_t textStart = trace.find_first_not_of(' ', at + column.size());
            // One blank always parts the column from the text and is not indent: five blanks after
            // the column give 5 - 1 = 4. A line without text would break this sum, so callers log
            // only texts that are not empty and do not begin with a blank.
            indents.push_back(textStart - (at + column.size()) - 1);
        }
        return indents;
    }
};

TEST_F(TraceLogTest, LevelFilterDecidesWhichLinesAreWritten) {
    struct Case {
        int32_t current;
        int32_t message;
        bool written;
    };
    // A message level of -1 counts as 5: written from level 5 up (and at -1, everything), not
    // below it.
    const Case cases[] = {
        {5, 5, true},   {5, -1, true}, {5, 10, false}, {10, 10, true}, {10, 5, true},  {10, -1, true},
        {-1, 10, true}, {-1, 5, true}, {-1, -1, true}, {7, 5, true},   {7, 10, false}, {0, 5, false},
        {0, -1, false}, {4, 4, true},  {4, 5, false},  {4, -1, false}, {1, -1, false},
    };
    // The cases add to one file, so each needs a text of its own; a shared text would be found
    // from an earlier case that was written.
    int32_t n = 0;
    for (const Case& c : cases) {
        GeneralHelper::SetDebugLevel(c.current);
        const std::string text = "case " + std::to_string(++n) + " end";
        twGeneral::DebugLog(text, c.message, 0);
        EXPECT_EQ(TodaysTrace().find(" " + text + "\r\n") != std::string::npos, c.written)
            << "level " << c.current << " message " << c.message;
    }
}

// Sets no level and so relies on the fixture leaving it at 0. The folder is made only when a line
// is really written, not when DebugLog is called.
TEST_F(TraceLogTest, LevelZeroCreatesNoFolder) {
    twGeneral::DebugLog("never", -1, 1);
    EXPECT_FALSE(FileHelper::FolderExists(Path("Windows/DebugFiles")));
}

// The third argument moves the indent: 1 writes the line and then indents by 4, 2 takes 4 back
// before writing and stops at 0, 3 goes back to 0 before writing, and 0 leaves it alone. A line
// the level filters out must not move it, or the detail pair at level 10 would shift what follows.
TEST_F(TraceLogTest, IndentFollowsCodesOnlyForWrittenLines) {
    GeneralHelper::SetDebugLevel(5);
    const struct {
        const char* text;
        int32_t level;
        int32_t code;
    } steps[] = {
        {"Start A", 5, 1},        {"inside A", 5, 0},   {"Start detail", 10, 1}, {"Finish detail", 10, 2},
        {"still inside A", 5, 0}, {"Finish A", 5, 2},   {"Finish extra", 5, 2},  {"Start B", -1, 1},
        {"Start C", 5, 1},        {"reset line", 5, 3}, {"after reset", 5, 0},
    };
    for (const auto& step : steps) {
        twGeneral::DebugLog(step.text, step.level, step.code);
    }
    // Nine of the eleven steps are written. "Start B" has level -1, which counts as 5, so it is
    // written at 0 and puts "Start C" at 4; the extra finish before it stays at 0 rather than
    // going below.
    EXPECT_EQ(Indents(), (std::vector<std::size_t>{0, 4, 4, 0, 0, 0, 4, 0, 0}));
}

// Milliseconds are rounded to hundredths, a half going up, but held at 99 so that they never carry
// into the seconds: 125 gives 12.5 and so 13, while 996 gives 99.6 and stays 99 instead of
// becoming 100. The text begins with "Start" but has code 0, so no line is indented: the code
// decides, not the words.
TEST_F(TraceLogTest, LineLayoutAndHundredths) {
    GeneralHelper::SetDebugLevel(5);
    const int64_t ten = Clock::NowUtcMs();
    const struct {
        int64_t ms;
        const char* stamp;
    } cases[] = {{0, "10:00:00.00"},   {4, "10:00:00.00"},   {125, "10:00:00.13"},
                 {994, "10:00:00.99"}, {996, "10:00:00.99"}, {61999, "10:01:01.99"}};
    std::string expected;
    for (const auto& c : cases) {
        Clock::SetManual(ten + c.ms);
        twGeneral::DebugLog("Start cmdPlay_Click", 5, 0);
        expected += std::string(c.stamp) + " G:    0 U:    0 Start cmdPlay_Click\r\n";
    }
    EXPECT_EQ(TodaysTrace(), expected);
}

// A peer's 64 KiB line or a megabyte answer is traced as its start and its length, at every
// level; a line up to the bound stays whole.
TEST_F(TraceLogTest, ALongLineIsCutToItsStartAndItsLength) {
    GeneralHelper::SetDebugLevel(-1);
    const std::string whole(twGeneral::TraceLineCharacters, 'w');
    const std::string answer = "SET STATUSXML " + std::string(5 * 1024 * 1024, 'x');
    twGeneral::DebugLog(whole, 5, 0);
    twGeneral::DebugLog(answer, 10, 0);
    // The number is the length of the whole text, not of the part left out: 14 characters of "SET
    // STATUSXML " and 5 * 1024 * 1024 = 5242880 more make 5242894.
    const std::string cut = answer.substr(0, twGeneral::TraceLineCharacters) + "... (5242894 characters)";
    EXPECT_EQ(TodaysTrace(),
              "10:00:00.00 G:    0 U:    0 " + whole + "\r\n10:00:00.00 G:    0 U:    0 " + cut + "\r\n");
    EXPECT_EQ(twGeneral::TraceExcerpt(whole), whole);
    EXPECT_EQ(twGeneral::TraceExcerpt(answer), cut);
}

// Both the stamp and the date in the file name follow local time, also while summer time shifts it
// from UTC.
TEST_F(TraceLogTest, LocalTimeInSummer) {
    GeneralHelper::SetDebugLevel(5);
    SetNowLocal(2026, 7, 1, 10, 0, 0);
    twGeneral::DebugLog("x", 5, 0);
    EXPECT_EQ(ReadFile(TraceFile("20260701")), "10:00:00.00 G:    0 U:    0 x\r\n");
}

// The trace level decides on the two memory columns, not the level of the message: at 10 the level
// 5 line has them too. At -1 everything is written, yet without the columns.
TEST_F(TraceLogTest, MemoryColumnsOnlyFromLevelTen) {
    GeneralHelper::SetDebugLevel(10);
    twGeneral::DebugLog("Start Split:Cue", 10, 1);
    twGeneral::DebugLog("detail", 5, 0);
    const std::regex withMemory(
        "10:00:00\\.00 [ 0-9]{9}[0-9] [ 0-9]{9}[0-9] G:    0 U:    0 Start Split:Cue\r\n"
        "10:00:00\\.00 [ 0-9]{9}[0-9] [ 0-9]{9}[0-9] G:    0 U:    0     detail\r\n");
    EXPECT_TRUE(std::regex_match(TodaysTrace(), withMemory)) << TodaysTrace();

    int64_t workingSet = 0;
    int64_t swap = 0;
    twGeneral::GetProcessMemory(workingSet, swap);
    EXPECT_GT(workingSet, 0);

    // "Start Split:Cue" was never finished, so an indent of 4 is still open; the reset clears it
    // before the next line, which is expected without one.
    twGeneral::ResetForTests();
    GeneralHelper::SetDebugLevel(-1);
    SetNowLocal(2026, 12, 15, 10, 0, 0);
    twGeneral::DebugLog("everything", 10, 0);
    EXPECT_EQ(ReadFile(TraceFile("20261215")), "10:00:00.00 G:    0 U:    0 everything\r\n");
}

// The file is chosen for each line from its own time, not once per run: 23:59:59 and 1.5 seconds
// make 00:00:00.50 of the next day.
TEST_F(TraceLogTest, LinesAfterMidnightGoToTheNextDaysFile) {
    GeneralHelper::SetDebugLevel(5);
    SetNowLocal(2026, 12, 14, 23, 59, 59);
    twGeneral::DebugLog("before", 5, 0);
    Clock::Advance(1.5);
    twGeneral::DebugLog("after", 5, 0);
    EXPECT_EQ(ReadFile(TraceFile("20261214")), "23:59:59.00 G:    0 U:    0 before\r\n");
    EXPECT_EQ(ReadFile(TraceFile("20261215")), "00:00:00.50 G:    0 U:    0 after\r\n");
}

// Either kind of slash counts as a closing separator, and one is added only where there is none.
// The path ending in a backslash must still lead to the same Traces folder.
TEST_F(TraceLogTest, RegistryFolderGetsOneClosingSeparator) {
    const struct {
        std::string configured;
        std::string stored;
    } cases[] = {
        {Root() + "/Traces", Root() + "/Traces/"},
        {Root() + "/Traces/", Root() + "/Traces/"},
        {Root() + "/Traces\\", Root() + "/Traces\\"},
    };
    GeneralHelper::SetDebugLevel(5);
    for (const auto& c : cases) {
        twGeneral::ResetForTests();
        // A folder already stored would be used as it is, so it is emptied for the registry's
        // value to be read in each case.
        GeneralHelper::SetDebugPath("");
        ASSERT_TRUE(IniRegistryHelper::WriteRegistryString(Hive::LocalMachine, "SOFTWARE\\Tarnwell",
                                                           "DebugPath", c.configured));
        twGeneral::DebugLog("into " + c.configured, 5, 0);
        EXPECT_EQ(GeneralHelper::DebugPath(), c.stored);
        EXPECT_NE(
            ReadFile("Traces/" + AppInfo::ExeName() + ".20261214.log").find("into " + c.configured + "\r\n"),
            std::string::npos);
    }
    EXPECT_FALSE(FileHelper::FolderExists(Path("Windows/DebugFiles")));
}

// A plain file stands where a parent folder is needed, so creating the folder fails on each
// attempt; three lines must still raise only one message.
TEST_F(TraceLogTest, FolderThatCannotBeCreatedIsReportedOnce) {
    WriteFile("blocker", "a file where the folder should be");
    const std::string folder = Root() + "/blocker/Trace/";
    ASSERT_TRUE(IniRegistryHelper::WriteRegistryString(Hive::LocalMachine, "SOFTWARE\\Tarnwell", "DebugPath",
                                                       folder));
    GeneralHelper::SetDebugLevel(5);
    for (int32_t i = 0; i < 3; ++i) {
        twGeneral::DebugLog("line", 5, 0);
    }
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_EQ(Messages.Messages[0].Text, "The Debug Files folder could not be created in '" + folder + "'!");
    EXPECT_EQ(Messages.Messages[0].Title, AppInfo::Title());
    EXPECT_EQ(Messages.Messages[0].IconKind, MessageService::Icon::Exclamation);
    EXPECT_EQ(Messages.Messages[0].ButtonSet, MessageService::Buttons::OK);
    // Any line raises it, a peer's or a timer's too: it holds none of them up.
    EXPECT_FALSE(Messages.Messages[0].Modal);
}

// The switch wins over the registry and is read in any case of letters. Without a value, or with
// one it does not know such as 5, it means 10.
TEST_F(TraceLogTest, DebugSwitchAndRegistrySetTheLevel) {
    ASSERT_TRUE(
        IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, "SOFTWARE\\Tarnwell", "DebugMode", 7));
    const struct {
        const char* commandLine;
        int32_t level;
    } cases[] = {
        {"/DEBUG", 10},          {"/debug=normal", 5},
        {"/DEBUG=MEDIUM", 5},    {"/PROFILE=STUDIO /DEBUG=MAX /SILENT ", 10},
        {"/DEBUG=5", 10},        {"/DEBUG=NONE", 0},
        {"/DEBUG=OFF", 0}, // 0 although the registry holds 7: it is not read
        {"/PROFILE=STUDIO ", 7},
    };
    for (const auto& c : cases) {
        // Only a level of 0 is open to being set, so the level of the case before must be cleared
        // first.
        GeneralHelper::SetDebugLevel(0);
        GeneralHelper::SetCommandLine(c.commandLine);
        twGeneral::InitialiseDebugMode();
        EXPECT_EQ(GeneralHelper::DebugLevel(), c.level) << c.commandLine;
    }
    // Once set, the level stays for the rest of the run.
    GeneralHelper::SetCommandLine("/DEBUG=NORMAL");
    // The last case left 7 and this switch alone would give 5, so 7 shows that the second call
    // changed nothing.
    twGeneral::InitialiseDebugMode();
    EXPECT_EQ(GeneralHelper::DebugLevel(), 7);
}

// Context and error text are trimmed, and an error text of blanks alone counts as none, which
// drops the whole part about the description. With true as the last argument the report goes to
// the trace only; with false it is also shown, and the text returned is the text shown.
TEST_F(TraceLogTest, ReportProblemTexts) {
    GeneralHelper::SetDebugLevel(5);
    const struct {
        const char* context;
        const char* errorText;
        const char* message;
    } cases[] = {
        {"opening a temporary file 'a.tmp'", "", "There was a problem opening a temporary file 'a.tmp'"},
        {"  writing Settings.ini  ", "   ", "There was a problem writing Settings.ini"},
        {" reading the log ", "  Disk full  ",
         "There was a problem reading the log and the error's description was reported as : \n\n\"Disk "
         "full\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(twGeneral::ReportProblem(c.context, c.errorText, true), c.message);
        EXPECT_NE(TodaysTrace().find(std::string(" ") + c.message + "\r\n"), std::string::npos);
    }
    EXPECT_TRUE(Messages.Messages.empty());

    const std::string shown = twGeneral::ReportProblem("saving", "Access denied", false);
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_EQ(Messages.Messages[0].Text, shown);
    EXPECT_EQ(Messages.Messages[0].IconKind, MessageService::Icon::Exclamation);
    EXPECT_EQ(Messages.Messages[0].Title, AppInfo::Title());
}

// Number 0 means no error, and a number the system has no description for is treated alike, so no
// "Unknown error" wording reaches the user.
TEST_F(TraceLogTest, ShowErrorDescribesTheErrorNumber) {
    EXPECT_EQ(twGeneral::ShowError("copying the log", 0, true), "There was a problem copying the log");
    EXPECT_EQ(twGeneral::ShowError("copying the log", ENOENT, true),
              "There was a problem copying the log and the error's description was reported as : \n\n"
              "\"No such file or directory\"");
    EXPECT_EQ(twGeneral::ShowError("copying the log", 99999, true), "There was a problem copying the log");
}

// The value ends at the next blank or, if quoted, at the closing quote, and an unclosed quote
// hides all the rest. The key keeps its spelling, blanks after the equals sign stay, and each
// occurrence is masked.
TEST_F(TraceLogTest, CommandLineForLogHidesTheUserGuid) {
    const struct {
        const char* line;
        const char* logged;
    } cases[] = {
        {"/PROFILE=STUDIO /USERGUID={1A2B} /SILENT ", "/PROFILE=STUDIO /USERGUID=*** /SILENT "},
        {"/userguid=\"{1A 2B}\" /X", "/userguid=*** /X"},
        {"/UserGuid=\"{1A 2B", "/UserGuid=***"},
        {"/UserGuid={1A2B}", "/UserGuid=***"},
        {"/UserGuid= {1A2B} /X", "/UserGuid= *** /X"},
        {"/UserGuid=a /USERGUID=b", "/UserGuid=*** /USERGUID=***"},
        {"/PROFILE=STUDIO /SILENT", "/PROFILE=STUDIO /SILENT"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(twGeneral::CommandLineForLog(c.line), c.logged);
    }
    // DebugLog masks the text itself, so callers may log a raw command line.
    GeneralHelper::SetDebugLevel(5);
    twGeneral::DebugLog("Read StartupOptions /PROFILE=A /USERGUID={SECRET}", 5, 0);
    EXPECT_EQ(TodaysTrace().find("SECRET"), std::string::npos);
    EXPECT_NE(TodaysTrace().find(" Read StartupOptions /PROFILE=A /USERGUID=***\r\n"), std::string::npos);
}

// Lines that name no peer are bounded all together, generously: a runaway loop must not fill
// the disk. The indent still follows the lines left out.
TEST_F(TraceLogTest, AFloodOfTraceLinesIsBoundedAndCountedWhenTheSecondEnds) {
    GeneralHelper::SetDebugLevel(5);
    twGeneral::DebugLog("Start flood", 5, 1);
    for (int n = 0; n < 100000; ++n) {
        twGeneral::DebugLog("Unknown command", 5, 0);
    }
    twGeneral::DebugLog("Exit flood", 5, 2); // left out as well: 50,002 in all
    // Ends the second; the count of the lines left out then comes before the next line, with the
    // new time.
    Clock::Advance(1);
    twGeneral::DebugLog("after", 5, 0);
    const std::string trace = TodaysTrace();
    EXPECT_LT(trace.size(), 50001u * 60u);
    const std::string tail = "10:00:00.00 G:    0 U:    0     Unknown command\r\n"
                             "10:00:01.00 G:    0 U:    0 50002 lines from the program not logged\r\n"
                             "10:00:01.00 G:    0 U:    0 after\r\n";
    // Must stop the test here: with a shorter trace the unsigned subtraction below would wrap
    // round and substr would throw.
    ASSERT_GT(trace.size(), tail.size());
    EXPECT_EQ(trace.substr(trace.size() - tail.size()), tail);
}

} // namespace

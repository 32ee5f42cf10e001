// The README's promises to a station engineer, held against the tree: the files, folders and
// documents it names exist, the settings keys and environment variables it names are read by
// the program, and the data paths it gives are where the demo station and the program put
// their files.
#include "demo/DemoProfile.h"

#include "foundation/PlayLogFile.h"
#include "foundation/twGeneral.h"
#include "platform/BufferedLogWriter.h"
#include "platform/GeneralHelper.h"
#include "playout/Playout.h"
#include "support/TestDataRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kSource = LUMORA_SOURCE_DIR;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Matches(const std::string& text, const std::regex& pattern) {
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator();
         ++it) {
        found.push_back((*it)[1].str());
    }
    return found;
}

// The names the README puts in backticks.
std::vector<std::string> Quoted() {
    return Matches(ReadText(kSource / "README.md"), std::regex("`([^`\\n]+)`"));
}

// The program's folders: those with a CMakeLists of their own, but the tests, benchmarks and
// build folders.
std::vector<fs::path> ProgramFolders() {
    std::vector<fs::path> folders;
    for (const fs::directory_entry& entry : fs::directory_iterator(kSource)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory() && fs::exists(entry.path() / "CMakeLists.txt") && name != "tests" &&
            name != "bench" && name.rfind("build", 0) != 0) {
            folders.push_back(entry.path());
        }
    }
    return folders;
}

// Every string literal of the program's sources, "\\" read as one backslash; and the names of
// its source files without extension.
struct Sources {
    std::set<std::string> Literals;
    std::set<std::string> FileNames;
};

const Sources& ProgramSources() {
    static const Sources sources = [] {
        Sources found;
        const std::regex literal(R"re("((?:[^"\\\n]|\\.)*)")re");
        for (const fs::path& folder : ProgramFolders()) {
            for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
                const std::string extension = entry.path().extension().string();
                if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) {
                    continue;
                }
                found.FileNames.insert(entry.path().stem().string());
                for (std::string text : Matches(ReadText(entry.path()), literal)) {
                    found.Literals.insert(std::regex_replace(text, std::regex(R"(\\\\)"), "\\"));
                }
            }
        }
        return found;
    }();
    return sources;
}

bool IsLiteral(const std::string& text) {
    return ProgramSources().Literals.count(text) > 0;
}

bool InSomeLiteral(const std::string& piece) {
    for (const std::string& literal : ProgramSources().Literals) {
        if (literal.find(piece) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The pieces of a name between its placeholders ("Player<n>Output": "Player", "Output").
std::vector<std::string> Pieces(const std::string& name) {
    std::vector<std::string> pieces;
    for (std::string piece : Matches(name, std::regex("((?:^|>)[^<>]+)"))) {
        // The separators around a placeholder are the caller's: "Profiles\\<profile>\\Players".
        piece = std::regex_replace(piece, std::regex(R"(^[>\\/]+|[\\/]+$)"), "");
        if (!piece.empty()) {
            pieces.push_back(piece);
        }
    }
    return pieces;
}

class ReadmeTest : public PlatformTest {};

TEST_F(ReadmeTest, TheFilesFoldersAndDocumentsItNamesAreInTheTree) {
    const std::string readme = ReadText(kSource / "README.md");
    // Links to the tree's own files.
    for (const std::string& target : Matches(readme, std::regex(R"(\]\(([^)]+)\))"))) {
        if (target.find("://") == std::string::npos) {
            EXPECT_TRUE(fs::exists(kSource / target)) << target;
        }
    }
    // Every document is linked.
    for (const fs::directory_entry& entry : fs::directory_iterator(kSource / "docs")) {
        if (entry.path().extension() == ".md") {
            const std::string link = "](docs/" + entry.path().filename().string() + ")";
            EXPECT_NE(readme.find(link), std::string::npos) << "no link to " << entry.path().filename();
        }
    }
    // Paths of the tree: a lower-case first folder ("scripts/demo", "tests/<folder>/"), up to
    // the first placeholder or argument; the build folders are made by the build.
    for (const std::string& name : Quoted()) {
        const std::string path = name.substr(0, name.find_first_of(" <"));
        if (path.find('/') == std::string::npos || path.rfind("build", 0) == 0 ||
            !(std::islower(static_cast<unsigned char>(path[0])) || path[0] == '.')) {
            continue;
        }
        EXPECT_TRUE(fs::exists(kSource / path)) << name;
    }
}

TEST_F(ReadmeTest, TheSettingsKeysAndVariablesItNamesAreReadByTheProgram) {
    const std::regex key("^\\$?([A-Z][A-Za-z0-9_]*)(?:=.*|/.*)?$");
    const std::regex section("^\\[([A-Za-z]+)\\]$");
    const std::regex className("^(?:frm|c|u)[A-Z][A-Za-z0-9]*$");
    int checked = 0;
    for (const std::string& name : Quoted()) {
        std::smatch match;
        if (std::regex_match(name, match, section)) {
            EXPECT_TRUE(IsLiteral(match[1].str())) << "no section " << name;
        } else if (std::regex_match(name, className)) {
            EXPECT_TRUE(ProgramSources().FileNames.count(name) > 0) << "no class " << name;
        } else if (name.find('/') == std::string::npos && name.find('<') != std::string::npos) {
            // A family of names: "Player<n>Output", "Split<n>.ini", the registry key of a profile.
            for (const std::string& piece : Pieces(name)) {
                EXPECT_TRUE(InSomeLiteral(piece)) << "no " << piece << " of " << name;
            }
        } else if (std::regex_match(name, match, key) && name.find('.') == std::string::npos) {
            // A class or a program named after its file is no key.
            const std::string word = match[1].str();
            if (ProgramSources().FileNames.count(word) == 0) {
                EXPECT_TRUE(IsLiteral(word)) << "nothing reads " << name;
                ++checked;
            }
        } else if (name.rfind('/', 0) == 0) {
            // A command-line switch: "/DEBUG=<level>".
            EXPECT_TRUE(IsLiteral(name.substr(0, name.find_first_of("=<")))) << "no switch " << name;
        }
    }
    // The keys of the station engineer's section at the least.
    EXPECT_GE(checked, 10);
}

TEST_F(ReadmeTest, TheDataPathsItGivesAreWhereTheFilesGo) {
    // The demo station, one trace line with "/DEBUG" on the command line, one play record.
    DemoProfile::Options options;
    options.Now = SDate{46371, 36000.0f};
    options.BreakCount = 1;
    options.ShortCarts = true;
    DemoProfile::Station station;
    std::string error;
    ASSERT_TRUE(DemoProfile::Build(options, station, error)) << error;
    GeneralHelper::SetCommandLine("/DEBUG");
    twGeneral::InitialiseDebugMode();
    twGeneral::DebugLog("README check", 5, 0);
    GeneralHelper::SetDebugLevel(0);
    ASSERT_TRUE(PlayLogFile(Playout().DataFolder(Playout::LogsKind)).Write(PlayLogRecord{}));
    // The logs are written in batches: what is held reaches the files before they are listed.
    BufferedLogWriter::FlushAll();

    std::set<std::string> made;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(Root())) {
        made.insert(fs::relative(entry.path(), Root()).generic_string() + (entry.is_directory() ? "/" : ""));
    }
    int checked = 0;
    for (const std::string& name : Quoted()) {
        if (name.rfind("ProgramData/", 0) != 0 && name.rfind("Registry/", 0) != 0 &&
            name.rfind("Windows/", 0) != 0) {
            continue;
        }
        ++checked;
        // The demo's profile for "<profile>", anything for another placeholder.
        std::string pattern = std::regex_replace(name, std::regex(R"([.+()\[\]])"), "\\$&");
        pattern = std::regex_replace(pattern, std::regex("<profile>"), "Demo");
        pattern = std::regex_replace(pattern, std::regex("<[^>]+>"), "[^/]+");
        const std::regex path(pattern);
        bool found = false;
        for (const std::string& file : made) {
            found = found || std::regex_match(file, path);
        }
        if (!found) {
            // A folder only the running program makes: each of its names is the program's own.
            for (const std::string& segment : Matches(name, std::regex("([^/]+)"))) {
                EXPECT_TRUE(InSomeLiteral(segment)) << "no " << segment << " of " << name;
            }
        }
    }
    EXPECT_GE(checked, 4);
}

TEST_F(ReadmeTest, TheSlavePortHintWorksWithWhatTheInstallerInstalls) {
    const std::string readme = ReadText(kSource / "README.md");
    ASSERT_NE(readme.find("`nc 127.0.0.1 <port>`"), std::string::npos);
    EXPECT_NE(ReadText(kSource / "scripts/install-deps").find("netcat-openbsd"), std::string::npos);
    EXPECT_NE(ReadText(kSource / "scripts/demo").find("nc 127.0.0.1 $PORT"), std::string::npos);
    // The first demo's build takes minutes, and the script says so before it builds.
    const std::string demo = ReadText(kSource / "scripts/demo");
    EXPECT_LT(demo.find("this takes a few minutes"), demo.find("cmake --build"));
}

} // namespace

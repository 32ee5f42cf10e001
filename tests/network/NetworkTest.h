// Fixture of the network folder's tests: a temporary data root with a profile's tool data
// folder and a program folder, trace lines read back, and a fake of the hardware lines.
#pragma once

#include "foundation/FoundationGlobals.h"
#include "foundation/FoundationState.h"
#include "network/INetworkHardwareLines.h"
#include "platform/AppInfo.h"
#include "platform/GeneralHelper.h"
#include "platform/IniRegistryHelper.h"

#include "support/TestDataRoot.h"
#include "support/TraceLines.h"

#include <algorithm>
#include <string>
#include <vector>

class NetworkTest : public PlatformTest {
protected:
    void SetUp() override {
        FoundationState::ResetForTests();
        PlatformTest::SetUp();
        GeneralHelper::SetDebugLevel(5);
        ProfileName = "Studio";
        ToolDataFolder = Path(kToolFolder);
        AppInfo::SetProgramFolder(Path("program"));
    }
    void TearDown() override {
        PlatformTest::TearDown();
        FoundationState::ResetForTests();
    }

    std::string SettingsFile() const { return Path(kToolFolder + "/Settings.ini"); }
    void WriteSettingsIni(const std::string& text) const { WriteFile(kToolFolder + "/Settings.ini", text); }
    std::string SettingsText() const { return ReadFile(kToolFolder + "/Settings.ini"); }
    // The stored value, or "<none>" for a missing key.
    std::string Key(const std::string& section, const std::string& key) const {
        return IniRegistryHelper::ReadIniString(section, key, "<none>", SettingsFile());
    }
    std::vector<std::string> Keys(const std::string& section) const {
        std::vector<std::string> keys;
        for (const auto& [key, value] : IniRegistryHelper::ReadIniSectionPairs(section, SettingsFile())) {
            keys.push_back(key);
        }
        return keys;
    }
    std::vector<std::string> TraceTexts() const { return TraceLines::AllTextsIn(Path("Windows/DebugFiles")); }
    bool TracedContaining(const std::string& text) const {
        const std::vector<std::string> texts = TraceTexts();
        return std::any_of(texts.begin(), texts.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }

    const std::string kToolFolder = "ProgramData/Quillmarsh/Profiles/Studio/Lumora Network v4.5";
};

// The lines of the cards as the test sets them; it records which cards were asked for.
class FakeHardwareLines : public INetworkHardwareLines {
public:
    std::vector<Line> Cards[4];
    std::vector<int16_t> Asked;

    std::vector<Line> CardLines(int16_t cardNumber) override {
        Asked.push_back(cardNumber);
        return cardNumber >= 1 && cardNumber <= 3 ? Cards[cardNumber] : std::vector<Line>{};
    }
    static Line Selector(bool on) { return Line{1, 150, on}; }
};

// Serial profiles: the code table compiled from the profile file, the packet framing and
// monitor port, the log filter rules, and profiles that are missing or damaged.
#include "network/cNetworkControl.h"

#include "coordinator/cKVTFileSource.h"

#include "NetworkTest.h"

#include <string>
#include <vector>

class SerialProfileTest : public NetworkTest {
protected:
    std::string Profile() const { return Path(kToolFolder + "/Station.sp4"); }
    void WriteProfile(const std::string& text) const { WriteFile(kToolFolder + "/Station.sp4", text); }

    cNetworkControl Network;
};

TEST(SerialProfileActionTest, ValuesCompileByTheirFirstFourLettersInAnyCase) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Group5", "GR5"},
        {"GROUP5", "GR5"},
        {"group 5", "GR5"},
        {"GROUP 12x", "GR12"},
        {"GROUP007", "GR7"},
        {"GROUP", "GR0"},
        {"Groups12", "GR0"},
        {"GROU", "GR0"},
        {"BREAKOUT", "BR"},
        {"break", "BR"},
        {"KILLALL", "KI"},
        {"Test", "TE"},
        {"CART12", "CA12"},
        {"Cart 7", "CA7"},
        {"GR7", "GR7"},
        {"CR", "CR"},
        {"Other", "Other"},
        {"", ""},
        {"GROUP99999999999", "GR2147483647"},
    };
    for (const auto& [value, action] : cases) {
        EXPECT_EQ(cNetworkControl::CompileAction(value), action) << value;
    }
}

TEST(SerialProfileActionTest, OnlyEntriesClosedWithinTheFirst30000CharactersCount) {
    // Entries of exactly 100 characters with their closing NUL.
    const auto entry = [](int number) {
        std::string key = "K" + std::to_string(number);
        key += std::string(99 - key.size() - 7, 'k');
        return key + "=GROUP1" + std::string(1, '\0');
    };
    std::string section;
    for (int i = 1; i <= 300; ++i) {
        section += entry(i);
    }
    ASSERT_EQ(section.size(), cNetworkControl::CodeSectionLimit);
    const std::string last = entry(301);
    // The 300th entry closes on the last character counted; the 301st is lost, whole.
    const std::string table = cNetworkControl::CompileCodeTable(section + last + entry(302));
    EXPECT_NE(table.find(entry(300).substr(0, 92) + "=GR1 "), std::string::npos);
    EXPECT_EQ(table.find("K301"), std::string::npos);
    EXPECT_EQ(table.size(), 300u * (92 + 5));
    // One character less and the 300th is lost too.
    std::string shifted = "x" + section;
    EXPECT_EQ(cNetworkControl::CompileCodeTable(shifted).find("K300"), std::string::npos);
    // A second NUL ends the list.
    EXPECT_EQ(cNetworkControl::CompileCodeTable(std::string("A=KILL\0\0B=TEST\0", 15)), "A=KI ");
}

TEST_F(SerialProfileTest, AProfileGivesItsModeFramingAndCodeTable) {
    WriteProfile("[General]\r\nProfileName=Station\r\nProfileMode=11\r\nMonitorPort=6500\r\n"
                 "[Serial]\r\nSettings=19200,n,8,1\r\nHandshaking=2\r\n"
                 "[CommandCodes]\r\nStartCode=%02\r\nEndCode=%03%0D\r\nPacketLength=5\r\n"
                 "[IncomingSerialCodes]\r\n"
                 "%02X1%03=Group 12\r\n"
                 "A+B=BREAKOUT\r\n"
                 "%2B=KILLALL\r\n"
                 "%%41=BREAK\r\n"
                 "key with blanks=group 1\r\n"
                 "=TEST\r\n"
                 "no equals sign here\r\n"
                 "X1=GR7\r\n"
                 "X1=BREAK\r\n"
                 "@a=CART12\r\n");
    ASSERT_TRUE(Network.ReadSerialProfile(Profile()));
    EXPECT_EQ(Network.SerialProfileMode, 11);
    EXPECT_EQ(Network.SerialMonitorPort, 6500);
    EXPECT_EQ(Network.SerialStartCode, "\x02");
    EXPECT_EQ(Network.SerialEndCode, "\x03\r");
    EXPECT_EQ(Network.SerialPacketLength, 5);
    EXPECT_EQ(Network.SerialControlString,
              "\x02X1\x03=GR12 A B=BR +=KI %%41=BR key with blanks=GR1 X1=GR7 X1=BR @a=CA12 ");
    // Loading does not change the profile name in use.
    EXPECT_EQ(Network.SerialProfileName(), "");

    // A reload replaces every value; what the new file lacks takes its default.
    // A single digit at the very end reads as a code too.
    WriteProfile("[CommandCodes]\r\nEndCode=%0D%4\r\n");
    ASSERT_TRUE(Network.ReadSerialProfile(Profile()));
    EXPECT_EQ(Network.SerialProfileMode, 1);
    EXPECT_EQ(Network.SerialMonitorPort, 0);
    EXPECT_EQ(Network.SerialStartCode, "");
    EXPECT_EQ(Network.SerialEndCode, "\r\x04");
    EXPECT_EQ(Network.SerialPacketLength, 0);
    EXPECT_EQ(Network.SerialControlString, "");
}

TEST_F(SerialProfileTest, CodesBeyondTheFirst30000CharactersOfTheSectionAreLost) {
    // 400 entries of 100 characters each as the section read gives them ("key=value" and a NUL);
    // each compiles to a token of 93: the decoded key of 88, "=", "GR" and a digit, a blank.
    std::string codes;
    for (int i = 1; i <= 400; ++i) {
        const std::string key = "%02" + std::to_string(1000 + i) + std::string(82, 'k') + "%03";
        codes += key + "=GROUP" + std::to_string(i % 10) + "\r\n";
    }
    WriteProfile("[IncomingSerialCodes]\r\n" + codes + "[General]\r\nProfileMode=1\r\n");
    ASSERT_TRUE(Network.ReadSerialProfile(Profile()));
    EXPECT_NE(Network.SerialControlString.find("\x02"
                                               "1300"),
              std::string::npos);
    EXPECT_EQ(Network.SerialControlString.find("\x02"
                                               "1301"),
              std::string::npos);
    EXPECT_EQ(Network.SerialControlString.size(), 300u * (88 + 1 + 3 + 1));
}

TEST_F(SerialProfileTest, AMissingOrEmptyProfileChangesNothingAndIsTraced) {
    WriteProfile("[General]\r\nProfileMode=11\r\n[IncomingSerialCodes]\r\nA=KILL\r\n");
    ASSERT_TRUE(Network.ReadSerialProfile(Profile()));
    for (const std::string& file : {Path("missing.sp4"), Path("empty.sp4")}) {
        WriteFile("empty.sp4", "");
        EXPECT_FALSE(Network.ReadSerialProfile(file));
        EXPECT_EQ(Network.SerialProfileMode, 11);
        EXPECT_EQ(Network.SerialControlString, "A=KI ");
        EXPECT_TRUE(TracedContaining("ReadSerialProfile: " + file +
                                     " is missing or empty; the serial profile in use stays as it was"));
    }
}

TEST_F(SerialProfileTest, ADamagedProfileGivesTheDefaultsAndATraceLineNeverACrash) {
    std::string garbage;
    for (int i = 0; i < 4096; ++i) {
        garbage += static_cast<char>((i * 37) % 256);
    }
    WriteProfile(garbage);
    ASSERT_TRUE(Network.ReadSerialProfile(Profile()));
    EXPECT_EQ(Network.SerialProfileMode, 1);
    EXPECT_EQ(Network.SerialMonitorPort, 0);
    EXPECT_EQ(Network.SerialPacketLength, 0);
    EXPECT_TRUE(TracedContaining(" holds none of a serial profile's sections; their defaults are used"));

    // Numbers that do not fit, and a rule count no profile can mean.
    WriteProfile("[CommandCodes]\r\nPacketLength=70000\r\n[Logging]\r\nIgnoreSectionCount=2000000000\r\n"
                 "IgnoreSection1000.Prefix=a\r\nIgnoreSection1000.Suffix=b\r\n"
                 "[IncomingSerialCodes]\r\nA=KILL");
    ASSERT_TRUE(Network.ReadSerialProfile(Profile()));
    EXPECT_EQ(Network.SerialPacketLength, 0);
    EXPECT_TRUE(TracedContaining("PacketLength 70000 in " + Profile() + " is out of range; 0 is used"));
    EXPECT_TRUE(TracedContaining("IgnoreSectionCount 2000000000 in " + Profile() + " is more than 1000"));
    EXPECT_EQ(Network.SerialProcessString("xaZbx"), "xx");
    EXPECT_EQ(Network.SerialControlString, "A=KI ");
}

TEST_F(SerialProfileTest, TheLogFilterCutsWhatEachRuleFindsFromWhatTheRulesBeforeLeft) {
    WriteProfile("[Logging]\r\nIgnoreSectionCount=4\r\n"
                 "IgnoreSection1.Prefix=PW=\r\nIgnoreSection1.Suffix=;\r\n"
                 "IgnoreSection3.Prefix=USER=\r\nIgnoreSection3.Suffix=;\r\n"
                 "IgnoreSection4.Prefix={02}\r\nIgnoreSection4.Suffix={03}\r\n");
    ASSERT_TRUE(Network.ReadSerialProfile(Profile()));

    // Rule 1 cuts every "PW=secret;", exactly as found; rule 2 has no settings; rule 3 then
    // finds the user in what is left.
    EXPECT_EQ(Network.SerialProcessString("PW=secret;USER=bob;X=1;PW=secret;"), "X=1;");
    // The field is found without regard to case, but only the exact text is cut.
    EXPECT_EQ(Network.SerialProcessString("pw=a;PW=a;"), "pw=a;");
    EXPECT_EQ(Network.SerialProcessString("A\x02"
                                          "data\x03"
                                          "B"),
              "AB");
    EXPECT_EQ(Network.SerialProcessString("nothing to cut"), "nothing to cut");
    EXPECT_EQ(Network.SerialProcessString(""), "");
}

TEST_F(SerialProfileTest, TheNowPlayingSourceIsReadFromTheSameFile) {
    WriteProfile("[KVTSourceSettings]\r\nLinePerItem=1\r\n[KVTItem.Current]\r\nTitle.Start=1\r\n"
                 "Title.Suffix=|\r\n");
    Network.KVTFileSource()->SourceLocation = Path("np.txt");
    WriteFile("np.txt", "First|x");
    ASSERT_TRUE(Network.ReadSerialProfile(Profile()));
    EXPECT_TRUE(Network.KVTFileSource()->CheckSource(true));
    EXPECT_EQ(Network.KVTFileSource()->LogItems()->Count(), 1);
}

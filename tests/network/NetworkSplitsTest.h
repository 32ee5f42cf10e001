// Fixture of the network manager's tests that need splits: the manager's fixture with a
// profile of named splits, their logs of the test day (items of known lengths, no audio),
// players on the "null" output, and a peer on the slave port whose answers the tests read.
#pragma once

#include "NetworkManagerTest.h"

#include "foundation/FoundationGlobals.h"
#include "platform/IniRegistryHelper.h"
#include "playout/MediaLibrary.h"
#include "split/AdvertLog_FN.h"
#include "split/cSplit.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

class NetworkSplitsTest : public NetworkManagerTest {
protected:
    // 14 December 2026, the test day.
    static constexpr int32_t kDay = 46370;

    void SetUp() override {
        NetworkManagerTest::SetUp();
        MediaDatabase = std::make_shared<MediaLibrary>(Path("Media"));
        WriteFile("Media/.keep", "");
        const std::string key = "SOFTWARE\\Tarnwell\\AudioSettings\\Profiles\\Default\\Players";
        using IniRegistryHelper::Hive;
        for (int32_t n = 1; n <= 5; ++n) {
            IniRegistryHelper::WriteRegistryString(Hive::LocalMachine, key,
                                                   "Player" + std::to_string(n) + "Output", "null");
        }
        IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, key, "NumberPlayers", 5);
    }
    void TearDown() override {
        if (Splits != nullptr) {
            Splits->KillAllOutput(0);
        }
        NetworkManagerTest::TearDown();
        MediaDatabase.reset();
    }

    // Splits named by the list, each reading "src<n>/AD<yymmdd>.log"; the logs already
    // written are opened for the test day.
    void LoadSplits(const std::vector<std::string>& names) {
        StartCoordinator();
        Settings->SetNumberSplits(static_cast<int16_t>(names.size()));
        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::string number = std::to_string(i + 1);
            WriteFile(
                kToolFolder + "/Split" + number + ".ini",
                "[General]\r\nSplitName=" + names[i] + "\r\n[LogFiles]\r\nSourceDirectory=" +
                    Path("src" + number) + "\r\nDestinationDirectory=" + Path("work" + number) +
                    "\r\nExtension=log\r\nReconcileExtension=rec\r\nDateFormat=yymmdd\r\nPrefix=AD\r\n");
            WriteFile("src" + number + "/.keep", "");
            WriteFile("work" + number + "/.keep", "");
        }
        ASSERT_TRUE(Splits->LoadProfile("Studio", Settings));
        Splits->OpenLogFileByDate(kDay);
        for (int16_t n = 1; n <= Splits->NumberSplits(); ++n) {
            cSplit* split = Splits->Split(n);
            if (split != nullptr && split->HasLogItems()) {
                split->BreakCueSD(split->GetCurrentBreakDate(), true, false);
            }
        }
    }

    // A cart of that many seconds of 8 kHz mono audio in the media library, as a plain WAV file.
    void AddCart(const std::string& reference, double seconds) {
        const uint32_t frames = static_cast<uint32_t>(std::lround(seconds * 8000));
        const uint32_t dataBytes = frames * 2;
        std::string wav = "RIFF";
        const auto put = [&wav](uint32_t value, int bytes) {
            for (int i = 0; i < bytes; ++i) {
                wav += static_cast<char>((value >> (8 * i)) & 0xFF);
            }
        };
        put(36 + dataBytes, 4);
        wav += "WAVEfmt ";
        put(16, 4);
        put(1, 2);     // PCM
        put(1, 2);     // mono
        put(8000, 4);  // frames a second
        put(16000, 4); // bytes a second
        put(2, 2);     // bytes a frame
        put(16, 2);    // bits a sample
        wav += "data";
        put(dataBytes, 4);
        wav += std::string(dataBytes, '\0');
        WriteFile("Media/" + reference + ".wav", wav);
        WriteFile("Media/" + reference + ".ini", "[Item]\r\nTitle=" + reference + "\r\n");
    }

    // The test day's log of the split: one line per (time of day in seconds, cart) item.
    void WriteLog(int split, const std::vector<std::pair<float, std::string>>& items) {
        std::string text;
        for (const auto& [time, cart] : items) {
            text +=
                AdvertLog_FN::MakeLogLineAtTime(time, "", cart, "Advert", "REF", 30, false, "", 0) + "\r\n";
        }
        WriteFile("src" + std::to_string(split) + "/AD261214.log", text);
    }
};

// Fixture of the split tests: a tool data folder, a media library with carts made on
// demand, application settings and helpers for log files and file times.
#pragma once

#include "foundation/FoundationGlobals.h"
#include "foundation/FoundationState.h"
#include "foundation/cSettings.h"
#include "platform/DateTimeHelper.h"
#include "platform/MediaLibrary.h"
#include "split/AdvertLog_FN.h"
#include "split/cSplit.h"

#include "support/TestDataRoot.h"
#include "support/fakes/FakeNetworkControl.h"

#include <sndfile.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// A log player whose status the test chooses, recording the cues it is asked for.
class FakeLogPlayer : public ISplitLogPlayer {
public:
    int32_t Status = 18;
    std::vector<SDate> Cues;
    int32_t LogStatus() override { return Status; }
    bool BreakCueSD(const SDate& sdBreakDate, bool, bool) override {
        Cues.push_back(sdBreakDate);
        return true;
    }
};

class SplitTest : public PlatformTest {
protected:
    // 14 March 2025, the day the log-name examples use.
    static constexpr int32_t kDay = 45730;

    void SetUp() override {
        FoundationState::ResetForTests();
        PlatformTest::SetUp();
        ToolDataFolder = Path("Profiles/Studio/Lumora Network v4.5");
        MediaDatabase = std::make_shared<MediaLibrary>(Path("Media"));
        m_settings = std::make_unique<cSettings>(std::make_unique<FakeNetworkControl>());
        Settings = m_settings.get();
        WriteFile("Media/.keep", "");
    }

    void TearDown() override {
        Settings = nullptr;
        m_settings.reset();
        PlatformTest::TearDown();
        FoundationState::ResetForTests();
    }

    // A split numbered 1 whose source folder is "src" and working folder "work".
    void Configure(cSplit& split) {
        split.WriteSettings("Studio", 1);
        split.LogSourceDirectoryRaw = Path("src");
        split.LogDestinationDirectoryRaw = Path("work");
        split.LogFileExtension = "log";
        split.LogFileRecExtension = "rec";
        split.LogFileDateFormat = "yymmdd";
        split.LogFilePrefix = "AD";
        WriteFile("src/.keep", "");
        WriteFile("work/.keep", "");
    }

    // A cart with a title and, when frames is above 0, audio of frames / 8000 seconds.
    void AddCart(const std::string& reference, const std::string& title, int32_t frames) {
        WriteFile("Media/" + reference + ".ini", "[Item]\r\nTitle=" + title + "\r\n");
        if (frames <= 0) {
            return;
        }
        SF_INFO info{};
        info.samplerate = 8000;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* file = sf_open(Path("Media/" + reference + ".wav").c_str(), SFM_WRITE, &info);
        ASSERT_NE(file, nullptr);
        std::vector<short> samples(static_cast<std::size_t>(frames), 1000);
        sf_writef_short(file, samples.data(), frames);
        sf_close(file);
    }

    static std::string Line(float time, const std::string& cart, const std::string& title = "T",
                            const std::string& chain = "", float length = 30) {
        return AdvertLog_FN::MakeLogLineAtTime(time, chain, cart, title, "REF", length, false, "", 0) +
               "\r\n";
    }

    // Sets the modification time to a fixed point a day before the wall clock, plus the seconds,
    // so files compare by the offsets the test gives and never by when they were written.
    void Touch(const std::string& relative, int32_t seconds) {
        using namespace std::chrono;
        const auto now = file_clock::now();
        std::filesystem::last_write_time(Path(relative), now + std::chrono::seconds(seconds) - hours(24));
    }

    std::unique_ptr<cSettings> m_settings;
};

// Fixture of the split tests: a tool data folder, a media library with carts made on
// demand, application settings, an audio profile whose players all play to the null output,
// and helpers for log files, file times and the trace.
#pragma once

#include "foundation/FoundationGlobals.h"
#include "foundation/FoundationState.h"
#include "foundation/cSettings.h"
#include "platform/AppInfo.h"
#include "audio/AudioSettings.h"
#include "platform/DateTimeHelper.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/IniRegistryHelper.h"
#include "playout/MediaLibrary.h"
#include "split/AdvertLog_FN.h"
#include "split/cSplit.h"

#include "support/TestDataRoot.h"
#include "support/TraceLines.h"
#include "support/fakes/FakeNetworkControl.h"

#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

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
        // Every split made in a test plays to the null output, whatever its outputs are
        // named: no sound card is touched.
        setenv("LUMORA_AUDIO_DEVICES", "null", 1);
        StoreAudioProfile(AudioSettings::DefaultProfile, {"null"});
    }

    void TearDown() override {
        Settings = nullptr;
        m_settings.reset();
        PlatformTest::TearDown();
        FoundationState::ResetForTests();
    }

    // A split numbered 1 of the profile "Studio", set up with its players, whose source
    // folder is "src" and working folder "work".
    void Configure(cSplit& split) {
        split.ReadSettings("Studio", 1);
        split.LogSourceDirectoryRaw = Path("src");
        split.LogDestinationDirectoryRaw = Path("work");
        split.LogFileExtension = "log";
        split.LogFileRecExtension = "rec";
        split.LogFileDateFormat = "yymmdd";
        split.LogFilePrefix = "AD";
        WriteFile("src/.keep", "");
        WriteFile("work/.keep", "");
    }

    // A cart with a title and, when frames is above 0, audio of frames / 8000 seconds. The
    // further lines (such as "Excluded=1\r\n") go into its [Item] section.
    void AddCart(const std::string& reference, const std::string& title, int32_t frames,
                 const std::string& moreItemLines = "") {
        WriteFile("Media/" + reference + ".ini", "[Item]\r\nTitle=" + title + "\r\n" + moreItemLines);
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

    // Stores an audio profile with one player per output, each at the volume given (100
    // where none is given).
    static void StoreAudioProfile(const std::string& name, const std::vector<std::string>& outputs,
                                  const std::vector<int32_t>& volumes = {}, int32_t logVolume = 100) {
        using IniRegistryHelper::Hive;
        const std::string key = AudioSettings::ProfileKey(name);
        IniRegistryHelper::DeleteRegistryKey(Hive::LocalMachine, key);
        for (std::size_t i = 0; i < outputs.size(); ++i) {
            const std::string prefix = "Player" + std::to_string(i + 1);
            IniRegistryHelper::WriteRegistryString(Hive::LocalMachine, key, prefix + "Output", outputs[i]);
            IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, key, prefix + "Volume",
                                                  i < volumes.size() ? volumes[i] : 100);
        }
        IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, key, "LogVolume", logVolume);
        IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, key, "NumberPlayers",
                                              static_cast<int32_t>(outputs.size()));
    }

    // The split's engine player (1 the log player); null when the split has none.
    static PlayerPtr PlayerOf(const cSplit& split, int32_t number = 1) {
        return split.Players() != nullptr ? split.Players()->Item(number) : nullptr;
    }

    // The texts of today's trace lines, without time, figures and indent. The trace is
    // written only while a trace level is set (GeneralHelper::SetDebugLevel).
    std::vector<std::string> TraceTexts() const {
        return TraceLines::TextsOf(
            ReadFile("Windows/DebugFiles/" + AppInfo::ExeName() + "." + TraceDate() + ".log"));
    }
    bool Traced(const std::string& text) const {
        const std::vector<std::string> texts = TraceTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    // The lines traced after the first n; with TraceMark() a test reads what one call traced.
    std::vector<std::string> TracedSince(std::size_t mark) const {
        std::vector<std::string> texts = TraceTexts();
        texts.erase(texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(std::min(mark, texts.size())));
        return texts;
    }
    std::size_t TraceMark() const { return TraceTexts().size(); }

    static std::string TraceDate() {
        int32_t year = 0, month = 0, day = 0;
        DateTimeHelper::YMDFromDay(DateTimeHelper::NowSD().Day, year, month, day);
        char text[16];
        std::snprintf(text, sizeof text, "%04d%02d%02d", year, month, day);
        return text;
    }

    std::unique_ptr<cSettings> m_settings;
};

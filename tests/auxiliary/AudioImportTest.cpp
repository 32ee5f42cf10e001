// Audio and transport files imported into a media id: the file types, the flow around the
// open dialog and the questions, and the audio as the library then plays it.
#include "audio/AudioMixer.h"
#include "audio/Players.h"
#include "auxiliary/AudioManipulation_FN.h"
#include "auxiliary/MediaBrowserWidget.h"
#include "auxiliary/MediaImport.h"
#include "auxiliary/MediaTableModel.h"
#include "auxiliary/MultimediaAPI.h"
#include "platform/Clock.h"
#include "platform/IniRegistryHelper.h"

#include "MediaTestSupport.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QTableView>
#include <sndfile.h>
#include <sys/stat.h>
#include <zip.h>

#include <cmath>

namespace {

using AudioManipulation_FN::ImportFileToMediaId;
using IniRegistryHelper::Hive;

// A recording of a player's output, first channel.
struct Heard {
    // Both fields keep their defaults when a recording cannot be opened. SoundingSeconds and
    // PreciseFrequency then give 0, so the expectations on them fail and nothing divides by the
    // zero rate.
    int32_t SampleRate = 0;
    std::vector<float> Left;
};

// Reads the whole file in one go and keeps the first sample of each frame: a stereo file read as
// L0 R0 L1 R1 leaves L0 L1 in Left.
Heard ReadLeft(const std::string& path) {
    Heard heard;
    // libsndfile wants the format field zero when a file is opened for reading, hence the braces.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        return heard;
    }
    // sf_readf_float counts in frames but writes one float per channel for each, so the buffer
    // needs frames times channels.
    std::vector<float> samples(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    heard.SampleRate = info.samplerate;
    for (std::size_t at = 0; at < samples.size(); at += static_cast<std::size_t>(info.channels)) {
        heard.Left.push_back(samples[at]);
    }
    return heard;
}

// Seconds from the first to the last sample louder than a tenth of the tone.
double SoundingSeconds(const Heard& heard, float level) {
    // The absolute value lets the negative half of a wave count as sound too.
    const auto loud = [level](float sample) { return std::fabs(sample) > level; };
    const auto first = std::find_if(heard.Left.begin(), heard.Left.end(), loud);
    // Searching backwards gives a reverse iterator whose base() lies one past the last loud
    // sample, so both ends are counted: loud from index 2 to 5 gives base 6 and a distance of 4.
    const auto last = std::find_if(heard.Left.rbegin(), heard.Left.rend(), loud);
    // With no loud sample the two searches have nothing to measure between. Returning here also
    // keeps an empty recording, whose rate is 0, away from the division.
    if (first == heard.Left.end()) {
        return 0;
    }
    return static_cast<double>(std::distance(first, last.base())) / heard.SampleRate;
}

// The frequency between two times from its first and last upward zero crossing, each placed
// between its two samples, so that a whole second measures it to a small fraction of 1 Hz.
double PreciseFrequency(const Heard& heard, double from, double to) {
    // The times become sample positions. The end is capped at the recording's length, so a window
    // reaching past a short recording is shortened rather than read beyond the vector.
    const auto begin = static_cast<std::size_t>(from * heard.SampleRate);
    const auto end = std::min(heard.Left.size(), static_cast<std::size_t>(to * heard.SampleRate));
    double first = -1;
    double last = -1;
    int64_t crossings = 0;
    for (std::size_t at = begin + 1; at < end; ++at) {
        const float before = heard.Left[at - 1];
        const float now = heard.Left[at];
        // Strict on one side only, so a sample of exactly zero counts once: it ends a crossing but
        // cannot begin the next.
        if (before < 0 && now >= 0) {
            // Places the crossing on the straight line between the two samples: with -0.1 at
            // position 100 and 0.3 at 101 it is 100 + (-0.1 / -0.4) = 100.25.
            const double where = static_cast<double>(at - 1) + before / (before - now);
            // Positions are 0 or more, so -1 can stand for "no crossing yet".
            if (first < 0) {
                first = where;
            }
            last = where;
            ++crossings;
        }
    }
    // Crossings enclose one period fewer than their count: 441 of them spread over 48000 samples
    // at 48000 samples a second give 440 Hz. A single crossing encloses none, so fewer than two
    // give 0.
    return crossings > 1 ? static_cast<double>(crossings - 1) * heard.SampleRate / (last - first) : 0;
}

// Fixture that checks an import by its result. A test makes a source tone, imports it into a media
// id, lets PlayCart play that cart through an engine into a recording, and measures the
// recording's pitch and length. For refusals it compares MediaFolder before and after instead.
class AudioImportTest : public MediaTest {
protected:
    // The engine with one player recording into the file; ticked by Run.
    PlayersPtr StartEngine(const std::string& output) {
        auto settings = std::make_shared<AudioSettings>();
        settings->SetNumberPlayers(1);
        settings->SetPlayerOutput(1, output);
        settings->SetPlayerVolume(1, 100);
        auto players = std::make_shared<Players>();
        // EXPECT and not ASSERT, because googletest's ASSERT macros return without a value and
        // cannot stand in a function that returns one.
        EXPECT_TRUE(players->Initialise(settings));
        return players;
    }
    static void Run(Players& players, double seconds) {
        // Rounding keeps a slightly inexact quotient from changing the number of ticks: 0.3
        // seconds are 15 steps and 1.5 seconds are 75.
        for (int32_t step = 0; step < std::lround(seconds / 0.02); ++step) {
            // The loop does not sleep. It moves the clock on by 20 ms and then ticks, in that
            // order, so each tick comes after the time it has to cover.
            Clock::Advance(0.02);
            players.Tick();
        }
    }

    // Plays the cart to its end into a recording and reads the recording back.
    Heard PlayCart(const std::string& reference, const std::string& recording) {
        PlayersPtr players = StartEngine("wav:" + Path(recording));
        EXPECT_TRUE(players->Item(1)->PlayItem(MediaDatabase->GetItem(reference)));
        // Long enough for a one-second tone to end inside the recording. A two-second tone is
        // still sounding when this stops, so a test using one must measure before 1.5 seconds.
        Run(*players, 1.5);
        // The engine is shut down before the recording is opened for reading.
        players->Terminate();
        return ReadLeft(Path(recording));
    }

    std::string StoredFolder() const {
        return IniRegistryHelper::ReadRegistryString(Hive::CurrentUser,
                                                     AudioManipulation_FN::kImportFolderKey,
                                                     AudioManipulation_FN::kImportFolderValue, "<none>");
    }

    // One archive entry. With Link set it is marked as a symbolic link and Bytes holds the link's
    // target rather than a file's contents.
    struct Entry {
        std::string Name;
        std::string Bytes;
        bool Link = false;
    };
    // A zip archive of the entries, each stored as given.
    void MakeZip(const std::string& relative, const std::vector<Entry>& entries) {
        int error = 0;
        // ZIP_TRUNCATE starts from an empty archive even if the file exists, so a test can build
        // the same name again and again without keeping earlier entries.
        zip_t* archive = zip_open(Path(relative).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        ASSERT_NE(archive, nullptr);
        for (const Entry& entry : entries) {
            // The last argument, 0, leaves the buffer with the caller. libzip reads it only when
            // zip_close writes the archive, so the entries must stay alive and unchanged until
            // then; the reference parameter sees to that.
            zip_source_t* source = zip_source_buffer(archive, entry.Bytes.data(), entry.Bytes.size(), 0);
            const zip_int64_t index = zip_file_add(archive, entry.Name.c_str(), source, ZIP_FL_ENC_UTF_8);
            // A failed ASSERT leaves only this helper, not the test that called it.
            ASSERT_GE(index, 0) << entry.Name;
            if (entry.Link) {
                // For a Unix entry the file mode sits in the upper 16 bits of the external
                // attributes. S_IFLNK | 0777 is 0xA1FF, so the value stored is 0xA1FF0000.
                zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                                 static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
            }
        }
        ASSERT_EQ(zip_close(archive), 0);
    }

    // The media folder's files and their bytes, to show that nothing in it changed.
    std::vector<std::pair<std::string, std::string>> MediaFolder() const {
        std::vector<std::pair<std::string, std::string>> files;
        for (const std::string& name : FileHelper::ListFiles(Path("Media"), "*")) {
            files.emplace_back(name, ReadFile("Media/" + name));
        }
        // Sorted by name, so that comparing two snapshots does not depend on the order in which
        // the folder was listed.
        std::sort(files.begin(), files.end());
        return files;
    }
};

TEST_F(AudioImportTest, TypesAreToldByTheExtensionInAnyCase) {
    // Only what follows the last dot of the file name itself decides: a dot in a folder name
    // ("dir.mp3/r") and an earlier extension ("s.mp3.txt") do not count. Type 1 is the answer for
    // whatever is not a known audio type, zip and flac included, and the mp4 flag goes together
    // with type 32768.
    const struct {
        const char* path;
        int32_t type;
        bool mp4;
    } cases[] = {
        {"a.wav", 2, false},        {"Jingle.MP3", 4, false}, {"b.ogg", 8, false},
        {"c.wma", 16, false},       {"d.mp2", 32, false},     {"e.3g2", 32768, true},
        {"f.3gp", 32768, true},     {"g.3gp2", 32768, true},  {"h.3gpp", 32768, true},
        {"i.aac", 32768, true},     {"j.adts", 32768, true},  {"k.M4A", 32768, true},
        {"l.m4v", 32768, true},     {"m.mp4", 32768, true},   {"n.sami", 32768, true},
        {"o.smi", 32768, true},     {"p.zip", 1, false},      {"q.flac", 1, false},
        {"no extension", 1, false}, {"dir.mp3/r", 1, false},  {"s.mp3.txt", 1, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MultimediaAPI::GetAudioFileType(c.path), c.type) << c.path;
        EXPECT_EQ(MultimediaAPI::IsMP4FamilyFile(c.path), c.mp4) << c.path;
    }
}

TEST_F(AudioImportTest, TheDialogIsFilledInAndACancelKeepsTheStoredFolder) {
    ASSERT_TRUE(
        IniRegistryHelper::WriteRegistryString(Hive::CurrentUser, AudioManipulation_FN::kImportFolderKey,
                                               AudioManipulation_FN::kImportFolderValue, Path("Old")));
    // An empty file name brings up the dialog. No answer was queued for it, which counts as a
    // cancel.
    EXPECT_FALSE(ImportFileToMediaId(4242, ""));
    ASSERT_EQ(Dialogs.Dialogs.size(), 1u);
    const auto& shown = Dialogs.Dialogs[0];
    EXPECT_EQ(shown.InitialDir, Path("Old"));
    EXPECT_EQ(shown.DialogTitle, "Select the file to import into Media ID 4242:");
    EXPECT_EQ(shown.Flags, 0x1004);
    EXPECT_EQ(shown.DefaultExt, "WAV");
    EXPECT_EQ(shown.FilterIndex, 1);
    EXPECT_TRUE(shown.CancelError);
    EXPECT_EQ(shown.FileName, "");
    // Descriptions and patterns alternate with a bar between them, so n entries need 2n - 1 bars:
    // 19 bars are 10 entries.
    EXPECT_EQ(std::count(shown.Filter.begin(), shown.Filter.end(), '|'), 19);
    // The text searched for is itself 19 characters long, so finding it at size - 19 means the
    // filter ends with it. This 19 has nothing to do with the number of bars.
    EXPECT_EQ(shown.Filter.rfind("All files (*.*)|*.*"), shown.Filter.size() - 19);
    // Qt shows each entry with its patterns in its last parentheses.
    EXPECT_EQ(CommonDialog::QtFilter("Audio (*.ogg;*.mp2)|*.ogg;*.mp2|All files (*.*)|*.*"),
              "Audio (*.ogg;*.mp2) (*.ogg *.mp2);;All files (*.*) (*.*)");

    EXPECT_TRUE(Traced("Start AudioManipulation_FN:ImportFileToMediaId mediaId=4242, filename="));
    EXPECT_TRUE(Traced("Exit AudioManipulation_FN:ImportFileToMediaId - User cancelled file dialog"));
    EXPECT_EQ(StoredFolder(), Path("Old"));
    EXPECT_TRUE(Messages.Messages.empty());
}

TEST_F(AudioImportTest, RefusalsBeforeTheImportAndWhereTheFolderIsRemembered) {
    PlayersPtr engine = StartEngine("null");
    ASSERT_TRUE(MakeTone("Media/1.wav", "pcm_s16le", 440, 0.5));
    // The question in the last case depends on a player being busy. This test never calls Run, so
    // the engine is not ticked on past this half-second tone.
    ASSERT_TRUE(engine->Item(1)->PlayItem(MediaDatabase->GetItem("1")));
    ASSERT_TRUE(MakeTone("In/song.mp3", "libmp3lame", 440, 0.5));
    WriteFile("In/song.flac", "fLaC and more");
    // The extension is accepted, so only the missing content can be the reason for the refusal.
    WriteFile("In/Empty.wav", "");

    // The rows also pin where the folder is stored: after the format and length checks, but before
    // the question about playing audio. A refused format therefore leaves nothing stored, while
    // answering No still leaves the folder remembered.
    const struct {
        const char* file;
        const Players* engine;
        const char* exitTrace;
        const char* message; // "" for none
        bool folderStored;
    } cases[] = {
        {"In/song.flac", nullptr, "Cannot import, invalid format",
         "You cannot import 'song' because it is not a supported audio format!\n\nPlease open it in your "
         "Audio "
         "Editor and change the Export format to WAV, OGG, MP3, MP2 or WMA",
         false},
        {"In/Empty.wav", nullptr, "File not found/no length", "", false},
        {"In/song.mp3", engine.get(), "User exit as currentl running log",
         "You should avoid importing compressed files while you are playing audio as it can cause pausing "
         "and "
         "stuttering on some computers\n\nAre you sure you want to continue?",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Cleared for each case, so that a folder stored by one cannot pass for the work of the
        // next.
        IniRegistryHelper::DeleteRegistryValue(Hive::CurrentUser, AudioManipulation_FN::kImportFolderKey,
                                               AudioManipulation_FN::kImportFolderValue);
        Messages.Messages.clear();
        Messages.ShowAnswers = {MessageService::No};
        // The path comes through the dialog and not the argument, because only a file chosen there
        // makes the import remember its folder.
        Dialogs.Answers = {Path(c.file)};
        EXPECT_FALSE(ImportFileToMediaId(4242, "", c.engine));
        EXPECT_TRUE(Traced(std::string("Exit AudioManipulation_FN:ImportFileToMediaId - ") + c.exitTrace));
        if (std::string(c.message).empty()) {
            EXPECT_TRUE(Messages.Messages.empty());
        } else {
            ASSERT_EQ(Messages.Messages.size(), 1u);
            EXPECT_EQ(Messages.Messages[0].Text, c.message);
        }
        EXPECT_EQ(StoredFolder(), c.folderStored ? Path("In") : "<none>");
    }
    // Still holds the last case's message, as the list is emptied only at the start of a pass. The
    // compressed file must therefore stay the last row.
    const MessageService::Message& question = Messages.Messages.back();
    EXPECT_EQ(question.ButtonSet, MessageService::Buttons::YesNo);
    EXPECT_EQ(question.IconKind, MessageService::Icon::Question);
    EXPECT_EQ(question.DefaultButton, MessageService::No);
    EXPECT_FALSE(MediaDatabase->Exists("4242"));
    EXPECT_FALSE(TracedStartingWith("Import Result:"));

    // A WAV file never brings the question, though audio plays.
    Messages.Messages.clear();
    // Same busy engine and same id as the refused song, so the file type alone explains why no
    // question comes.
    ASSERT_TRUE(MakeTone("In/take.wav", "pcm_s16le", 440, 0.5));
    EXPECT_TRUE(ImportFileToMediaId(4242, Path("In/take.wav"), engine.get()));
    EXPECT_TRUE(Messages.Messages.empty());
    EXPECT_TRUE(Traced("Import Result:True"));
    EXPECT_TRUE(MediaDatabase->Exists("4242"));
    engine->Terminate();
}

TEST_F(AudioImportTest, AMediaIdOfZeroOrBelowIsRefusedWithAMessage) {
    ASSERT_TRUE(MakeTone("In/take.wav", "pcm_s16le", 440, 0.5));
    // The file itself can be imported, as other tests do with one made the same way, so the
    // refusal can only come from the id. Zero and a negative value cover both sides of the rule.
    for (const int32_t id : {0, -5}) {
        Messages.Messages.clear();
        EXPECT_FALSE(ImportFileToMediaId(id, Path("In/take.wav")));
        ASSERT_EQ(Messages.Messages.size(), 1u);
        EXPECT_NE(Messages.Messages[0].Text.find("Media ID " + GeneralHelper::LongToText(id)),
                  std::string::npos);
    }
    EXPECT_TRUE(Dialogs.Dialogs.empty());
    EXPECT_TRUE(FileHelper::ListFiles(Path("Media"), "*").empty());
}

TEST_F(AudioImportTest, EachAudioTypeImportsAndPlaysAsTheToneItWas) {
    const struct {
        const char* file;
        const char* codec;
    } cases[] = {{"In/tone.wav", "pcm_s16le"},
                 {"In/tone.mp3", "libmp3lame"},
                 {"In/tone.ogg", "libvorbis"},
                 {"In/tone.mp2", "mp2"},
                 {"In/tone.m4a", "aac"}};
    // Raised by 10 before use, so the tones run from 440 to 480 Hz. The check below allows 1 Hz,
    // so audio left over from the previous import would be noticed.
    double frequency = 430;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        frequency += 10; // each import must replace the audio of the one before
        ASSERT_TRUE(MakeTone(c.file, c.codec, frequency, 1.0, "Tone"));
        Dialogs.Answers = {Path(c.file)};
        ASSERT_TRUE(ImportFileToMediaId(4242, ""));
        EXPECT_EQ(StoredFolder(), Path("In"));

        const HDItemPtr item = MediaDatabase->GetItem("4242");
        ASSERT_TRUE(item);
        // Whatever the source type, the cart's audio ends up as a wav named after the id.
        EXPECT_EQ(item->AudioFile(), Path("Media/4242.wav"));
        // The allowance leaves room for lossy codecs, which work in whole blocks and can pad the
        // ends.
        EXPECT_NEAR(item->FileLength(), 1.0, 0.03);
        EXPECT_EQ(item->Title(), "Tone");
        const Heard heard = PlayCart("4242", "heard.wav");
        ASSERT_EQ(heard.SampleRate, AudioMixer::SampleRate);
        // The window stays a tenth of a second away from both ends of the tone, where a codec's
        // padding or start-up would disturb the count.
        EXPECT_NEAR(PreciseFrequency(heard, 0.1, 0.9), frequency, 1.0);
        EXPECT_NEAR(SoundingSeconds(heard, 0.05f), 1.0, 0.03);
    }
    // Five imports into one id leave a single pair of files, so neither the sources nor any
    // intermediate audio stay in the media folder.
    EXPECT_EQ(FileHelper::ListFiles(Path("Media"), "*").size(), 2u); // 4242.wav and 4242.ini
    EXPECT_TRUE(Messages.Messages.empty());
}

TEST_F(AudioImportTest, ATitleTheCartHasOutranksTheTag) {
    // The title is there before any audio is, so the "Tagged" title in the ogg file meets one
    // already set.
    WriteFile("Media/4242.ini", "[Item]\r\nTitle=Station Title\r\n");
    ASSERT_TRUE(MakeTone("In/tone.ogg", "libvorbis", 440, 0.5, "Tagged"));
    ASSERT_TRUE(ImportFileToMediaId(4242, Path("In/tone.ogg")));
    EXPECT_EQ(MediaDatabase->GetItem("4242")->Title(), "Station Title");
    EXPECT_EQ(StoredFolder(), "<none>"); // a file handed over is no choice in the dialog
}

TEST_F(AudioImportTest, AnUnreadableFileLeavesTheCartAsItWas) {
    ASSERT_TRUE(MakeTone("Media/4242.wav", "pcm_s16le", 440, 0.5));
    WriteFile("Media/4242.ini", "[Item]\r\nTitle=Old\r\n");
    const auto before = MediaFolder();
    // Both files get past the check of the extension, since .mp3 is a known type and .smi belongs
    // to the mp4 family. The refusal must come from decoding the content.
    WriteFile("In/broken.mp3", std::string(4096, '\x5A'));
    WriteFile("In/words.smi", "<SAMI><BODY><SYNC Start=0><P>Hello</SYNC></BODY></SAMI>");
    for (const char* file : {"In/broken.mp3", "In/words.smi"}) {
        Messages.Messages.clear();
        EXPECT_FALSE(ImportFileToMediaId(4242, Path(file))) << file;
        ASSERT_EQ(Messages.Messages.size(), 1u) << file;
        const std::string& text = Messages.Messages[0].Text;
        // A find result of 0 means the message begins with this text.
        EXPECT_EQ(text.find("'" + FileHelper::FileNameOf(file) + "' cannot be imported into Media ID 4242"),
                  0u)
            << text;
        // "decoded: " is 9 characters long, so a size beyond its position plus 9 means that at
        // least one character of the reason follows.
        EXPECT_GT(text.size(), text.find("decoded: ") + 9) << "the decoder's reason follows: " << text;
        // Names and bytes both have to match, so a failed import may neither replace the audio,
        // touch the title nor add a file.
        EXPECT_EQ(MediaFolder(), before) << file;
    }
    EXPECT_TRUE(Traced("Import Result:False"));
    EXPECT_TRUE(FileHelper::ListFiles(TempFolder(), "*").empty()); // nothing left behind
}

TEST_F(AudioImportTest, ADamagedFileIsRefusedAndTheCartKeepsEveryByte) {
    ASSERT_TRUE(MakeTone("Media/4242.wav", "pcm_s16le", 440, 0.5));
    WriteFile("Media/4242.ini", "[Item]\r\nTitle=Good Advert\r\n");
    const auto before = MediaFolder();
    // The cuts leave the start of each file intact, so it can still look like proper audio at
    // first. The import has to notice that the rest is missing rather than accept a shorter cart.
    const struct {
        const char* file;
        const char* codec;
        double kept;  // the part of the file left
        bool evenCut; // cut on a whole 16-bit sample, so no packet is left half
    } cases[] = {
        {"In/cut.mp3", "libmp3lame", 0.4, false}, {"In/cut.mp3", "libmp3lame", 0.8, false},
        {"In/cut.ogg", "libvorbis", 0.8, false},  {"In/cut.ogg", "libvorbis", 0.95, false},
        {"In/cut.wav", "pcm_s16le", 0.4, false},  {"In/cut.wav", "pcm_s16le", 0.8, true},
        {"In/cut.wma", "wmav2", 0.8, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " kept " + std::to_string(c.kept));
        // Made afresh for each case, since the previous one may have left a shortened file under
        // the same name.
        ASSERT_TRUE(MakeTone(c.file, c.codec, 1000, 2.0));
        const std::string whole = ReadFile(c.file);
        auto keep = static_cast<std::size_t>(static_cast<double>(whole.size()) * c.kept);
        if (c.evenCut) {
            // 44 is even, so this drops one byte from an odd length and none from an even one:
            // 70001 becomes 70000. The subtraction is unsigned and needs keep to be at least 44,
            // which a two-second tone far exceeds.
            keep -= (keep - 44) % 2;
        }
        WriteFile(c.file, whole.substr(0, keep));
        Messages.Messages.clear();
        EXPECT_FALSE(ImportFileToMediaId(4242, Path(c.file)));
        ASSERT_EQ(Messages.Messages.size(), 1u);
        const std::string& text = Messages.Messages[0].Text;
        // The wording sets a damaged file apart from one that cannot be decoded at all, as in the
        // test before.
        EXPECT_EQ(text.find("'" + FileHelper::FileNameOf(c.file) +
                            "' cannot be imported into Media ID 4242 because it is damaged: "),
                  0u)
            << text;
        EXPECT_GT(text.size(), text.find("damaged: ") + 9) << "the reason follows: " << text;
        EXPECT_EQ(MediaFolder(), before);
    }
    EXPECT_TRUE(FileHelper::ListFiles(TempFolder(), "*").empty()); // nothing left behind
}

TEST_F(AudioImportTest, WholeFilesOfEveryKindAndAnyCaseOfExtensionImportAtTheirLength) {
    const struct {
        const char* file;
        const char* codec;
    } cases[] = {{"In/Spot.wma", "wmav2"},
                 {"In/Jingle.WAV", "pcm_s16le"},
                 {"In/Jingle.MP3", "libmp3lame"},
                 {"In/Jingle.OGG", "libvorbis"}};
    double frequency = 600;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Gives 650, 700, 750 and 800 Hz, far enough apart for the 1 Hz check to tell one import's
        // audio from another's.
        frequency += 50;
        ASSERT_TRUE(MakeTone(c.file, c.codec, frequency, 2.0));
        Messages.Messages.clear();
        ASSERT_TRUE(ImportFileToMediaId(4242, Path(c.file)));
        EXPECT_TRUE(Messages.Messages.empty());
        const HDItemPtr item = MediaDatabase->GetItem("4242");
        ASSERT_TRUE(item);
        EXPECT_NEAR(item->FileLength(), 2.0, 0.05);
        const Heard heard = PlayCart("4242", "heard.wav");
        // Measured only up to 1.4 seconds, because PlayCart stops after 1.5 although the cart
        // lasts 2.
        EXPECT_NEAR(PreciseFrequency(heard, 0.1, 1.4), frequency, 1.0);
    }
}

TEST_F(AudioImportTest, APlayerHoldingTheOldAudioPlaysItToItsEnd) {
    ASSERT_TRUE(MakeTone("Media/4242.wav", "pcm_s16le", 400, 1.0));
    ASSERT_TRUE(MakeTone("In/new.mp3", "libmp3lame", 1000, 1.0));
    PlayersPtr players = StartEngine("wav:" + Path("heard.wav"));
    ASSERT_TRUE(players->Item(1)->PlayItem(MediaDatabase->GetItem("4242")));
    // Leaves the player 0.3 seconds into the old audio when the import replaces the cart beneath
    // it.
    Run(*players, 0.3);
    // The source is compressed and a player is busy, so the import asks first and needs a Yes to
    // go on.
    Messages.ShowAnswers = {MessageService::Yes};
    ASSERT_TRUE(ImportFileToMediaId(4242, Path("In/new.mp3"), players.get()));
    ASSERT_EQ(Messages.Messages.size(), 1u); // the question, answered Yes
    // Together with the first 0.3 seconds this makes 1.5, enough for the old one-second tone to
    // finish.
    Run(*players, 1.2);
    players->Terminate();
    const Heard heard = ReadLeft(Path("heard.wav"));
    // The window spans the moment of the import. A switch to the new audio at 0.3 seconds would
    // give about 100 + 650 periods in 0.9 seconds, some 833 Hz instead of 400.
    EXPECT_NEAR(PreciseFrequency(heard, 0.05, 0.95), 400, 1.0);
    EXPECT_NEAR(SoundingSeconds(heard, 0.05f), 1.0, 0.03);
    // A new engine plays the cart afresh and must find the new audio.
    EXPECT_NEAR(PreciseFrequency(PlayCart("4242", "after.wav"), 0.1, 0.9), 1000, 1.0);
}

TEST_F(AudioImportTest, ATransportFileBringsItsAudioAndTexts) {
    ASSERT_TRUE(MakeTone("In/inner.wav", "pcm_s16le", 550, 1.0));
    // The files inside carry another id, 4711, and lie in a folder. Both must end up under the id
    // asked for.
    MakeZip("In/cart.zip", {{"cart/", ""},
                            {"cart/4711.wav", ReadFile("In/inner.wav")},
                            {"cart/4711.ini", "[Item]\r\nTitle=Carried\r\nCategory=ADS\r\n"}});
    ASSERT_TRUE(ImportFileToMediaId(4242, Path("In/cart.zip")));
    // An audio file's import traces this result line, but a transport file takes another route
    // that does not.
    EXPECT_FALSE(TracedStartingWith("Import Result:"));
    const HDItemPtr item = MediaDatabase->GetItem("4242");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->Title(), "Carried");
    EXPECT_EQ(item->Category(), "ADS");
    EXPECT_NEAR(PreciseFrequency(PlayCart("4242", "heard.wav"), 0.1, 0.9), 550, 1.0);
}

// A media browser open on an untitled cart shows the title an import gives it in the cart's row:
// the library tells those showing it of the change only once the title is written, be it the
// audio file's tag, the title a transport file carries or the tag of the audio it carries alone.
TEST_F(AudioImportTest, AnOpenBrowserShowsTheTitleAnImportGaveAnUntitledCart) {
    ASSERT_TRUE(MakeTone("In/tagged.ogg", "libvorbis", 440, 0.5, "Tagged"));
    ASSERT_TRUE(MakeTone("In/inner.wav", "pcm_s16le", 550, 0.5));
    MakeZip("In/cart.zip",
            {{"cart/4711.wav", ReadFile("In/inner.wav")}, {"cart/4711.ini", "[Item]\r\nTitle=Carried\r\n"}});
    // Holds no ini, so the title can only come from the tag of the audio inside.
    MakeZip("In/tagged.zip", {{"cart/4711.ogg", ReadFile("In/tagged.ogg")}});
    const struct {
        const char* File;
        const char* Title;
    } cases[] = {{"In/tagged.ogg", "Tagged"}, {"In/cart.zip", "Carried"}, {"In/tagged.zip", "Tagged"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        ASSERT_TRUE(MakeTone("Media/4242.wav", "pcm_s16le", 440, 0.5));
        // Takes away the title the previous case wrote. A title the cart already has outranks the
        // imported one, so the next case would otherwise start with the wrong row.
        QFile::remove(QString::fromStdString(Path("Media/4242.ini")));
        MediaBrowserWidget browser;
        browser.SetMediaLibrary(MediaDatabase);
        browser.Initialise();
        // Reads the model anew at each call and finds the cart by its id. "<no row>" keeps a
        // missing cart apart from one shown without a title.
        const auto titleShown = [&] {
            const QAbstractItemModel& model = *browser.Table().model();
            for (int row = 0; row < model.rowCount(); ++row) {
                if (model.index(row, MediaTableModel::CartColumn).data().toString() == "4242") {
                    return model.index(row, MediaTableModel::TitleColumn).data().toString().toStdString();
                }
            }
            return std::string("<no row>");
        };
        ASSERT_EQ(titleShown(), "");
        ASSERT_TRUE(ImportFileToMediaId(4242, Path(c.File)));
        // The browser is not initialised again after the import, so the title can only appear if
        // the open view was told of the change.
        EXPECT_EQ(titleShown(), c.Title);
        browser.Terminate();
    }
}

TEST_F(AudioImportTest, ATransportFileWithADangerousEntryIsRefusedWhole) {
    ASSERT_TRUE(MakeTone("Media/4242.wav", "pcm_s16le", 440, 0.5));
    ASSERT_TRUE(MakeTone("In/inner.wav", "pcm_s16le", 550, 0.5));
    const std::string audio = ReadFile("In/inner.wav");
    const auto before = MediaFolder();
    // In "deep" the first .. only cancels the folder a, and the second climbs out of the archive.
    // "absolute" puts good audio before the bad entry, so the whole archive has to be judged
    // before anything is put in place. "oversized" sets the limit one byte below the audio's size,
    // the narrowest way to exceed it.
    const struct {
        const char* name;
        std::vector<Entry> entries;
        uint64_t limit;
        const char* reason;
    } cases[] = {
        {"up", {{"../x.wav", audio}}, MediaImport::kTransportSizeLimit, "names a place outside the archive"},
        {"deep",
         {{"a/../../x.wav", audio}},
         MediaImport::kTransportSizeLimit,
         "names a place outside the archive"},
        {"absolute",
         {{"x.wav", audio}, {"/etc/x", "x"}},
         MediaImport::kTransportSizeLimit,
         "names a place outside the archive"},
        {"drive",
         {{"C:\\x.wav", audio}},
         MediaImport::kTransportSizeLimit,
         "names a place outside the archive"},
        {"link", {{"x.wav", "/etc/passwd", true}}, MediaImport::kTransportSizeLimit, "is a link"},
        {"oversized", {{"x.wav", audio}}, audio.size() - 1, "unpack to more than"},
        {"two sounds",
         {{"x.wav", audio}, {"y.wav", audio}},
         MediaImport::kTransportSizeLimit,
         "more than one audio file"},
        {"no sound", {{"notes.txt", "x"}}, MediaImport::kTransportSizeLimit, "holds no audio file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Messages.Messages.clear();
        MakeZip("In/bad.zip", c.entries);
        // Called directly rather than through ImportFileToMediaId, so that each case can set its
        // own size limit.
        EXPECT_FALSE(MediaImport::ImportTransportFile(*MediaDatabase, 4242, Path("In/bad.zip"), c.limit));
        ASSERT_EQ(Messages.Messages.size(), 1u);
        EXPECT_EQ(Messages.Messages[0].Text.find(
                      "The transport file 'bad.zip' cannot be imported into Media ID 4242"),
                  0u);
        EXPECT_NE(Messages.Messages[0].Text.find(c.reason), std::string::npos) << Messages.Messages[0].Text;
        EXPECT_EQ(MediaFolder(), before);
    }
    // The extension alone sends this through the transport route, where the content turns out to
    // be no archive.
    WriteFile("In/fake.zip", "not a zip at all");
    EXPECT_FALSE(ImportFileToMediaId(4242, Path("In/fake.zip")));
    EXPECT_EQ(MediaFolder(), before);
}

} // namespace

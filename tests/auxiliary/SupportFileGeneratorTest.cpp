// Real makes of our support-file generator over the demo station: what the zip holds, the
// personal details it asks for once an upload address is set, the save, and an upload to a
// loopback FTPS server configured through the [Support] settings.
#include "auxiliary/SupportFileGenerator.h"
#include "auxiliary/cSupportFileController.h"

#include "TransferServers.h"
#include "demo/DemoProfile.h"
#include "playout/Playout.h"
#include "support/CoordinatorTest.h"

#include <QDir>

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;

// Every entry of the zip file with its bytes.
std::map<std::string, std::string> ReadZip(const std::string& path) {
    std::map<std::string, std::string> entries;
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    // An archive that cannot be opened gives an empty map, so a caller checks for entries before
    // it uses at(), which throws on a missing name.
    if (archive == nullptr) {
        return entries;
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
        // Sized from the uncompressed length in the directory, so one read can take the whole
        // entry.
        std::string bytes(static_cast<size_t>(stat.size), '\0');
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        if (file != nullptr) {
            zip_fread(file, bytes.data(), bytes.size());
            zip_fclose(file);
        }
        // The name belongs to the open archive; the map's key is a copy, which outlives zip_close.
        entries[stat.name] = bytes;
    }
    zip_close(archive);
    return entries;
}

// A demo station with two splits, a real generator whose two dialogs are replaced by lambdas, and
// the controller over it with its form already filled in. A test either clicks cmdMakeFile through
// the controller or drives the generator itself with its own events object.
class SupportFileGeneratorTest : public CoordinatorTest {
protected:
    void SetUp() override {
        CoordinatorTest::SetUp();
        DemoProfile::Options options;
        options.Now = DateTimeHelper::NowSD();
        options.Splits = 2;
        options.BreakCount = 2;
        std::string error;
        ASSERT_TRUE(DemoProfile::Build(options, m_station, error)) << error;
        ProfileName = DemoProfile::kProfileName;
        ToolDataFolder = m_station.ToolDataFolder;
        PlayoutSystem = std::make_shared<Playout>();
        ASSERT_TRUE(Settings->ReadSettings(ProfileName));
        ASSERT_TRUE(Splits->LoadProfile(ProfileName, Settings));
        Splits->OpenLogFileByDate(kDay);
        for (int16_t split = 1; split <= 2; ++split) {
            // The demo station gets a reconcile file for each split here, so the make has a third
            // file per split beside the source and destination logs.
            ASSERT_TRUE(FileHelper::WriteWholeFile(DemoProfile::ReconcileFile(split, kDay), "played\r\n"));
        }
        // Two values under one key: the first must come out as "(removed)" and the second
        // unchanged, which shows that single values are filtered and not the whole key.
        IniRegistryHelper::WriteRegistryString(IniRegistryHelper::Hive::LocalMachine,
                                               "SOFTWARE\\Tarnwell\\Lumora Network", "Password", "hunter2");
        IniRegistryHelper::WriteRegistryString(IniRegistryHelper::Hive::LocalMachine,
                                               "SOFTWARE\\Tarnwell\\Lumora Network", "StationName", "North");

        // SaveAs is read when the generator asks, not when the lambda is made, so setting it at
        // the end of SetUp is early enough.
        Generator.AskSaveFileName = [this](const std::string& suggested) {
            Suggested = suggested;
            return SaveAs;
        };
        // Returning true accepts the details. The count shows whether a later make asks again.
        Generator.EditDetails = [this](SupportFileGenerator::PersonalDetails& details, uint32_t) {
            ++DetailsAsked;
            details.Name = "Sam Engineer";
            details.EMail = "sam@example.org";
            return true;
        };
        Controller = std::make_unique<cSupportFileController>(Generator);
        Controller->Form_Load();
        // The bare line feed is deliberate: support.txt must hold this reason with "\r\n" at both
        // line ends.
        Controller->SetReason("Split 2\nstopped");
        Controller->SetSupportID("4711");
        Controller->SetDates(kDay, kDay);
        SaveAs = Path("saved.zip");
    }

    void TearDown() override {
        // Taken down in the reverse order of SetUp: the controller, then the playout, then the
        // base they were built on.
        Controller.reset();
        PlayoutSystem.reset();
        CoordinatorTest::TearDown();
    }

    // Works after Form_Load too: the upload test writes its settings once the controller is
    // loaded, and the next make uses them.
    void SetSupport(const std::string& key, const std::string& value) {
        IniRegistryHelper::WriteIniString("Support", key, value, Settings->IniFileGeneral);
    }

    SupportFileGenerator Generator;
    std::unique_ptr<cSupportFileController> Controller;
    std::string SaveAs;
    std::string Suggested;
    int32_t DetailsAsked = 0;

private:
    DemoProfile::Station m_station;
};

TEST_F(SupportFileGeneratorTest, AMakeSavesTheStationsFilesWithTheSecretsRemoved) {
    // The make has to replace this file. If it stayed, ReadZip could not open it and the map would
    // be empty.
    WriteFile("saved.zip", "an older file");
    // No declines the upload, so the make goes straight to the save: one question and one report,
    // two messages in all.
    Messages.ShowAnswers = {MessageService::No};
    Controller->cmdMakeFile_Click();

    ASSERT_EQ(Messages.Messages.size(), 2u);
    EXPECT_EQ(Messages.Messages[1].Text, "Your Support File has been successfully saved to " + SaveAs);
    // rfind from position 0 can match only at the start, so a result of 0 means the name begins
    // with this prefix.
    EXPECT_EQ(Suggested.rfind("SupportFile-", 0), 0u);
    const auto entries = ReadZip(SaveAs);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.at("support.txt"), "Tag: [TWL4711]\r\nTitle: " + cSupportFileController::Title() +
                                             "\r\nReason:\r\nSplit 2\r\nstopped\r\n");
    const std::string& registry = entries.at("registry.ini");
    EXPECT_NE(registry.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarnwell\\Lumora Network]\r\n"),
              std::string::npos);
    EXPECT_NE(registry.find("\r\nPassword=(removed)\r\n"), std::string::npos);
    EXPECT_NE(registry.find("\r\nStationName=North\r\n"), std::string::npos);
    EXPECT_EQ(registry.find("hunter2"), std::string::npos);
    for (int16_t split = 1; split <= 2; ++split) {
        cSplit* part = Splits->Split(split);
        for (const std::string& file :
             {part->GetSourceLogFileName(kDay, false), part->GetDestLogFileName(kDay, false),
              DemoProfile::ReconcileFile(split, kDay)}) {
            // An entry keeps the name of the file's own folder under "splits/", so files of the
            // same name from two splits would stay apart.
            const std::string entry = "splits/" + FileHelper::FileNameOf(FileHelper::FolderOf(file, 0)) +
                                      "/" + FileHelper::FileNameOf(file);
            ASSERT_EQ(entries.count(entry), 1u) << entry;
            std::string bytes;
            ASSERT_TRUE(FileHelper::ReadWholeFile(file, bytes));
            EXPECT_EQ(entries.at(entry), bytes) << entry;
        }
    }
    // The made file went with the make.
    EXPECT_EQ(Generator.SupportFileName(), "");
    EXPECT_EQ(DetailsAsked, 0);
}

// Answers every progress event with Stop and notes the events.
class StoppingEvents : public ISupportFileGeneratorEvents {
public:
    std::vector<std::string> Seen;
    void CreateStarted() override { Seen.push_back("CreateStarted"); }
    // Cancel is the way back to the generator. A single CreateProgress in Seen therefore proves
    // that the make ended at the first Stop.
    void CreateProgress(float, bool& Cancel) override {
        Seen.push_back("CreateProgress");
        Cancel = true;
    }
    void CreateFinished() override { Seen.push_back("CreateFinished"); }
    void CreateError(int32_t, const std::string& Description) override {
        Seen.push_back("CreateError " + Description);
    }
    void UploadStarted() override {}
    void UploadProgress(float, bool&) override {}
    void UploadFinished() override {}
    void UploadError(int32_t, const std::string&) override {}
    void UploadWarning(int32_t, bool&) override {}
    void SaveFinished(const std::string&) override {}
    void SaveError(const std::string&, const std::string&) override {}
};

TEST_F(SupportFileGeneratorTest, StopEndsTheMakeAtItsFirstProgressEvent) {
    StoppingEvents events;
    Generator.SetEvents(&events);
    // Without the controller the test keeps the order of a make itself: Initialise, Begin, the
    // additions, then Create.
    Generator.Initialise();
    Generator.Begin();
    Generator.AddRegistryKey(IniRegistryHelper::Hive::LocalMachine, "SOFTWARE\\Tarnwell");
    EXPECT_EQ(Generator.Create(true), ISupportFileGenerator::CreateFailed);
    EXPECT_EQ(events.Seen, (std::vector<std::string>{"CreateStarted", "CreateProgress",
                                                     "CreateError it was stopped by the user"}));
    EXPECT_EQ(Generator.SupportFileName(), "");
    // The local events object dies with the test, so the generator is pointed back at the
    // controller before that.
    Generator.SetEvents(Controller.get());
}

// Notes every progress value and answers Stop once the archive is being written.
class WritingEvents : public StoppingEvents {
public:
    // Progress goes here instead of into Seen, which leaves the last entry of Seen to tell how the
    // make ended.
    std::vector<float> Values;
    bool StopWhileWriting = false;
    void CreateProgress(float Value, bool& Cancel) override {
        Values.push_back(Value);
        // Strictly above 50: the value 50 itself still belongs to the collecting half, so Stop
        // falls within the archive's write. Below that, Cancel is set to false and the make goes
        // on.
        Cancel = StopWhileWriting && Value > 50;
    }
};

TEST_F(SupportFileGeneratorTest, TheArchiveIsWrittenFromCopiesWithItsProgressReportedAndStopEndsIt) {
    // Two megabytes that do not compress, so the archive's write takes a while.
    std::string noise(2 << 20, '\0');
    // A fixed seed gives the same bytes on each run. The multiplication wraps at 32 bits; the
    // first step takes 12345 to 3554416254, whose top byte is 211.
    uint32_t state = 12345;
    for (char& byte : noise) {
        state = state * 1103515245u + 12345u;
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods, and a repeating pattern would compress.
        byte = static_cast<char>(state >> 24);
    }
    WriteFile("big.log", noise);
    // Both passes use the same generator, the stopped one last, so its empty file name also shows
    // that nothing is left of the whole make before it.
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped" : "whole");
        WritingEvents events;
        events.StopWhileWriting = stop;
        // The events object is new in each pass and must outlive the calls that report to it, so
        // Finish comes before the end of the loop's body.
        Generator.SetEvents(&events);
        Generator.Initialise();
        Generator.Begin();
        Generator.AddFile(Path("big.log"));
        const int32_t made = Generator.Create(true);
        ASSERT_FALSE(events.Values.empty());
        // Equal neighbours pass; only a step backwards fails.
        EXPECT_TRUE(std::is_sorted(events.Values.begin(), events.Values.end()));
        // Taking the text, the registry and the file is the first half; the write goes on
        // reporting after it, so the window keeps redrawing and Stop answers meanwhile.
        EXPECT_NE(std::find(events.Values.begin(), events.Values.end(), 50.0f), events.Values.end());
        EXPECT_GT(events.Values.size(), 3u);
        EXPECT_GT(events.Values.back(), 50);
        if (stop) {
            EXPECT_EQ(made, ISupportFileGenerator::CreateFailed);
            EXPECT_EQ(events.Seen.back(), "CreateError it was stopped by the user");
            EXPECT_EQ(Generator.SupportFileName(), "");
        } else {
            ASSERT_EQ(made, ISupportFileGenerator::CreateMade);
            EXPECT_FLOAT_EQ(events.Values.back(), 100);
            const auto entries = ReadZip(Generator.SupportFileName());
            const auto entry = std::find_if(entries.begin(), entries.end(), [](const auto& named) {
                // "/big.log" has 8 characters. The length test comes first because the subtraction
                // is unsigned: for a name of 7 characters without the ending, 7 - 8 wraps to npos,
                // which is also what rfind returns, and the name would match.
                return named.first.size() > 8 && named.first.rfind("/big.log") == named.first.size() - 8;
            });
            ASSERT_NE(entry, entries.end());
            // Compared inside EXPECT_TRUE so that a failure does not print two megabytes of noise.
            EXPECT_TRUE(entry->second == noise);
        }
        Generator.Finish();
    }
    Generator.SetEvents(Controller.get());
}

TEST_F(SupportFileGeneratorTest, WithoutAnUploadAddressTheUserSaves) {
    // Yes asks for the upload. With no address set, the refusal comes between the question and the
    // save's report, which makes three messages.
    Messages.ShowAnswers = {MessageService::Yes};
    Controller->cmdMakeFile_Click();
    ASSERT_EQ(Messages.Messages.size(), 3u);
    EXPECT_EQ(
        Messages.Messages[1].Text.rfind("You can not upload a support file because the information could not "
                                        "be read",
                                        0),
        0u);
    EXPECT_TRUE(fs::exists(SaveAs));
}

TEST_F(SupportFileGeneratorTest, UploadsToTheConfiguredServer) {
    // A machine without the FTP server fails this test with the reason instead of skipping it.
    const std::string missing = TransferServers::FtpServerMissing();
    ASSERT_EQ(missing, "") << "the upload test needs the FTP server: " << missing;
    std::string error;
    ASSERT_TRUE(TransferServers::MakeCertificate(Path("certificate"), "127.0.0.1", error)) << error;
    QDir().mkpath(QString::fromStdString(Path("server/incoming")));
    TransferServers::Server server;
    ASSERT_TRUE(TransferServers::StartFtp(server, Path("server"), Path("certificate"), true, error)) << error;
    // The system picks the port, so the address can be written only once the server runs.
    SetSupport("UploadAddress", "127.0.0.1:" + std::to_string(server.Port()) + "/incoming");
    SetSupport("UploadUser", "station");
    SetSupport("UploadPasswordFile", Path("upload.password"));
    // The certificate is self-signed, so it serves as its own authority for the client's check.
    SetSupport("CAFile", Path("certificate/cert.pem"));
    // The server knows the password as "secret", so the upload works only if the line end is
    // dropped.
    WriteFile("upload.password", "secret\n");

    // A password file others may read is not used: the user saves instead.
    fs::permissions(Path("upload.password"), fs::perms::owner_read | fs::perms::group_read);
    Messages.ShowAnswers = {MessageService::Yes};
    Controller->cmdMakeFile_Click();
    EXPECT_EQ(DetailsAsked, 1);
    EXPECT_TRUE(fs::exists(SaveAs));
    EXPECT_TRUE(fs::is_empty(Path("server/incoming")));

    fs::permissions(Path("upload.password"), fs::perms::owner_read | fs::perms::owner_write);
    // Removed so that its absence after the second make proves nothing was saved.
    fs::remove(SaveAs);
    Messages.Messages.clear();
    Messages.ShowAnswers = {MessageService::Yes};
    Controller->cmdMakeFile_Click();
    // Still 1 after two makes: the details given the first time are used again.
    EXPECT_EQ(DetailsAsked, 1);
    ASSERT_EQ(Messages.Messages.size(), 2u);
    EXPECT_EQ(Messages.Messages[1].Text, "Your Support File has been successfully sent to Quillmarsh");
    EXPECT_FALSE(fs::exists(SaveAs));
    std::vector<std::string> sent;
    for (const auto& entry : fs::directory_iterator(Path("server/incoming"))) {
        sent.push_back(entry.path().filename().string());
    }
    // Exactly one file also means that the refused attempt sent nothing and no partial upload is
    // left beside the finished one.
    ASSERT_EQ(sent.size(), 1u);
    // Named after the station (split 1), so the support staff see whose file it is.
    std::string station = Splits->Split(1)->SplitName;
    // A station called "North One" would give a name starting "North_One-SupportFile-".
    std::replace(station.begin(), station.end(), ' ', '_');
    EXPECT_EQ(sent[0].rfind(station + "-SupportFile-", 0), 0u) << sent[0];
    const auto entries = ReadZip(Path("server/incoming/" + sent[0]));
    EXPECT_NE(entries.at("support.txt").find("Name: Sam Engineer\r\nE-mail: sam@example.org\r\n"),
              std::string::npos);
}

} // namespace

// What the tests of the audio import and the external editor share: a station with a media
// library and a trace at the detailed level, the open dialog answered by the test, a users
// directory with one logged-on user, and tone files made by the ffmpeg program.
#pragma once

#include "auxiliary/CommonDialog.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/FoundationState.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"
#include "playout/Directory.h"
#include "playout/MediaLibrary.h"

#include "support/TestDataRoot.h"
#include "support/TraceLines.h"

#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

class MediaTest : public PlatformTest {
protected:
    void SetUp() override {
        FoundationState::ResetForTests();
        PlatformTest::SetUp();
        GeneralHelper::SetDebugLevel(10);
        CommonDialogTesting::ResetForTests();
        CommonDialog::SetBackend(&Dialogs);
        ASSERT_TRUE(FileHelper::CreateFolderPath(Path("Media")));
        MediaDatabase = std::make_shared<MediaLibrary>(Path("Media"));
    }
    void TearDown() override {
        CommonDialogTesting::ResetForTests();
        PlatformTest::TearDown();
        FoundationState::ResetForTests();
    }

    std::vector<std::string> TraceTexts() const { return TraceLines::AllTextsIn(Path("Windows/DebugFiles")); }
    bool Traced(const std::string& text) const {
        const std::vector<std::string> texts = TraceTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    bool TracedStartingWith(const std::string& start) const {
        const std::vector<std::string> texts = TraceTexts();
        return std::any_of(texts.begin(), texts.end(),
                           [&](const std::string& text) { return text.rfind(start, 0) == 0; });
    }

    // A users directory whose logged-on user may edit the media ids the rights text names.
    void LogOnUser(const std::string& rights) {
        auto directory = std::make_shared<Directory>();
        directory->Configure(10, "Profile1", "Lumora Network");
        directory->SetDataFolder(Path("Directory"));
        ASSERT_TRUE(directory->Open("Data\\Users", ""));
        const std::string guid = directory->AddUser("Anna", "pass word", rights);
        ASSERT_FALSE(guid.empty());
        ASSERT_EQ(directory->LogOnUser(directory->UserByGuid(guid), "Lumora Network"), 0);
        UserDirectory = directory;
    }

    // A mono sine of the frequency, in the format the extension names, made by the ffmpeg
    // program (codec as ffmpeg names it); the title tag when not empty.
    bool MakeTone(const std::string& relative, const std::string& codec, double frequency, double seconds,
                  const std::string& title = "") const {
        const std::string path = Path(relative);
        FileHelper::CreateFolderPath(FileHelper::FolderOf(path));
        QStringList arguments = {
            "-nostdin",
            "-hide_banner",
            "-loglevel",
            "error",
            "-y",
            "-f",
            "lavfi",
            "-i",
            QString("sine=frequency=%1:sample_rate=48000:duration=%2").arg(frequency).arg(seconds),
            "-ac",
            "1",
            "-c:a",
            QString::fromStdString(codec)};
        if (!title.empty()) {
            arguments << "-metadata" << QString::fromStdString("title=" + title);
        }
        arguments << QString::fromStdString(path);
        return QProcess::execute("ffmpeg", arguments) == 0 && FileHelper::FileLength(path) > 0;
    }

    CommonDialogTesting::RecordingBackend Dialogs;
};

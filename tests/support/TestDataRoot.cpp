// Fixture base for every test: temporary data root (with the temporary folder inside it),
// manual clock, recording services.
#include "TestDataRoot.h"

#include "audio/AudioState.h"
#include "platform/BackgroundWriter.h"
#include "platform/BufferedLogWriter.h"
#include "platform/Clock.h"
#include "platform/DateTimeHelper.h"
#include "platform/NestedEventLoops.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <cstdlib>

void PlatformTest::SetUp() {
    ASSERT_TRUE(m_dir.isValid());
    AudioState::ResetForTests();
    setenv("LUMORA_HOME", m_dir.path().toStdString().c_str(), 1);
    // No test opens a sound card: device outputs play to the null output, unreported.
    setenv("LUMORA_AUDIO_DEVICES", "null", 1);
    if (const char* old = std::getenv("TMPDIR")) {
        m_oldTempFolder = old;
    } else {
        m_oldTempFolder.reset();
    }
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(TempFolder())));
    setenv("TMPDIR", TempFolder().c_str(), 1);
    MessageService::SetBackend(&Messages);
    ProgressService::SetBackend(&Progress);
    SetNowLocal(2026, 12, 14, 10, 0, 0.0);
}

void PlatformTest::TearDown() {
    // A test that stopped the program (NestedEventLoops::EndAll) keeps every later loop from
    // running until the application's own loop has run again, as the program's runs once.
    if (NestedEventLoops::Ending() && QCoreApplication::instance() != nullptr) {
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
    MessageService::SetBackend(nullptr);
    ProgressService::SetBackend(nullptr);
    AudioState::ResetForTests();
    unsetenv("LUMORA_HOME");
    unsetenv("LUMORA_AUDIO_DEVICES");
    // The next test's data root is made in the machine's temporary folder again.
    if (m_oldTempFolder) {
        setenv("TMPDIR", m_oldTempFolder->c_str(), 1);
    } else {
        unsetenv("TMPDIR");
    }
}

std::string PlatformTest::Root() const {
    return m_dir.path().toStdString();
}

std::string PlatformTest::TempFolder() const {
    return Root() + "/Temp";
}

std::string PlatformTest::Path(const std::string& relative) const {
    return Root() + "/" + relative;
}

void PlatformTest::WriteFile(const std::string& relative, const std::string& text) const {
    const QString path = QString::fromStdString(Path(relative));
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.data(), static_cast<qint64>(text.size()));
}

std::string PlatformTest::ReadFile(const std::string& relative) const {
    // The trace and the application log hold their lines briefly, and every file of the
    // program's own is written beside the test's thread: a test reads what was written.
    BufferedLogWriter::FlushAll();
    BackgroundWriter::SettleAllForTests();
    QFile file(QString::fromStdString(Path(relative)));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void PlatformTest::SetNowLocal(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                               double second) {
    const PlatformDate local =
        DateTimeHelper::DayFromYMD(year, month, day) + (hour * 3600 + minute * 60 + second) / 86400.0;
    // A time of the hour the clocks pass twice is read in the pass the clock stands in: from
    // a clock before it, that is always the first pass.
    Clock::SetManual(0);
    Clock::SetManual(DateTimeHelper::DateToUtcMs(DateTimeHelper::LocalToUTCDate(local)));
}

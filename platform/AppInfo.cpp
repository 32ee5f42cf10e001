// Identity of the program: title, executable name, version and the folder it runs from.
#include "platform/AppInfo.h"

#include "platform/TextCodec.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QStringList>

namespace AppInfo {
namespace {
std::string g_programFolder;
} // namespace

std::string Title() {
    return "Lumora Network ZE by Quillmarsh";
}

// Peers read this name from the greeting: "LumoraNetwork4" makes them treat this
// program as a version 4 peer.
std::string ExeName() {
    return "LumoraNetwork4";
}

// The version is the build's project version.
int32_t VersionMajor() {
    return LUMORA_VERSION_MAJOR;
}
int32_t VersionMinor() {
    return LUMORA_VERSION_MINOR;
}
int32_t VersionRevision() {
    return LUMORA_VERSION_PATCH;
}

std::string ProductName() {
    return "Lumora Network ZE";
}

std::string LegalNotice() {
    return "Copyright \xA9 Quillmarsh. All rights reserved.";
}

std::string SupportWebAddress() {
    return "https://support.quillmarsh.example/lumora";
}

std::string SupportEmailAddress() {
    return "support@quillmarsh.example";
}

std::string BuildDateText() {
    // The compiler's date has the day padded with a blank ("Dec  4 2026").
    const QString stamp = QString::fromLatin1(__DATE__ " " __TIME__).simplified();
    const QDateTime built = QLocale::c().toDateTime(stamp, QStringLiteral("MMM d yyyy hh:mm:ss"));
    if (!built.isValid()) {
        return "";
    }
    return TextCodec::FromQString(QLocale().toString(built, QLocale::ShortFormat));
}

std::string ProgramFolder() {
    if (!g_programFolder.empty()) {
        return g_programFolder;
    }
    if (QCoreApplication::instance() != nullptr) {
        return TextCodec::FromQString(QCoreApplication::applicationDirPath());
    }
    return ".";
}

void SetProgramFolder(const std::string& folder) {
    g_programFolder = folder;
}

std::vector<std::string> Arguments() {
    std::vector<std::string> arguments;
    if (QCoreApplication::instance() == nullptr) {
        return arguments;
    }
    const QStringList all = QCoreApplication::arguments();
    for (qsizetype i = 1; i < all.size(); ++i) {
        arguments.push_back(TextCodec::FromQString(all.at(i)));
    }
    return arguments;
}

std::string CommandLineArguments() {
    const std::vector<std::string> arguments = Arguments();
    std::string line;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        line += (i == 0 ? "" : " ") + arguments[i];
    }
    return line;
}

void ResetForTests() {
    g_programFolder.clear();
}

} // namespace AppInfo

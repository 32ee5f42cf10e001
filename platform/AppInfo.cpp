// Identity of the program: title, executable name, version and the folder it runs from.
#include "platform/AppInfo.h"

#include "platform/TextCodec.h"

#include <QCoreApplication>

namespace AppInfo {
namespace {
std::string g_programFolder;
} // namespace

std::string Title() { return "Lumora Network ZE by Quillmarsh"; }

// Peers read this name from the greeting: "LumoraNetwork4" makes them treat this
// program as a version 4 peer.
std::string ExeName() { return "LumoraNetwork4"; }

int32_t VersionMajor() { return 4; }
int32_t VersionMinor() { return 5; }
int32_t VersionRevision() { return 0; }

std::string ProgramFolder() {
    if (!g_programFolder.empty()) {
        return g_programFolder;
    }
    if (QCoreApplication::instance() != nullptr) {
        return TextCodec::FromQString(QCoreApplication::applicationDirPath());
    }
    return ".";
}

void SetProgramFolder(const std::string& folder) { g_programFolder = folder; }

void ResetForTests() { g_programFolder.clear(); }

} // namespace AppInfo

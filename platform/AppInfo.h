// Identity of the program: title, executable name, version and the folder it runs from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace AppInfo {

// The caption of the main window and of every message box.
std::string Title();
// The executable's file name without extension. Peers identify this program by it.
std::string ExeName();
int32_t VersionMajor();
int32_t VersionMinor();
int32_t VersionRevision();
// The product's name, its legal notice and the maker's support addresses, as the about box
// shows them.
std::string ProductName();
std::string LegalNotice();
std::string SupportWebAddress();
std::string SupportEmailAddress();
// When this program was built, in the locale's short date and time form; "" when unknown.
std::string BuildDateText();
// Folder of the running executable, without a closing "/" (the language files
// and documents lie beside the program). Tests may point it elsewhere.
std::string ProgramFolder();
void SetProgramFolder(const std::string& folder);
// The arguments the process was started with, after the program path, each one value in
// the system code page; none without an application object.
std::vector<std::string> Arguments();
// The same arguments joined by single blanks; empty without an application object.
std::string CommandLineArguments();
void ResetForTests();

} // namespace AppInfo

// The tool start-up and shut-down of the common tool module: profile, data folders, audio
// settings, playout system, users directory and the splash window's steps.
#include "foundation/FoundationGlobals.h"
#include "foundation/ISplashServices.h"
#include "foundation/LocalisationFN.h"
#include "foundation/PlayLogFile.h"
#include "foundation/Tools45_Common.h"
#include "foundation/twGeneral.h"

#include "platform/AppInfo.h"
#include "audio/AudioMixer.h"
#include "platform/uComm3.h"
#include "platform/DateTimeHelper.h"
#include "playout/Directory.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/IniRegistryHelper.h"
#include "playout/MediaLibrary.h"
#include "playout/Playout.h"
#include "playout/ProfileLibrary.h"
#include "platform/SystemInfoHelper.h"

#include <charconv>
#include <optional>

namespace Tools45_Common {

std::string ProfileFolder;
AudioSettingsPtr ToolAudioSettings;
bool SilentStart = false;

namespace {

using IniRegistryHelper::Hive;

constexpr const char* DefaultProfile = "Profile1";
constexpr const char* ToolsKey = "Software\\Tarnwell\\Lumora v3\\Tools";
constexpr const char* ProfilesRegistryKey = "Software\\Tarnwell\\Lumora v3\\Profiles";
constexpr int32_t CommonAppDataFolder = 35;
// The pause that lets the splash window and the directory finish what they show or write.
constexpr double SettleSeconds = 0.3;

std::optional<std::string> g_programCommandLine;
// Set once "/SILENT" has been looked at: the splash is used from then on (never without
// the splash window's services).
bool g_splashUsed = false;

std::string WholeText(int32_t value) {
    char buffer[16];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}

// The leading whole number of the text (blanks first, an optional sign); 0 when there is none.
int32_t LeadingWholeNumber(const std::string& text) {
    std::size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) {
        return 0;
    }
    if (text[start] == '+') {
        ++start;
    }
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data() + start, text.data() + text.size(), value);
    return ec == std::errc() ? value : 0;
}

void Trace(const std::string& text, int32_t indentCode = 0) {
    twGeneral::DebugLog(text, 5, indentCode);
}

// The trace line of an early return; the caller then returns False.
bool ExitWith(const std::string& text) {
    Trace(text, 2);
    return false;
}

void ShowAction(const std::string& text) {
    if (g_splashUsed) {
        SplashServices->SetCurrentAction(text);
    }
}

void ShowAndTrace(const std::string& text) {
    ShowAction(text);
    Trace(text);
}

void SetSplashIcon(int16_t index, const std::string& reference, const std::string& caption) {
    if (g_splashUsed) {
        SplashServices->SetIconInfo(index, reference, caption);
    }
}

bool CommandLineHas(const std::string& upperSwitch) {
    return GeneralHelper::CommandLine().find(upperSwitch) != std::string::npos;
}

// The arguments of the process after the program, joined as a typed command line would be.
std::string ArgumentsAsCommandLine() {
    std::string line;
    for (std::string argument : AppInfo::Arguments()) {
        if (argument.find(' ') != std::string::npos && argument.find('"') == std::string::npos) {
            // "/Profile=Studio 2" arrived as one argument; the switch parser ends a value at a
            // blank unless it is quoted.
            const std::size_t equals = argument.find('=');
            argument = equals == std::string::npos
                           ? "\"" + argument + "\""
                           : argument.substr(0, equals + 1) + "\"" + argument.substr(equals + 1) + "\"";
        }
        line += (line.empty() ? "" : " ") + argument;
    }
    return line;
}

void ShowSplashSteps(int32_t flags) {
    const bool withDirectory = (flags & ToolOpenDirectory) != 0;
    SplashServices->SetNumberIcons(withDirectory ? 3 : 2);
    SplashServices->SetIconInfo(1, "local", "Local Settings");
    SplashServices->SetIconInfo(2, "playout", "Audio Systems");
    if (withDirectory) {
        SplashServices->SetIconInfo(3, "security", "User Security");
    }
    SplashServices->SetCurrentAction("Initialising Tool");
    SplashServices->Show();
    DateTimeHelper::WaitSeconds(0);
}

// The profile of the "/Profile=" switch, the forced one or the user's choice; empty when the
// user chose none.
std::string ChooseProfileName(const std::string& forcedProfile) {
    // Profile names keep their letter case, so the value comes from the line as typed.
    const std::string fromCommandLine =
        twGeneral::GetParameter(ProgramCommandLine(), "/Profile", "=", true, " ");
    if (!fromCommandLine.empty()) {
        Trace("Command line forcing Profile '" + fromCommandLine + "'");
        return fromCommandLine;
    }
    if (!forcedProfile.empty()) {
        Trace("Forcing Profile (not via Command Line) '" + forcedProfile + "'");
        return forcedProfile;
    }
    ShowAndTrace("Creating Profile Library");
    ProfileLibrary library;
    const std::string lastProfile =
        IniRegistryHelper::ReadRegistryString(Hive::CurrentUser, ToolsKey, "LastProfile", DefaultProfile);
    library.SetSuggestProfile(lastProfile);
    Trace("Getting Profile Name" +
          (lastProfile.empty() ? std::string() : " (Suggesting '" + lastProfile + "')"));
    const std::string chosen = library.ChooseProfile(ProfilesRegistryKey);
    if (chosen.empty()) {
        return "";
    }
    IniRegistryHelper::WriteRegistryString(Hive::CurrentUser, ToolsKey, "LastProfile", chosen);
    Trace("Profile Chosen: '" + chosen + "'");
    return chosen;
}

// The profile folder and the tool data folder in it, created; results are not reported. A
// name typed on the command line could lead out of the profiles folder, so only a plain
// folder name gets folders (the playout object then refuses the others).
void CreateProfileFolders(const std::string& toolFolderName) {
    ProfileFolder.clear();
    ToolDataFolder.clear();
    if (!MediaLibrary::IsPlainName(ProfileName)) {
        return;
    }
    ProfileFolder = FileHelper::JoinPath(ProfileLibrary::ProfilesFolder(), ProfileName);
    FileHelper::CreateFolderPath(ProfileFolder);
    ToolDataFolder = FileHelper::JoinPath(ProfileFolder, toolFolderName);
    FileHelper::CreateFolderPath(ToolDataFolder);
}

void CreateAudioSettings() {
    ShowAndTrace("Creating Audio Settings Interface");
    ToolAudioSettings = std::make_shared<AudioSettings>();
    const int32_t level = GeneralHelper::DebugLevel();
    Trace("Setting AudioSettings DebugMode=" + WholeText(level));
    ToolAudioSettings->SetDebugMode(level);
    ShowAction("Loading Audio Settings Profile");
    Trace("Loading Profile '" + ProfileName + "' into Audio Settings Interface");
    // A profile never stored loads the defaults, which is as good a start as any.
    ToolAudioSettings->LoadProfile(ProfileName, 0, 12);
    const int32_t players =
        LeadingWholeNumber(twGeneral::GetParameter(GeneralHelper::CommandLine(), "/PLAYERS", "=", true, " "));
    if (players > 0 && players != ToolAudioSettings->NumberPlayers()) {
        Trace("Overriding NumberPlayers to " + WholeText(players));
        ToolAudioSettings->SetNumberPlayers(players);
    }
}

bool CreatePlayoutSystem() {
    ShowAndTrace("Creating Playout Interface (General)");
    PlayoutSystem = std::make_shared<Playout>();
    const int32_t level = GeneralHelper::DebugLevel();
    Trace("Setting PlaySysGeneral DebugMode=" + WholeText(level));
    PlayoutSystem->Initialise(level);
    PlayoutSystem->MediaLibrary()->SetAudioSettings(ToolAudioSettings);
    const int32_t status = PlayoutSystem->OpenProfile(ProfileName, true, true, 0);
    if (status == -1 || status == 0) {
        return ExitWith("Exit: couldn't Load Profile into Base Playout Object");
    }
    // Every completed play reaches the day's play-log file from here on.
    PlayoutSystem->PlayLog()->SetWriter(
        std::make_shared<PlayLogFile>(PlayoutSystem->DataFolder(Playout::LogsKind)));
    return true;
}

bool OpenUserDirectory() {
    ShowAction("Creating Directory Interface");
    Trace("Creating Tarnwell Directory Interface");
    UserDirectory = std::make_shared<Directory>();
    const int32_t level = GeneralHelper::DebugLevel();
    Trace("Setting TWDirectory DebugMode=" + WholeText(level));
    UserDirectory->Configure(level, ProfileName, AppInfo::Title());
    ShowAction("Opening Contacts and Users Directory");
    UserDirectory->SetDataFolder(PlayoutSystem->DataFolder(Playout::DirectoryKind));
    Trace("Opening Default Directory");
    if (!UserDirectory->Open(FileHelper::JoinPath(PlayoutSystem->DataFolder(Playout::DataKind), "Users"),
                             PlayoutSystem->DataFolder(Playout::DatabasesKind))) {
        return ExitWith("Failed so finished");
    }
    UserDirectory->EventLog()->AddEntry("Application started: " + AppInfo::Title());
    return true;
}

// A user named by "/UserGuid=" is logged on when the directory knows that user; otherwise
// the directory asks. The value is a credential and goes nowhere but the directory.
bool LogOnUser() {
    const std::string guid =
        twGeneral::GetParameterEx(GeneralHelper::CommandLine(), "/UserGuid", "=", false, " ", true);
    bool loggedOn = false;
    if (!guid.empty()) {
        const DirectoryUserPtr user = UserDirectory->UserByGuid(guid);
        loggedOn = user != nullptr && UserDirectory->LogOnUser(user, AppInfo::Title()) == 0;
    }
    return loggedOn || UserDirectory->LogOn(AppInfo::Title());
}

} // namespace

void SetProgramCommandLine(const std::string& commandLine) {
    g_programCommandLine = commandLine;
}

std::string ProgramCommandLine() {
    return g_programCommandLine.has_value() ? *g_programCommandLine : ArgumentsAsCommandLine();
}

bool InitialiseTool(const std::string& toolFolderName, int32_t flags, bool showSplash,
                    const std::string& forcedProfile) {
    // Stored before the trace level is set, so that "/DEBUG" is read from this same line.
    GeneralHelper::SetCommandLine(twGeneral::UpperCase(ProgramCommandLine()) + " ");
    GeneralHelper::RegisterApp();
    twGeneral::InitialiseDebugMode();
    // An audio output that cannot be opened or fails is a fault the engineer must find in
    // the trace, not only in a message box.
    AudioMixer::SetTraceHandler([](const std::string& line) { twGeneral::DebugLog(line, -1, 0); });
    // Link failures and dropped peer data are traced at the link's own level.
    uComm3::SetTraceHandler([](const std::string& line, int32_t level) { twGeneral::DebugLog(line, level, 0); });
    Trace("Started InitialiseTool", 1);

    if (!CommandLineHas("/NOPREVCHECK")) {
        twGeneral::DebugLog("Check if already running", -1, 0);
        if (GeneralHelper::IsPrevInstance()) {
            return ExitWith("Exit as App already running");
        }
    }
    if (!SystemInfoHelper::HasDataAccessComponents()) {
        return ExitWith("Exit as No MDAC Installed");
    }
    if (!SystemInfoHelper::HasBrowserComponents()) {
        return ExitWith("Exit as IE4+ not Installed");
    }

    SilentStart = CommandLineHas("/SILENT");
    g_splashUsed = showSplash && !SilentStart && SplashServices != nullptr;
    Trace("Read StartupOptions " + twGeneral::CommandLineForLog(GeneralHelper::CommandLine()));

    Trace("Checking/Creating All Users\\App Data\\Lumora v3 folder");
    FileHelper::CreateFolderPath(
        FileHelper::JoinPath(FileHelper::SpecialFolder(CommonAppDataFolder), "Tarnwell/Lumora v3"));

    Trace("Initalising Localisation");
    LocalisationFN::InitialiseLocalisation(true);

    if (g_splashUsed) {
        ShowSplashSteps(flags);
    }

    if ((flags & ToolChooseProfile) != 0) {
        const std::string chosen = ChooseProfileName(forcedProfile);
        if (chosen.empty()) {
            return ExitWith("No Profile chosen so finished");
        }
        ProfileName = chosen;
    } else {
        ProfileName = DefaultProfile;
    }

    CreateProfileFolders(toolFolderName);
    SetSplashIcon(1, "localon", "Local Settings");

    CreateAudioSettings();
    if (!CreatePlayoutSystem()) {
        return false;
    }

    ShowAndTrace("Creating Playout Interface (Audio)");
    MediaDatabase = PlayoutSystem->MediaLibrary();
    SetSplashIcon(2, "playouton", "Audio Systems");

    if ((flags & ToolOpenDirectory) != 0) {
        if (!OpenUserDirectory()) {
            return false;
        }
        // Logging a user on needs the directory; without it the flag has nothing to act on.
        if ((flags & ToolLogOnUser) != 0 && !LogOnUser()) {
            return false;
        }
    }

    if (g_splashUsed) {
        // A splash laid out for two icons ignores the third.
        SetSplashIcon(3, "securityon", "User Security");
        ShowAction("Finished Initialising Tool");
        DateTimeHelper::WaitSeconds(SettleSeconds);
    }
    Trace("Finished OK", 2);
    return true;
}

void TerminateTool() {
    Trace("Start TerminateTool ", 1);
    MediaDatabase = nullptr;
    PlayoutSystem = nullptr;
    ToolAudioSettings = nullptr;

    if (UserDirectory != nullptr) {
        GeneralHelper::StatusNote("Logging out of Directory");
        UserDirectory->LogOut();
        GeneralHelper::StatusNote("Logging App Closed");
        if (UserDirectory->EventLog() != nullptr) {
            UserDirectory->EventLog()->AddEntry("Application closed: " + AppInfo::Title());
        }
        GeneralHelper::StatusNote("Closing Directory Database");
        UserDirectory->Close();
        GeneralHelper::StatusNote("Wait for close complete");
        DateTimeHelper::WaitSeconds(SettleSeconds);
        UserDirectory = nullptr;
    }

    GeneralHelper::StatusNote("Unloading splash");
    if (SplashServices != nullptr && SplashServices->IsLoaded()) {
        SplashServices->Unload();
    }
    Trace("Finished OK", 2);
}

void ResetStartupForTests() {
    ProfileFolder.clear();
    ToolAudioSettings = nullptr;
    SilentStart = false;
    g_programCommandLine.reset();
    g_splashUsed = false;
}

} // namespace Tools45_Common

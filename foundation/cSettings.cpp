// The application settings store: Settings.ini sections "General", "LogFiles", "Display"
// and "Audio", first use of a profile, the GUID, the database choice and the week table.
#include "foundation/cSettings.h"

#include "foundation/FoundationGlobals.h"
#include "foundation/ISettingsDialogs.h"
#include "foundation/twGeneral.h"
#include "platform/BackgroundJobs.h"
#include "platform/DateTimeHelper.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/IniRegistryHelper.h"
#include "platform/MessageService.h"
#include "playout/DatabaseChooser.h"
#include "playout/Playout.h"

#include <charconv>
#include <cmath>

namespace {

// Seven days of 24 hours, one character an hour: the length ReadSettings and SetLogWarningDays
// bring the week table to, so that 0 to 167 are its valid positions.
constexpr std::size_t kWeekHours = 168;
// Passed both when the databases are counted and when the user is asked to choose, so that the two
// work on the same kind.
constexpr int32_t kStationDatabaseKind = 25;

// Monday to Thursday: a day ahead from 15:00; Friday: three days (the weekend) from 15:00;
// Saturday two days all day; Sunday one day all day.
std::string DefaultLogWarningDays() {
    // The table runs from Monday 00:00 to Sunday 23:00, one digit an hour giving a number of days.
    // The parts add up to 4 x 24 + 24 + 24 + 24 = 168 characters; a change to one part must keep
    // its 24, or every later day shifts.
    std::string table;
    for (int day = 1; day <= 4; ++day) {
        table += std::string(15, '0') + std::string(9, '1');
    }
    table += std::string(15, '0') + std::string(9, '3');
    table += std::string(24, '2');
    table += std::string(24, '1');
    return table;
}

// The intervals hold whole seconds and are stored as whole numbers.
std::string FloatText(float value) {
    // nearbyint rounds instead of cutting off, so 19.9999 is written as 20. In the default
    // rounding mode a half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return GeneralHelper::LongToText(static_cast<int64_t>(std::nearbyint(value)));
}

// The texts are also compared as defaults in GatherSettings, so they must stay exactly "1" and
// "0"; Reader::Bool takes them back as non-zero and zero.
const char* Flag(bool value) {
    return value ? "1" : "0";
}

// The leading decimal number of the text with a point as separator; 0 when it has none.
float DecimalValue(const std::string& text) {
    const std::string trimmed = twGeneral::TrimBlanks(text);
    float value = 0.0f;
    // from_chars ignores the locale and stops at the first character that does not belong to the
    // number: "1.5 s" gives 1.5, while "0,5" gives 0 because the comma ends it. A number too large
    // for a float reports an error and so gives 0 as well.
    const auto result = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
    return result.ec == std::errc() ? value : 0.0f;
}

// The settings dialog's minutes box takes three digits.
constexpr int32_t kMaxDropMinutes = 999;
// Intervals are whole seconds held in a 32-bit float, exact up to 2^24.
constexpr int32_t kMaxSeconds = 16777216;

// Clamps before narrowing, as a bare cast would wrap: 40000 becomes 32767 here, not -25536.
int16_t ToInt16(int32_t value) {
    return static_cast<int16_t>(GeneralHelper::ClampLong(value, -32768, 32767));
}

// Reads of one INI file.
class Reader {
public:
    explicit Reader(const std::string& file) : m_file(file) {}
    int32_t Int(const std::string& section, const std::string& key, int32_t defaultValue) const {
        return IniRegistryHelper::ReadIniInt(section, key, defaultValue, m_file);
    }
    // A value outside what its readers rely on (a hand-edited file) is read as the default:
    // the automation would otherwise act on it, for instance dump every break at once.
    int32_t IntIn(const std::string& section, const std::string& key, int32_t defaultValue, int32_t lowest,
                  int32_t highest) const {
        // Both bounds are included. A value outside them is not moved to the nearer bound but
        // replaced by the default: a CheckMode of 7 is read as 1, not as 2. The file keeps the odd
        // value until the settings are next saved.
        const int32_t value = Int(section, key, defaultValue);
        if (value >= lowest && value <= highest) {
            return value;
        }
        twGeneral::DebugLog("ReadSettings: " + section + " " + key + "=" + GeneralHelper::LongToText(value) +
                                " is not within " + GeneralHelper::LongToText(lowest) + " to " +
                                GeneralHelper::LongToText(highest) + "; " +
                                GeneralHelper::LongToText(defaultValue) + " used",
                            5, 0);
        return defaultValue;
    }
    bool Bool(const std::string& section, const std::string& key, int32_t defaultValue) const {
        return Int(section, key, defaultValue) != 0;
    }
    std::string Text(const std::string& section, const std::string& key,
                     const std::string& defaultValue) const {
        return IniRegistryHelper::ReadIniString(section, key, defaultValue, m_file);
    }
    float Decimal(const std::string& section, const std::string& key, const std::string& defaultValue) const {
        return DecimalValue(Text(section, key, defaultValue));
    }

private:
    std::string m_file;
};

// Makes the folder of the gathered edits and the edits; touches nothing but the files, so it runs
// beside the playout thread as well as on it. False with the folder or the file and the reason.
bool WriteGathered(const IniEdits& edits, std::string& problem) {
    // The folder comes from the edits' own file name and not from the settings object, which keeps
    // this function free of members that another thread may be changing.
    const std::string folder = FileHelper::FolderOf(edits.File());
    if (!FileHelper::CreateFolderPath(folder)) {
        problem = "Cannot create the folder \"" + folder + "\"";
        return false;
    }
    if (edits.Apply(problem)) {
        return true;
    }
    // ConcludeWrite takes an empty problem for success, so a failure must not leave here without a
    // text, even when Apply gave none.
    if (problem.empty()) {
        problem = "Cannot write \"" + edits.File() + "\"";
    }
    return false;
}

// Writes into one INI file that remember whether every one of them succeeded.
class Writer {
public:
    explicit Writer(const std::string& file) : m_file(file) {}
    // Written on every save.
    void Always(const std::string& section, const std::string& key, const std::string& value) {
        // The &= does not short-circuit: the write is made even after an earlier one failed, and
        // one failure keeps m_written false for good.
        m_written &= IniRegistryHelper::WriteIniString(section, key, value, m_file);
    }
    // Removed from the file while the value equals the default.
    void UnlessDefault(const std::string& section, const std::string& key, const std::string& value,
                       const std::string& defaultValue) {
        m_written &= twGeneral::WriteINIValue(section, key, value, m_file, defaultValue);
    }
    bool Written() const { return m_written; }

private:
    std::string m_file;
    bool m_written = true;
};

} // namespace

// The week table gets its default here as well as in ReadSettings, because ReadSettings fills it
// only with LogFeature on; without it the lookups still find a full table.
cSettings::cSettings(std::unique_ptr<INetworkControl> networkControl)
    : NetworkControl(std::move(networkControl)), m_logWarningDays(DefaultLogWarningDays()) {}

// Returns true only when a database was opened and the network settings were read too. An early
// return leaves the members read up to then changed and the later ones as they were, so after
// false the settings must not be taken as a complete set.
bool cSettings::ReadSettings(const std::string& profileName) {
    if (profileName.empty()) {
        return false;
    }
    IniFileGeneral = FileHelper::JoinPath(ToolDataFolder, "Settings.ini");
    FileHelper::CreateFolderPath(FileHelper::FolderOf(IniFileGeneral));

    // First use of the profile: take the settings of an earlier version's profile.
    if (!FileHelper::FileExists(IniFileGeneral)) {
        const std::string common = FileHelper::SpecialFolder(35);
        const std::string newer =
            common + "/Tarnwell/Lumora Network v4" + "/Lumora Network/Profiles/" + profileName;
        const std::string older = common + "/Tarnwell/Lumora Network v3" + "/Profiles/" + profileName;
        // The newer profile wins, and the older one is looked at only when the newer folder lists
        // no files. With neither, nothing is copied and the reads below fall back on their
        // defaults. The copy has to come before the first read, or the GUID and database it brings
        // would be missed and chosen afresh.
        if (!FileHelper::ListFiles(newer, "*.*").empty()) {
            FileHelper::CopyFolderWithProgress(newer + "/*.*", ToolDataFolder, "Copying v4 settings");
        } else if (!FileHelper::ListFiles(older, "*.*").empty()) {
            FileHelper::CopyFolderWithProgress(older + "/*.*", ToolDataFolder, "Copying v3 settings");
        }
    }

    const Reader ini(IniFileGeneral);
    bool stored = true;
    GUID = ini.Text("General", "GUID", "");
    // The GUID is made once and stored at once, so that later starts find the same one. If the
    // file cannot take it, this run still uses it, but the next start finds none and makes
    // another.
    if (GUID.empty()) {
        GUID = GeneralHelper::NewGuid();
        stored &= IniRegistryHelper::WriteIniString("General", "GUID", GUID, IniFileGeneral);
    }
    AppLogFilesLocal = ini.Bool("General", "AppLogFilesLocal", 0);

    Lumora5Database = ini.Text("General", "Lumora5Database", "");
    // Remembers that the name did not come from the file. It is written back only after the
    // database has opened, so a choice that fails to open is not stored.
    bool newlyChosen = Lumora5Database.empty();
    if (newlyChosen && !ChooseDatabase()) {
        return false;
    }
    if (PlayoutSystem == nullptr) {
        return false;
    }
    // A stored or chosen database that does not open gives the user one more choice. Choosing
    // nothing, or a second one that does not open, ends the read with false and leaves the stored
    // name as it was.
    if (!PlayoutSystem->OpenDatabase(Lumora5Database)) {
        const DatabaseChooser chooser;
        Lumora5Database = chooser.ChooseDatabase(kStationDatabaseKind, "",
                                                 PlayoutSystem->DataFolder(Playout::DatabasesKind));
        if (Lumora5Database.empty() || !PlayoutSystem->OpenDatabase(Lumora5Database)) {
            return false;
        }
        newlyChosen = true;
    }
    if (newlyChosen) {
        stored &=
            IniRegistryHelper::WriteIniString("General", "Lumora5Database", Lumora5Database, IniFileGeneral);
    }
    PlayoutSystem->SelectStation("0");

    // Unlike the values read by IntIn, this one is clamped: 0 gives 1 split and 20 gives 12.
    m_numberSplits =
        static_cast<int16_t>(GeneralHelper::ClampLong(ini.Int("General", "NumberSplits", 1), 1, 12));
    TimeStretchAdjustMS = ini.Int("General", "TimeStretchAdjustMS", 0);
    TimeStretchMaxPercentage = ToInt16(ini.Int("General", "TimeStretchMaxPercentage", 10));

    // With LogFeature off these members keep their present values, and GatherSettings skips the
    // same keys, so a save without the feature does not overwrite what the file holds for them.
    if (LogFeature) {
        LogFilesCheckMode = ini.IntIn("LogFiles", "CheckMode", 1, 0, 2);
        LogFilesCheckInterval =
            static_cast<float>(ini.IntIn("LogFiles", "CheckInterval", 20, 0, kMaxSeconds));
        LogResyncMode = ini.IntIn("LogFiles", "ResyncMode", 0, 0, 2);
        LogReSyncInterval = static_cast<float>(ini.IntIn("LogFiles", "ResyncInterval", 300, 0, kMaxSeconds));
        LogFilesRecInDestDirectory = ToInt16(ini.Int("LogFiles", "RecInDestDirectory", 0));
        LogFilesRecAudioStartRef = ini.Text("LogFiles", "RecAudioStartRef", "");
        LogFilesRecAudioEndRef = ini.Text("LogFiles", "RecAudioEndRef", "");
        TimeStretchLogItems = ini.Bool("General", "TimeStretchLogItems", 0);
        DropLateLogItems =
            static_cast<int16_t>(ini.IntIn("General", "DropLateLogItems", 0, 0, kMaxDropMinutes));
        AutoPlayLogItems = ini.Bool("General", "AutoPlayLogItems", 0);
        CueLogItemsImmediately = ini.Bool("General", "CueLogItemsImmediately", 0);
        IgnorePlayLogIfAlreadyPlaying = ini.Bool("General", "IgnorePlayLogIfAlreadyPlaying", 0);
        LogWhenController = ini.Bool("General", "LogWhenController", 0);
        // While records follow on-air control, the split windows switch the flag as control
        // of the now-playing server comes and goes.
        if (!LogWhenController) {
            // Only ever switched on here: with LogWhenController set, the flag is left as it
            // stands.
            GenerateLogFiles = true;
        }
        DisplayLogUseLargeFont = ini.Bool("Display", "LogUseLargeFont", 0);
        m_logWarningDays = ini.Text("General", "LogWarningDays", DefaultLogWarningDays());
        // A short table is filled up with blanks, which GetLogWarningDays reads as 0, and a long
        // one is cut, so each hour of the week has its place.
        m_logWarningDays.resize(kWeekHours, ' ');
    }
    if (SplitGroupsFeature) {
        TimeStretchCartGroups = ini.Bool("General", "TimeStretchCartGroups", 0);
        DisplayCartGroupsAtStartup = ini.Bool("General", "ShowCartGroups", 1);
    }
    if (LogFeature && SplitGroupsFeature) {
        LogCartGroupPlays = ini.Bool("General", "LogCartGroupPlays", 0);
    } else {
        // Set back to false explicitly, as it needs both features; otherwise a value from before
        // could stay in force with one of them off.
        LogCartGroupPlays = false;
    }

    BreakLengthMismatchThreshold = ini.Decimal("Audio", "BreakLengthMismatchThreshold", "0.5");
    AudioLengthMismatchThreshold = ini.Decimal("Audio", "AudioLengthMismatchThreshold", "0.5");
    // The flag is read as a decimal, so any number but zero switches it on; a text that starts
    // with no number counts as 0 and switches it off.
    AudioDisplayErrors = ini.Decimal("Audio", "DisplayErrors", "1") != 0.0f;
    SourceLine = ToInt16(ini.Int("General", "SourceLine", 0));
    if (LogFeature) {
        SourceMuteDuringLogPlay = ini.Bool("General", "SourceMuteDuringLogPlay", 1);
    }

    // The settings were read all the same: a profile that cannot be written back (a
    // read-only share) must not send the user to the settings dialog at every start. The
    // failure is traced each time and shown once.
    if (!stored) {
        twGeneral::DebugLog("ReadSettings: could not store the GUID or the database in " + IniFileGeneral, 5,
                            0);
        twGeneral::ReportProblem("storing the settings in '" + IniFileGeneral + "'", "", m_storeProblemShown);
        m_storeProblemShown = true;
    }
    // Without a network control the result is false, although all the general settings were read
    // by then.
    return NetworkControl != nullptr && NetworkControl->ReadSettings(profileName);
}

// The first choice of a station database: the only one there is, or the user's choice.
bool cSettings::ChooseDatabase() {
    if (PlayoutSystem == nullptr) {
        return false;
    }
    const std::string folder = PlayoutSystem->DataFolder(Playout::DatabasesKind);
    const DatabaseChooser chooser;
    // The count call is also given Lumora5Database. With a count of exactly 1 nothing below sets
    // the name, so the result then depends on what the call left in it.
    const int32_t count =
        chooser.DatabaseList()->CountDatabases(kStationDatabaseKind, folder, Lumora5Database);
    if (count <= 0) {
        MessageService::Show("No Lumora databases could be found to connect to.\n\n"
                             "Please create a database with Lumora and then reopen Lumora Network.",
                             MessageService::Buttons::OK, MessageService::Icon::Exclamation);
        return false;
    }
    if (count > 1) {
        MessageService::Show("You will now be asked to select the correct Lumora database.",
                             MessageService::Buttons::OK, MessageService::Icon::Information);
        // A cancelled choice gives an empty name, which the return below turns into false, and
        // ReadSettings then stops.
        Lumora5Database = chooser.ChooseDatabase(kStationDatabaseKind, "", folder);
    }
    return !Lumora5Database.empty();
}

// Builds the whole save without touching the file: the writes made while the gathering stands are
// collected for it, and the caller applies them afterwards. Edits and networkGathered are filled
// in even when the result is false, so the caller can still write what was gathered and report the
// rest.
bool cSettings::GatherSettings(IniEdits& edits, bool& networkGathered) {
    // The general and the network settings share the file: one replacement holds both, so a
    // failure leaves the old file whole, never the general keys new and the network's old.
    IniRegistryHelper::IniGathering gathering(IniFileGeneral);
    Writer ini(IniFileGeneral);
    ini.Always("General", "AppLogFilesLocal", Flag(AppLogFilesLocal));
    ini.Always("General", "NumberSplits", GeneralHelper::LongToText(m_numberSplits));
    // The default text must match the one ReadSettings uses for the same key. A value equal to it
    // is removed from the file and comes back only through the read's default: a CheckInterval of
    // 20 leaves no key and is read as 20. With the read's default changed alone to 30, a saved 20
    // would return as 30.
    ini.UnlessDefault("General", "TimeStretchAdjustMS", GeneralHelper::LongToText(TimeStretchAdjustMS), "0");
    ini.UnlessDefault("General", "TimeStretchMaxPercentage",
                      GeneralHelper::LongToText(TimeStretchMaxPercentage), "10");
    if (LogFeature) {
        ini.UnlessDefault("LogFiles", "CheckMode", GeneralHelper::LongToText(LogFilesCheckMode), "1");
        ini.UnlessDefault("LogFiles", "CheckInterval", FloatText(LogFilesCheckInterval), "20");
        ini.UnlessDefault("LogFiles", "ResyncMode", GeneralHelper::LongToText(LogResyncMode), "0");
        ini.UnlessDefault("LogFiles", "ResyncInterval", FloatText(LogReSyncInterval), "300");
        ini.Always("LogFiles", "RecInDestDirectory", GeneralHelper::LongToText(LogFilesRecInDestDirectory));
        ini.UnlessDefault("LogFiles", "RecAudioStartRef", twGeneral::TrimBlanks(LogFilesRecAudioStartRef),
                          "");
        ini.UnlessDefault("LogFiles", "RecAudioEndRef", twGeneral::TrimBlanks(LogFilesRecAudioEndRef), "");
        ini.Always("General", "DropLateLogItems", GeneralHelper::LongToText(DropLateLogItems));
        ini.Always("General", "AutoPlayLogItems", Flag(AutoPlayLogItems));
        ini.Always("General", "CueLogItemsImmediately", Flag(CueLogItemsImmediately));
        ini.Always("General", "IgnorePlayLogIfAlreadyPlaying", Flag(IgnorePlayLogIfAlreadyPlaying));
        ini.Always("General", "LogWhenController", Flag(LogWhenController));
        ini.UnlessDefault("General", "TimeStretchLogItems", Flag(TimeStretchLogItems), "0");
        ini.UnlessDefault("Display", "LogUseLargeFont", Flag(DisplayLogUseLargeFont), "0");
        ini.Always("General", "LogWarningDays", m_logWarningDays);
    }
    if (SplitGroupsFeature) {
        ini.Always("General", "ShowCartGroups", Flag(DisplayCartGroupsAtStartup));
        ini.UnlessDefault("General", "TimeStretchCartGroups", Flag(TimeStretchCartGroups), "0");
    }
    if (LogFeature && SplitGroupsFeature) {
        ini.Always("General", "LogCartGroupPlays", Flag(LogCartGroupPlays));
    }
    ini.UnlessDefault("Audio", "BreakLengthMismatchThreshold",
                      GeneralHelper::SingleToText(BreakLengthMismatchThreshold), "0.5");
    ini.UnlessDefault("Audio", "AudioLengthMismatchThreshold",
                      GeneralHelper::SingleToText(AudioLengthMismatchThreshold), "0.5");
    ini.UnlessDefault("Audio", "DisplayErrors", Flag(AudioDisplayErrors), "1");
    ini.Always("General", "SourceLine", GeneralHelper::LongToText(SourceLine));
    if (LogFeature) {
        ini.Always("General", "SourceMuteDuringLogPlay", Flag(SourceMuteDuringLogPlay));
    }
    // This must run before the Take below, so that the network keys go into the same set of edits
    // as the general ones.
    networkGathered = NetworkControl != nullptr && NetworkControl->WriteSettings(ProfileName);
    edits = gathering.Take();
    return ini.Written();
}

// Keeps only the first cause that applies: a failed write hides a failed gathering, which hides a
// failed network part. The text stays in m_lastWriteProblem until the next call, where the
// settings dialog's save message picks it up, and success is simply that it is empty.
bool cSettings::ConcludeWrite(bool written, const std::string& problem, bool gathered, bool networkGathered) {
    m_lastWriteProblem.clear();
    if (!written) {
        m_lastWriteProblem = problem;
    } else if (!gathered) {
        m_lastWriteProblem = "Cannot write \"" + IniFileGeneral + "\"";
    } else if (!networkGathered) {
        m_lastWriteProblem = "The network settings could not be written to \"" + IniFileGeneral + "\"";
    }
    if (!m_lastWriteProblem.empty()) {
        twGeneral::DebugLog("WriteSettings: " + m_lastWriteProblem, 5, 0);
    }
    return m_lastWriteProblem.empty();
}

bool cSettings::WriteSettings() {
    IniFileGeneral = FileHelper::JoinPath(ToolDataFolder, "Settings.ini");
    // Without the folder nothing is written, the network settings' keys neither.
    const std::string folder = FileHelper::FolderOf(IniFileGeneral);
    if (!FileHelper::CreateFolderPath(folder)) {
        // The two true values stand for steps that were not run, so that the folder is the only
        // problem reported.
        return ConcludeWrite(false, "Cannot create the folder \"" + folder + "\"", true, true);
    }
    IniEdits edits;
    bool networkGathered = false;
    const bool gathered = GatherSettings(edits, networkGathered);
    std::string problem;
    const bool written = WriteGathered(edits, problem);
    return ConcludeWrite(written, problem, gathered, networkGathered);
}

// The serial profile lies beside Settings.ini, so IniFileGeneral must be set before this is
// called. Without a network control the path is empty, which StartWriteSettings takes as nothing
// to read.
std::string cSettings::SerialProfilePath() const {
    return NetworkControl != nullptr
               ? FileHelper::FolderOf(IniFileGeneral) + "/" + NetworkControl->SerialProfileName()
               : std::string();
}

// Saves in two halves. The values are gathered from the members here, so that the job works on its
// own copy; the job then writes the file and reads the serial profile, and the function it returns
// brings the result back into this object and calls Done. The return of this method therefore says
// nothing about success; only Done does.
void cSettings::StartWriteSettings(std::function<void(bool written)> Done) {
    IniFileGeneral = FileHelper::JoinPath(ToolDataFolder, "Settings.ini");
    IniEdits edits;
    bool networkGathered = false;
    const bool gathered = GatherSettings(edits, networkGathered);
    // Each write has its own number, so that two saves under way at once find and remove their own
    // entry in m_writesBeside and not each other's.
    const uint64_t number = ++m_lastWriteBeside;
    m_writesBeside[number] = std::make_unique<IniRegistryHelper::IniWriteBeside>(IniFileGeneral);
    const std::string serialPath = SerialProfilePath();
    std::optional<IniRegistryHelper::IniRead> serial;
    if (!serialPath.empty()) {
        serial = IniRegistryHelper::AskRead(serialPath);
    }
    // The object may be gone before the job ends. The job itself uses only its captured values,
    // and the function it returns checks this before it touches a member; any use of this added to
    // the job would lack that check.
    const std::weak_ptr<const void> alive = m_lifetime;
    BackgroundJobs::Start([this, alive, number, edits = std::move(edits), serial, gathered, networkGathered,
                           Done = std::move(Done)]() mutable -> BackgroundJobs::TakeIn {
        auto problem = std::make_shared<std::string>();
        const bool written = WriteGathered(edits, *problem);
        // Read after the write, as the dialog's OK reads it once the settings are saved.
        if (serial) {
            IniRegistryHelper::ReadBeside(*serial);
        }
        return [this, alive, number, written, problem, serial = std::move(serial), gathered, networkGathered,
                Done = std::move(Done)]() mutable {
            if (alive.expired()) {
                return;
            }
            const auto underWay = m_writesBeside.find(number);
            if (underWay != m_writesBeside.end()) {
                // The edits that came in during the write are taken out before the erase destroys
                // their holder. They are then written as a job of their own, whether or not this
                // write succeeded.
                IniEdits later = underWay->second->Later();
                m_writesBeside.erase(underWay);
                if (!later.Empty()) {
                    WriteLaterEdits(std::move(later));
                }
            }
            // Set before Done is called, because DisplaySettings uses it once the dialog that
            // waits for Done has closed.
            m_serialProfileRead = std::move(serial);
            const bool whole = ConcludeWrite(written, *problem, gathered, networkGathered);
            if (Done) {
                Done(whole);
            }
        };
    });
}

// Writes edits that arrived during an earlier write, and registers itself in the same way, so
// edits arriving during this one start another round; the chain ends with the first round that
// finds none. A failure is only traced: no Done waits for it and m_lastWriteProblem is left alone.
void cSettings::WriteLaterEdits(IniEdits&& later) {
    const uint64_t number = ++m_lastWriteBeside;
    m_writesBeside[number] = std::make_unique<IniRegistryHelper::IniWriteBeside>(later.File());
    const std::weak_ptr<const void> alive = m_lifetime;
    BackgroundJobs::Start([this, alive, number, later = std::move(later)]() -> BackgroundJobs::TakeIn {
        auto problem = std::make_shared<std::string>();
        // Applied directly, without making the folder first as WriteGathered does.
        const bool written = later.Apply(*problem);
        return [this, alive, number, written, problem] {
            if (alive.expired()) {
                return;
            }
            const auto underWay = m_writesBeside.find(number);
            if (underWay != m_writesBeside.end()) {
                IniEdits more = underWay->second->Later();
                m_writesBeside.erase(underWay);
                if (!more.Empty()) {
                    WriteLaterEdits(std::move(more));
                }
            }
            if (!written) {
                twGeneral::DebugLog(
                    "WriteSettings: the edits made while the settings were written could not be "
                    "made again: " +
                        *problem,
                    5, 0);
            }
        };
    });
}

bool cSettings::DisplaySettings() {
    // The value before the dialog, kept for the comparison at the end that decides whether a
    // restart is asked for.
    const bool appLogFilesLocal = AppLogFilesLocal;
    twGeneral::DebugLog("Loading Settings Window", -1, 0);
    // Drops a read left by an earlier save, so that the code after the dialog cannot take an old
    // state of the file for the present one.
    m_serialProfileRead.reset();
    // Handed to the dialog, which calls it to save. On failure done gets false with the reason,
    // and the edited values are kept in memory, so another try gathers them again.
    const auto save = [this](ISettingsDialogs::SaveDone done) {
        StartWriteSettings([this, done = std::move(done)](bool written) {
            if (written) {
                done(true, "");
                return;
            }
            done(false, "The settings could not be saved:\n" + m_lastWriteProblem +
                            "\n\nThe edits are kept so that you can try again or cancel them.");
        });
    };
    // False covers both a missing dialog provider and a dialog that was not accepted; in either
    // case the serial profile is not read again and no restart is mentioned.
    if (SettingsDialogs == nullptr || !SettingsDialogs->ShowGeneralSettings(*this, save)) {
        return false;
    }
    if (NetworkControl != nullptr) {
        // The file as the write's work read it, unless it was written here since.
        std::vector<IniRegistryHelper::IniRead> reads;
        if (m_serialProfileRead) {
            reads.push_back(std::move(*m_serialProfileRead));
            m_serialProfileRead.reset();
        }
        // A named object on purpose: it has to live through the ReadSerialProfile call that is to
        // use the read. With no read at hand the list is empty and the profile is read in the
        // ordinary way.
        const IniRegistryHelper::IniReadsTakenIn takenIn(std::move(reads));
        NetworkControl->ReadSerialProfile(SerialProfilePath());
    }
    if (AppLogFilesLocal != appLogFilesLocal) {
        MessageService::Show(
            "You need to restart Lumora Network for the changes to your Application Execution "
            "Logfiles setting to take effect",
            MessageService::Buttons::OK, MessageService::Icon::Information);
    }
    return true;
}

// Turns the platform's day number into the table's: Sunday 1 gives (1 + 5) % 7 + 1 = 7, Monday 2
// gives 1 and Saturday 7 gives 6.
int16_t cSettings::GetLogWarningDaysForDate(int32_t logDate, int32_t logHour) const {
    // The platform counts 1 Sunday .. 7 Saturday; the table starts on Monday.
    const int32_t weekDay = (DateTimeHelper::WeekdayOfDay(logDate) + 5) % 7 + 1;
    return GetLogWarningDays(weekDay, logHour);
}

int16_t cSettings::GetLogWarningDays(int32_t weekDay, int32_t hourOfDay) const {
    if (weekDay < 1 || weekDay > 7 || hourOfDay < 0 || hourOfDay > 23) {
        return 0;
    }
    // Friday 15:00 is (5 - 1) * 24 + 15 = 111, which in the default table is the first '3'. The
    // length is checked below because SetLogWarningDaysText accepts a text of any length.
    const std::size_t position = static_cast<std::size_t>((weekDay - 1) * 24 + hourOfDay);
    if (position >= m_logWarningDays.size()) {
        return 0;
    }
    const char digit = m_logWarningDays[position];
    // A blank or any other character that is not a digit counts as 0 days.
    return digit >= '0' && digit <= '9' ? static_cast<int16_t>(digit - '0') : 0;
}

// Stores the text as it comes, unlike ReadSettings, which fixes the length. A short one reads as 0
// past its end until SetLogWarningDays or the next ReadSettings fills it up.
void cSettings::SetLogWarningDaysText(const std::string& text) {
    m_logWarningDays = text;
}

bool cSettings::SetLogWarningDays(int32_t weekDay, int32_t hourOfDay, int32_t newValue) {
    if (weekDay < 1 || weekDay > 7 || hourOfDay < 0 || hourOfDay > 23) {
        return false;
    }
    // The resize comes before the write so that the position exists even after a short text was
    // set. Hours that were missing become blanks, not '0', and both read as 0.
    m_logWarningDays.resize(kWeekHours, ' ');
    // One character holds one digit, so the value is limited rather than refused: 12 is stored as
    // 9 and -1 as 0, and the result is still true. Only a wrong day or hour gives false, with the
    // table untouched.
    const int32_t value = GeneralHelper::ClampLong(newValue, 0, 9);
    m_logWarningDays[static_cast<std::size_t>((weekDay - 1) * 24 + hourOfDay)] =
        static_cast<char>('0' + value);
    return true;
}

// The split settings dialog's fields and rules, without widgets.
#include "settingsui/SplitSettingsForm.h"

#include "audio/AudioSettings.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/twGeneral.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"
#include "settingsui/GeneralSettingsForm.h"
#include "split/cSplit.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace {

// Holds one split's settings between reading them and writing them back. Load copies the split
// into the fields, Validate checks the fields without changing them, and Commit copies them back.
// Commit checks nothing itself, so it belongs after a Validate that returned Passed. LogFeatureOn,
// which Load sets, decides in all three whether the log fields take part. Validate may create
// folders on disk, so it is more than a test.
std::string TrimmedText(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return "";
    }
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Variables are expanded first, so the comparison, the existence check and the creation in
// Validate all work on the same final path.
std::string Expanded(const std::string& folder) {
    return FileHelper::NormalisePath(twGeneral::ExpandEnvironmentVars(folder));
}

// The same folder however it is written: separators, "." and ".." resolved, letter case aside.
bool SameFolder(const std::string& a, const std::string& b) {
    const QString first = QDir::cleanPath(QString::fromStdString(Expanded(a)));
    const QString second = QDir::cleanPath(QString::fromStdString(Expanded(b)));
    return first.compare(second, Qt::CaseInsensitive) == 0;
}

void Say(const std::string& text, MessageService::Icon icon) {
    MessageService::Show(text, MessageService::Buttons::OK, icon);
}

} // namespace

std::string SplitSettingsForm::Caption(int16_t splitNumber) {
    return "Split Settings : Split " + GeneralHelper::LongToText(splitNumber);
}

// The index counts from 0 and the port from 1, so index 19 reads "Port 20".
std::string SplitSettingsForm::KVTPortEntry(int32_t index) {
    return "Port " + GeneralHelper::LongToText(index + 1);
}

std::string SplitSettingsForm::PlayerList(const AudioSettings* settings) {
    if (settings == nullptr) {
        return NoPlayersYet;
    }
    std::string text = "Log Player: " + settings->PlayerAssignmentText(1) + "\r\n";
    // Player 1 is the log player, so the CG numbers run one behind: with 5 players, CG Player 1 to
    // 4 show the assignments of players 2 to 5.
    for (int32_t i = 1; i <= settings->NumberPlayers() - 1; ++i) {
        text += "CG Player " + GeneralHelper::LongToText(i) + " : " + settings->PlayerAssignmentText(i + 1) +
                "\r\n";
    }
    return text;
}

std::string SplitSettingsForm::SampleFilename(int32_t day) const {
    // Named by the split's own rule, so the sample is the name its log files will have.
    cSplit sample;
    // The parts are trimmed just as Commit trims them, so the sample matches what would be stored.
    sample.LogFilePrefix = TrimmedText(Prefix);
    sample.LogFileSuffix = TrimmedText(Suffix);
    sample.LogFileDateFormat = TrimmedText(Format);
    sample.LogFileExtension = TrimmedText(FileExtension);
    const std::string name = sample.GetLogFileName(day, false);
    return name.empty() ? "The details are invalid" : name;
}

std::string SplitSettingsForm::CorrectOffset(const std::string& text) {
    const int32_t value = GeneralSettingsForm::WholeNumber(text);
    // A zero offset empties the field, and Validate then refuses it for as long as HDOffset is on.
    return value == 0 ? "" : GeneralSettingsForm::SignedText(value);
}

void SplitSettingsForm::Load(const cSplit& split) {
    // While the feature is off, the log fields keep what they held before and Commit leaves the
    // split's own log settings untouched.
    LogFeatureOn = LogFeature;
    SplitNumber = split.SplitNumber();
    SplitName = split.SplitName;
    TXChainCode = split.TXChainCode;
    if (LogFeatureOn) {
        FileExtension = split.LogFileExtension;
        ReconcileExtension = split.LogFileRecExtension;
        Format = split.LogFileDateFormat;
        Prefix = split.LogFilePrefix;
        Suffix = split.LogFileSuffix;
        // The folders are taken as written, because Validate expands variables only for its own
        // checks.
        SourceDirectory = split.LogSourceDirectoryRaw;
        DestinationDirectory = split.LogDestinationDirectoryRaw;
        // An offset of 0 means the option is off; Commit writes 0 for that case, so the two must
        // stay in step.
        HDOffset = split.AudioHDOffset != 0;
        HDOffsetText = HDOffset ? GeneralSettingsForm::SignedText(split.AudioHDOffset) : "";
    }
    // An empty server name is how the split records that KVT is not used. The "localhost" shown
    // then is only a proposal, and Commit drops it unless UseKVT is turned on.
    UseKVT = !split.KVTServerName.empty();
    KVTServer = UseKVT ? split.KVTServerName : "localhost";
    // Set before the range check so that an unusable port leaves Port 1 selected. Port 20 gives
    // index 19, while 0 or 21 is logged, and the next Commit stores port 1 in its place.
    KVTPortIndex = 0;
    if (UseKVT) {
        if (split.KVTControlPort >= 1 && split.KVTControlPort <= NumberKVTPorts) {
            KVTPortIndex = split.KVTControlPort - 1;
        } else {
            twGeneral::DebugLog("Split " + GeneralHelper::LongToText(SplitNumber) + " KVT control port " +
                                    GeneralHelper::LongToText(split.KVTControlPort) +
                                    " is not one of 1 to 20; Port 1 shown",
                                5, 0);
        }
    }
}

SplitSettingsForm::Outcome SplitSettingsForm::Validate(int32_t numberPlayers,
                                                       const std::function<void(int32_t)>& showTab) const {
    using Icon = MessageService::Icon;
    // The tab is switched before the box appears, so the page concerned is already in view. An
    // empty showTab or a negative tab just skips the switch.
    const auto refuse = [&showTab](int32_t tab, const std::string& text, Icon icon) {
        if (tab >= 0 && showTab) {
            showTab(tab);
        }
        Say(text, icon);
        return Outcome::Refused;
    };
    if (TrimmedText(SplitName).empty()) {
        return refuse(TabGeneral, "You must give this split a name", Icon::Information);
    }
    if (LogFeatureOn) {
        if (TrimmedText(SourceDirectory).empty()) {
            return refuse(TabGeneral, "You must enter an Incoming Log Directory", Icon::Information);
        }
        if (TrimmedText(DestinationDirectory).empty()) {
            return refuse(TabGeneral,
                          "You must enter an Directory for Lumora Network to copy Logs into and work from",
                          Icon::Information);
        }
        // Compared before any folder question, so nothing is created for a pair that would be
        // refused anyway.
        if (SameFolder(SourceDirectory, DestinationDirectory)) {
            return refuse(
                TabGeneral,
                "You cannot set Lumora Network to work from the the same directory you are checking for "
                "new Log files in",
                Icon::Exclamation);
        }
        // The source is settled before the destination, so Cancel at the second question leaves a
        // source folder created at the first in place.
        for (const auto& [folderText, kind] :
             {std::pair<const std::string*, const char*>{&SourceDirectory, "Source"},
              {&DestinationDirectory, "Destination"}}) {
            const std::string folder = Expanded(*folderText);
            if (FileHelper::FolderExists(folder)) {
                continue;
            }
            const int32_t answer = MessageService::Show(std::string("Do you want to have the ") + kind +
                                                            " directory '" + folder + "' created for you?",
                                                        MessageService::Buttons::YesNoCancel, Icon::Question);
            if (answer == MessageService::Cancel) {
                return Outcome::Stopped;
            }
            // Answering No goes on to the next check with the folder still missing; only a
            // creation that fails after Yes refuses here.
            if (answer == MessageService::Yes && !FileHelper::CreateFolderPath(folder)) {
                // The split could neither read nor write its logs there: say so and stay open.
                const int error = errno;
                return refuse(
                    TabGeneral,
                    std::string("The ") + kind + " directory '" + folder +
                        "' could not be created: " + (error != 0 ? std::strerror(error) : "unknown reason"),
                    Icon::Exclamation);
            }
        }
        // An offset of 0 would be read back by Load as the option switched off, so a ticked option
        // needs a number other than 0.
        if (HDOffset && GeneralSettingsForm::WholeNumber(HDOffsetText) == 0) {
            return refuse(TabGeneral, "You must enter an amount to add or subtract from the cart number",
                          Icon::Exclamation);
        }
    }
    // The form keeps no player count, so the caller passes it in. This check follows the folder
    // questions, so folders may already have been created when it refuses.
    if (numberPlayers < MinimumPlayers) {
        return refuse(TabAudio,
                      "You must allocate at least " + GeneralHelper::LongToText(MinimumPlayers) +
                          " Players for a Lumora Network Split",
                      Icon::Exclamation);
    }
    if (UseKVT && TrimmedText(KVTServer).empty()) {
        return refuse(TabKVT, "You must enter the name of the computer running KVT or Brindle",
                      Icon::Exclamation);
    }
    return Outcome::Passed;
}

void SplitSettingsForm::Commit(cSplit& split) const {
    split.SplitName = TrimmedText(SplitName);
    split.TXChainCode = TrimmedText(TXChainCode);
    if (LogFeatureOn) {
        // Written back as typed, with variables unexpanded, so the split keeps the variable and
        // not the folder it stands for at the moment.
        split.LogSourceDirectoryRaw = SourceDirectory;
        split.LogDestinationDirectoryRaw = DestinationDirectory;
        split.LogFilePrefix = TrimmedText(Prefix);
        split.LogFileSuffix = TrimmedText(Suffix);
        split.LogFileDateFormat = TrimmedText(Format);
        split.LogFileExtension = TrimmedText(FileExtension);
        split.LogFileRecExtension = TrimmedText(ReconcileExtension);
        split.AudioHDOffset = HDOffset ? GeneralSettingsForm::WholeNumber(HDOffsetText) : 0;
    }
    // The empty name is what Load reads as KVT off, and the port then falls back to 1. With KVT
    // on, index 4 is stored as port 5.
    split.KVTServerName = UseKVT ? KVTServer : "";
    split.KVTControlPort = static_cast<int16_t>(UseKVT ? KVTPortIndex + 1 : 1);
}

// cSplits: construction and destruction, the split collection and the queries over it, the
// opening of a day's log on every split and the periodic check for changed log files.
#include "coordinator/cSplits.h"

#include "coordinator/cBreakAccount.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/ISplitDisplayServices.h"
#include "foundation/Tools45_Common.h"
#include "foundation/cAiredBreaks.h"
#include "foundation/cCartGroups.h"
#include "foundation/cSettings.h"
#include "foundation/twGeneral.h"
#include "platform/DateTimeHelper.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/MessageService.h"
#include "platform/NextTurnTimer.h"
#include "playout/LogItem.h"
#include "split/cSplit.h"

#include <algorithm>
#include <charconv>
#include <cmath>

cSplits* Splits = nullptr;

namespace {

std::string TwoDigits(int32_t value) {
    return GeneralHelper::PadLeft(GeneralHelper::LongToText(value), 2, '0');
}

// The day as the trace shows a date: day/month/year, the short form of the station's locale.
std::string ShortDateText(int32_t day) {
    int32_t year = 0;
    int32_t month = 0;
    int32_t dayOfMonth = 0;
    DateTimeHelper::YMDFromDay(day, year, month, dayOfMonth);
    return TwoDigits(dayOfMonth) + "/" + TwoDigits(month) + "/" + GeneralHelper::LongToText(year);
}

// A platform date value as a whole day number, rounded to the nearest day.
int32_t RoundedDay(double date) {
    return static_cast<int32_t>(std::lround(date));
}

} // namespace

cSplits::cSplits()
    : m_ownSettings(std::make_unique<cSettings>(nullptr)), m_settings(m_ownSettings.get()),
      m_cartGroups(std::make_unique<cCartGroups>()), m_currentKVTItems(std::make_shared<ItemList>()),
      m_logViewTurn(std::make_unique<NextTurnTimer>([this] { DrawNextLogView(); })),
      m_takeInTurn(std::make_unique<NextTurnTimer>([this] { TakeInLogReads(); })),
      m_aired(std::make_unique<cAiredBreaks>()), m_account(std::make_unique<cBreakAccount>(*this)) {
    SplitsServices = this;
}

cSplits::~cSplits() {
    for (auto& split : m_splitObjects) {
        split.reset();
    }
    if (SplitsServices == this) {
        SplitsServices = nullptr;
    }
}

bool cSplits::LoadProfile(const std::string& ProfileName, cSettings* Settings) {
    // The profile's own folder: each profile's splits keep their note apart.
    m_aired->SetFolder(ToolDataFolder.empty() ? std::string()
                                              : FileHelper::JoinPath(ToolDataFolder, "AiredBreaks"));
    if (Settings != nullptr) {
        m_settings = Settings;
    }
    m_numberSplits = m_settings->NumberSplits();
    // A settings store that was never read holds no count; a count above the array would
    // reach past the splits the coordinator can hold.
    if (m_numberSplits < 0) {
        m_numberSplits = 0;
    } else if (m_numberSplits > kMaxSplits) {
        m_numberSplits = kMaxSplits;
    }

    for (int16_t i = 1; i <= m_numberSplits; ++i) {
        if (!m_splitObjects[i]) {
            m_splitObjects[i] = std::make_unique<cSplit>();
        }
    }
    for (int16_t i = static_cast<int16_t>(m_numberSplits + 1); i <= kMaxSplits; ++i) {
        m_splitObjects[i].reset();
    }

    for (int16_t i = 1; i <= m_numberSplits; ++i) {
        cSplit& split = *m_splitObjects[i];
        if (!split.ReadSettings(ProfileName, i)) {
            if (!split.DisplaySettings()) {
                // The program cannot run a split it has no settings for; whoever starts it
                // must learn which file to mend, with or without a display.
                const std::string message = "The settings of split " + std::to_string(i) +
                                            " could not be read from \"" + split.SettingsFileName() +
                                            "\" and were not set up, so Lumora Network cannot start.";
                twGeneral::DebugLog(message, 1, 0);
                Tools45_Common::WriteAppLog("Splits", message);
                MessageService::Show(message, MessageService::Buttons::OK, MessageService::Icon::Stop);
                return false;
            }
            if (!split.InitialiseAudio()) {
                return false;
            }
        }
    }

    m_cartGroups->ReadCartGroupInfo();
    m_profileLoaded = true;
    CheckCartGroupNames();
    return true;
}

cSplit* cSplits::Split(int16_t index) const {
    if (index < 1 || index > m_numberSplits) {
        return nullptr;
    }
    return m_splitObjects[index].get();
}

int32_t cSplits::LogStatus() const {
    int32_t status = 18;
    for (int16_t i = 1; i <= m_numberSplits; ++i) {
        const cSplit* split = Split(i);
        if (split == nullptr) {
            continue;
        }
        const int32_t splitStatus = split->LogStatus();
        if (splitStatus < status) {
            status = splitStatus;
        }
    }
    return status;
}

bool cSplits::LogCopyInProgress() const {
    for (int16_t i = 1; i <= m_numberSplits; ++i) {
        const cSplit* split = Split(i);
        if (split != nullptr && split->LogCopyInProgress) {
            return true;
        }
    }
    return false;
}

SDate cSplits::GetCurrentBreakDate() const {
    SDate result{0, -1.0f};
    for (int16_t i = 1; i <= m_numberSplits; ++i) {
        const cSplit* split = Split(i);
        if (split == nullptr || !split->HasLogItems()) {
            continue;
        }
        const SDate date = split->GetCurrentBreakDate();
        if (date.Day <= 0) {
            continue;
        }
        if (result.Day == 0 || DateTimeHelper::IsEarlier(date, result)) {
            result = date;
        }
    }
    return result;
}

float cSplits::GetFirstBreakTimeByTime(float EarliestTime) const {
    return BreakTimeOverSplits(EarliestTime, true);
}

float cSplits::GetLastBreakTimeByTime(float LatestTime) const {
    return BreakTimeOverSplits(LatestTime, false);
}

float cSplits::BreakTimeOverSplits(float Time, bool Earliest) const {
    float result = -1.0f;
    for (int16_t i = 1; i <= m_numberSplits; ++i) {
        cSplit* split = Split(i);
        if (split == nullptr) {
            continue;
        }
        float time = Time;
        const int16_t index =
            Earliest ? split->GetFirstBreakIndexByTime(time) : split->GetLastBreakIndexByTime(time);
        if (index == 0) {
            continue;
        }
        const ItemListPtr items = split->GetBreak(index, 0, true);
        if (!items || items->Count() == 0 || !items->Item(1)) {
            continue;
        }
        const float t = items->Item(1)->BreakTime();
        if (result == -1.0f || (Earliest ? t < result : t > result)) {
            result = t;
        }
    }
    return result;
}

bool cSplits::OpenLogFileByDate(int32_t LogDate) {
    twGeneral::DebugLog("Start OpenLogFileByDate:" + ShortDateText(LogDate), 5, 1);
    if (!m_profileLoaded) {
        twGeneral::DebugLog("Exit : No Splits Profile loaded", 5, 2);
        return false;
    }
    for (int16_t i = 1; i <= m_numberSplits; ++i) {
        if (cSplit* split = Split(i)) {
            split->OpenLogFileByDate(LogDate);
        }
    }
    twGeneral::DebugLog("Finish OpenLogFileByDate", 5, 2);
    return true;
}

bool cSplits::CheckForUpdatedLogFile(bool ImportAndRead) {
    // A log player that is locked, playing or paused (or a split without players) must not
    // have its log replaced under it, and a copy already running is left to finish.
    if (LogStatus() <= 9 || LogCopyInProgress()) {
        return false;
    }
    m_lastLogFileCheckSD = DateTimeHelper::NowSD();
    // Each split copies and reads beside the playout thread; what was copied is taken in as
    // each finishes (TakeInLogReads), and the views and the master are told then.
    for (int16_t i = 1; i <= m_numberSplits; ++i) {
        if (cSplit* split = Split(i)) {
            split->StartLogFileCheck(ImportAndRead);
        }
    }
    return true;
}

void cSplits::TakeInLogReads() {
    // The reads held back while a break played are all taken in after it: a take-in puts a log's
    // breaks before the account (a few milliseconds), so they are taken one a turn, the peers
    // answered between them, and the master is told once the last is in.
    for (int16_t i = 1; i <= m_numberSplits; ++i) {
        cSplit* split = Split(i);
        if (split != nullptr && split->TakeInLogRead()) {
            m_takeInTurn->Schedule();
            return;
        }
    }
    if (!m_logsDelivered) {
        return;
    }
    m_logsDelivered = false;
    FollowTakenInLogs();
    NotifyMasterBreaksChanged(0);
    for (int16_t i = 1; i <= m_numberSplits; ++i) {
        DrawLogViewLater(i, false);
    }
}

bool cSplits::LogTakeInsPending() const {
    return m_takeInTurn->Scheduled();
}

void cSplits::DrawLogViewLater(int16_t SplitNumber, bool JumpToCurrentBreak) {
    const auto waiting = std::find_if(
        m_logViewsToDraw.begin(), m_logViewsToDraw.end(),
        [SplitNumber](const std::pair<int16_t, bool>& view) { return view.first == SplitNumber; });
    if (waiting != m_logViewsToDraw.end()) {
        waiting->second = waiting->second || JumpToCurrentBreak;
    } else {
        m_logViewsToDraw.emplace_back(SplitNumber, JumpToCurrentBreak);
    }
    m_logViewTurn->Schedule();
}

void cSplits::FollowTakenInLogs() {
    // A split that took its log in while others still held their old ones was told the next
    // break over the old logs too: where the scheduler moved the break it stood on later, that
    // was the old time, and the split waited there with none until the time came. With every
    // log taken in, it stands on the account's next break.
    for (int16_t i = 1; i <= m_numberSplits; ++i) {
        cSplit* split = Split(i);
        if (split == nullptr || !split->WaitsWithNoBreak()) {
            continue;
        }
        const SDate stoodOn = split->GetCurrentBreakDate();
        const SDate next = m_account->WhereToStand(stoodOn, stoodOn.Day);
        if (!DateTimeHelper::IsEqualSD(next, stoodOn)) {
            split->BreakCueSD(next, true, false);
        }
    }
}

void cSplits::DrawNextLogView() {
    while (!m_logViewsToDraw.empty()) {
        const auto [n, jump] = m_logViewsToDraw.front();
        m_logViewsToDraw.erase(m_logViewsToDraw.begin());
        if (n >= 1 && n <= m_numberSplits && SplitDisplays[n] != nullptr) {
            SplitDisplays[n]->UpdateLogDisplay(jump);
            break;
        }
    }
    if (!m_logViewsToDraw.empty()) {
        m_logViewTurn->Schedule();
    }
}

void cSplits::StartLogReadFollowUps() {
    for (int16_t i = 1; i <= m_numberSplits; ++i) {
        if (cSplit* split = Split(i)) {
            split->StartLogReadFollowUps();
        }
    }
}

void cSplits::LogDelivered(int16_t) {
    m_logsDelivered = true;
}

int16_t cSplits::CheckForFutureLogFiles() {
    int16_t checked = 0;
    for (int16_t i = 1; i <= m_numberSplits; ++i) {
        if (SplitDisplays[i] != nullptr && SplitDisplays[i]->CheckForFutureLogFiles()) {
            ++checked;
        }
    }
    return checked;
}

std::vector<std::string> cSplits::GetLogFiles(double StartDate, double EndDate, int32_t AdLogFileType) const {
    std::vector<std::string> files;
    const int32_t firstDay = RoundedDay(StartDate);
    const int32_t lastDay = RoundedDay(EndDate);
    const bool reconcileInDestination = m_settings != nullptr && m_settings->LogFilesRecInDestDirectory != 0;
    for (int32_t day = firstDay; day <= lastDay; ++day) {
        for (int16_t i = 1; i <= m_numberSplits; ++i) {
            const cSplit* split = Split(i);
            if (split == nullptr) {
                continue;
            }
            const std::string paths[3] = {
                (AdLogFileType & 1) != 0 ? split->GetSourceLogFileName(day, false) : std::string(),
                (AdLogFileType & 2) != 0 ? split->GetDestLogFileName(day, false) : std::string(),
                (AdLogFileType & 4) != 0 ? (reconcileInDestination ? split->GetDestLogFileName(day, true)
                                                                   : split->GetSourceLogFileName(day, true))
                                         : std::string(),
            };
            for (const std::string& path : paths) {
                if (!path.empty() && FileHelper::FileLength(path) >= 0) {
                    files.push_back(path);
                }
            }
        }
    }
    return files;
}

SDate cSplits::GetFirstBreak(const SDate& start) const {
    return LumoraNet4_CommonFN::GetFirstBreak(start);
}

namespace LumoraNet4_CommonFN {

SDate GetFirstBreak(const SDate& start) {
    twGeneral::DebugLog("Start cSplits:GetFirstBreak" + DateTimeHelper::FormatSD(start, 2), 10, 1);
    const SDate none{0, 0.0f};
    if (Splits == nullptr) {
        twGeneral::DebugLog("Exit cSplits:GetFirstBreak - No Splits Object", 10, 2);
        return none;
    }
    if (start.Day <= 0) {
        twGeneral::DebugLog("Exit cSplits:GetFirstBreak - Not a valid Start Time", 10, 2);
        return none;
    }
    SDate best = none;
    for (int16_t i = 1; i <= Splits->NumberSplits(); ++i) {
        cSplit* split = Splits->Split(i);
        if (split == nullptr) {
            continue;
        }
        // The day asked for counts: a split whose open log is of another day looks in that
        // day's log file, and a break it finds there is of that day.
        SDate candidate = start;
        if (split->GetCurrentBreakDate().Day == start.Day) {
            if (split->GetFirstBreakIndexBySDate(candidate) == 0) {
                continue;
            }
        } else {
            float time = start.Seconds;
            if (split->GetFirstBreakFromFile(start.Day, time) == nullptr) {
                continue;
            }
            candidate = DateTimeHelper::MakeSD(start.Day, time);
        }
        if (candidate.Day > 0 && (best.Day == 0 || DateTimeHelper::IsEarlier(candidate, best))) {
            best = candidate;
        }
    }
    twGeneral::DebugLog("Finish cSplits:GetFirstBreak", 10, 2);
    return best;
}

} // namespace LumoraNet4_CommonFN

// The breaks a command left out on purpose, noted with who gave it.
#include "coordinator/cBreaksLeftOut.h"

#include "audio/Player.h"
#include "coordinator/cSplits.h"
#include "foundation/twGeneral.h"
#include "platform/DateTimeHelper.h"
#include "split/cSplit.h"

#include <algorithm>
#include <utility>

namespace {

constexpr float kDaySeconds = 86400.0f;

void TraceLeftOut(const std::string& text) {
    twGeneral::DebugLog("cBreaksLeftOut: " + text, 5, 0);
}

} // namespace

cBreaksLeftOut::Command::Command(cSplits* splits, cAiredBreaks::By by) : m_splits(splits) {
    if (m_splits != nullptr) {
        m_splits->BreaksLeftOut().Begin(by);
    }
}

cBreaksLeftOut::Command::~Command() {
    if (m_splits != nullptr) {
        m_splits->BreaksLeftOut().End();
    }
}

bool cBreaksLeftOut::BreakOnAir() const {
    const int32_t status = m_splits.LogStatus();
    return m_splits.LogRunning() || status == PlayerStatus::Playing || status == PlayerStatus::Paused;
}

std::vector<float> cBreaksLeftOut::OpenBreaksBetween(int32_t day, float from, float to) const {
    std::vector<float> times;
    for (int16_t n = 1; n <= m_splits.NumberSplits(); ++n) {
        const cSplit* split = m_splits.Split(n);
        if (split == nullptr || split->GetCurrentBreakDate().Day != day) {
            continue;
        }
        for (int32_t index = 1; index <= split->BreakCount(); ++index) {
            const float time = split->GetBreakTime(static_cast<int16_t>(index));
            if (time >= from && time < to) {
                times.push_back(time);
            }
        }
    }
    // The splits share their breaks' times: each time once, in order.
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    return times;
}

void cBreaksLeftOut::Begin(cAiredBreaks::By by) {
    if (m_depth++ > 0) {
        return;
    }
    m_by = by;
    m_before = m_splits.GetCurrentBreakDate();
    m_beforeOnAir = BreakOnAir();
    m_beforeDayBreaks.clear();
    if (m_before.Day > 0 && m_before.Seconds >= 0.0f) {
        m_beforeDayBreaks = OpenBreaksBetween(m_before.Day, m_before.Seconds, kDaySeconds);
    }
}

void cBreaksLeftOut::End() {
    if (m_depth == 0 || --m_depth > 0) {
        return;
    }
    cAiredBreaks* aired = m_splits.AiredBreaks();
    if (aired != nullptr && m_before.Day > 0 && m_before.Seconds >= 0.0f) {
        NoteCommandLeftOut(*aired);
    }
    m_beforeDayBreaks.clear();
    NoteDueBreaks();
}

void cBreaksLeftOut::NoteCommandLeftOut(cAiredBreaks& aired) {
    const SDate after = m_splits.GetCurrentBreakDate();
    // The break on air is no longer: the command stopped it (a play of the same break again
    // leaves it on air, and its new play is what counts).
    const bool stillOnAir = BreakOnAir() && DateTimeHelper::IsEqualSD(after, m_before);
    if (m_beforeOnAir && !stillOnAir) {
        TraceLeftOut("the " + DateTimeHelper::FormatSD(m_before, 2) + " break was stopped on air");
        aired.NoteLeftOut(m_before, m_by);
    }
    // The breaks from the one the station stood on up to the one it stands on now: the station
    // will not come to them. A command that moves it back passes over only the break it stood
    // on, once that one's time has come: after the break moved back to, the station comes to the
    // break the clock comes to, and one due before the command is behind it (one not yet due is
    // cued again in its turn, and no longer waits to be noted).
    if (after.Day > 0 && after.Seconds >= 0.0f && DateTimeHelper::IsEarlier(after, m_before) &&
        !m_beforeOnAir) {
        PassedOver(m_before, aired);
    } else if (after.Day > 0 && after.Seconds >= 0.0f && DateTimeHelper::IsEarlier(m_before, after)) {
        for (const float time : m_beforeDayBreaks) {
            const SDate passed{m_before.Day, time};
            if (!DateTimeHelper::IsEarlier(passed, after)) {
                break;
            }
            if (!(m_beforeOnAir && DateTimeHelper::IsEqualSD(passed, m_before))) {
                PassedOver(passed, aired);
            }
        }
        if (after.Day != m_before.Day) {
            for (const float time : OpenBreaksBetween(after.Day, 0.0f, after.Seconds)) {
                PassedOver(SDate{after.Day, time}, aired);
            }
        }
    }
}

void cBreaksLeftOut::PassedOver(const SDate& passed, cAiredBreaks& aired) {
    // A break that began aired, or was cut, in a play of its own.
    if (aired.Began(passed)) {
        return;
    }
    if (DateTimeHelper::SecondsSince(passed) >= 0) {
        TraceLeftOut("the " + DateTimeHelper::FormatSD(passed, 2) + " break was passed over after its time");
        aired.NoteLeftOut(passed, m_by);
        return;
    }
    const auto known = std::find_if(m_pending.begin(), m_pending.end(), [&passed](const Pending& pending) {
        return DateTimeHelper::IsEqualSD(pending.Break, passed);
    });
    if (known != m_pending.end()) {
        known->By = m_by;
    } else {
        m_pending.push_back(Pending{passed, m_by});
    }
}

void cBreaksLeftOut::NoteDueBreaks() {
    // A command under way may stand the splits on a break only for a moment.
    if (m_depth > 0 || m_pending.empty()) {
        return;
    }
    cAiredBreaks* aired = m_splits.AiredBreaks();
    const SDate current = m_splits.GetCurrentBreakDate();
    std::vector<Pending> waiting;
    for (const Pending& pending : m_pending) {
        if (current.Day <= 0 || !DateTimeHelper::IsEarlier(pending.Break, current)) {
            // Cued back to, or the station stands on no break: the automation's again.
            continue;
        }
        if (DateTimeHelper::SecondsSince(pending.Break) < 0) {
            waiting.push_back(pending);
        } else if (aired != nullptr && !aired->Began(pending.Break)) {
            TraceLeftOut("the " + DateTimeHelper::FormatSD(pending.Break, 2) + " break passed over came due");
            aired->NoteLeftOut(pending.Break, pending.By);
        }
    }
    m_pending = std::move(waiting);
}

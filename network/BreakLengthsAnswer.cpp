// A break-length question's answer line, in slices: first the lengths (BreakLengthsJob), then
// the line, a few hundred entries at a time.
#include "network/BreakLengthsAnswer.h"

#include "coordinator/BreakLengthsJob.h"
#include "coordinator/cSplits.h"
#include "foundation/twGeneral.h"
#include "platform/DateTimeHelper.h"
#include "platform/GeneralHelper.h"

#include <utility>

namespace {

using SteadyClock = std::chrono::steady_clock;

// Entries written between two looks at the clock.
constexpr std::size_t kEntriesBetweenLooks = 64;

} // namespace

BreakLengthsAnswer::BreakLengthsAnswer(Form form, const std::string& prefix) : m_form(form), m_line(prefix) {}

// Defined here rather than in the header because the header only forward-declares BreakLengthsJob,
// and m_job's unique_ptr needs the complete type to delete it.
BreakLengthsAnswer::~BreakLengthsAnswer() = default;

std::unique_ptr<BreakLengthsAnswer>
BreakLengthsAnswer::OfDates(const std::string& prefix, std::vector<std::string> dateTexts, cSplits* splits) {
    // Plain new, since the constructor is private and make_unique could not reach it.
    std::unique_ptr<BreakLengthsAnswer> answer(new BreakLengthsAnswer(Form::Dates, prefix));
    answer->m_dateTexts = std::move(dateTexts);
    answer->m_splits = splits;
    answer->m_dates.reserve(answer->m_dateTexts.size());
    return answer;
}

std::unique_ptr<BreakLengthsAnswer> BreakLengthsAnswer::OfRange(const std::string& prefix, const SDate& start,
                                                                const SDate& end, cSplits* splits) {
    std::unique_ptr<BreakLengthsAnswer> answer(new BreakLengthsAnswer(Form::Range, prefix));
    if (splits == nullptr) {
        // Complete from the outset, so Step returns True at once and never reaches the code that
        // reads m_job.
        answer->m_refused = true;
        answer->m_complete = true;
        return answer;
    }
    answer->m_job = BreakLengthsJob::OfRange(*splits, start, end);
    return answer;
}

std::unique_ptr<BreakLengthsAnswer>
BreakLengthsAnswer::OfRangeXML(const std::string& prefix, const SDate& start, const SDate& end,
                               const std::string& startText, const std::string& endText, cSplits* splits) {
    std::unique_ptr<BreakLengthsAnswer> answer(new BreakLengthsAnswer(Form::RangeXML, prefix));
    answer->m_startText = startText;
    answer->m_endText = endText;
    if (splits == nullptr) {
        // Unlike OfRange this is not a refusal: the line stays the bare prefix and Refused() is
        // False.
        answer->m_complete = true;
        return answer;
    }
    answer->m_job = BreakLengthsJob::OfRange(*splits, start, end);
    return answer;
}

// Resumable: m_dates, m_job, m_lengthsKnown and m_written record how far the work got, so each
// call picks up where the last one stopped. The clock is read only after a piece of work, so even
// a zero budget makes progress.
bool BreakLengthsAnswer::Step(std::chrono::nanoseconds budget) {
    if (m_complete) {
        return true;
    }
    const SteadyClock::time_point deadline = SteadyClock::now() + budget;
    // Dates: read the texts first (a date in UTC takes the time zone's rules), then the job.
    if (m_form == Form::Dates && m_splits != nullptr && m_job == nullptr) {
        while (m_dates.size() < m_dateTexts.size()) {
            // 150 texts are read up to 64, then 128, then 150; the clock is looked at after the
            // first two batches only.
            const std::size_t last = std::min(m_dateTexts.size(), m_dates.size() + kEntriesBetweenLooks);
            while (m_dates.size() < last) {
                m_dates.push_back(DateTimeHelper::ParseSD(m_dateTexts[m_dates.size()]));
            }
            if (m_dates.size() < m_dateTexts.size() && SteadyClock::now() >= deadline) {
                return false;
            }
        }
        // Setting m_job also closes this stage: later calls skip the block, so the moved-from
        // m_dates is not read again.
        m_job = BreakLengthsJob::OfDates(*m_splits, std::move(m_dates));
        if (SteadyClock::now() >= deadline) {
            return false;
        }
    }
    if (m_job != nullptr && !m_lengthsKnown) {
        // The deadline may already have passed here; clamping to zero keeps a negative budget from
        // reaching the job.
        const auto left =
            std::max<SteadyClock::duration>(deadline - SteadyClock::now(), SteadyClock::duration::zero());
        if (!m_job->Step(std::chrono::duration_cast<std::chrono::nanoseconds>(left))) {
            return false;
        }
        // Set before the opening text is added, so a call that resumes after the return below does
        // not write that text twice.
        m_lengthsKnown = true;
        if (m_job->Result() == nullptr) {
            // A range that cannot be answered: refused, or an empty document.
            m_refused = m_form == Form::Range;
            m_complete = true;
            return true;
        }
        if (m_form == Form::RangeXML) {
            m_line += cSplits::BreakLengthsRangeXMLStart(m_startText, m_endText);
        }
        // One piece of memory for the whole line, rather than a copy each time it doubles;
        // a line taken out piece by piece is never held whole.
        if (!m_inPieces) {
            const std::size_t entries = m_form == Form::Dates ? m_dateTexts.size() : m_job->Result()->size();
            // An estimate, not a limit: 1000 entries of a Range reserve 60,032 characters beyond
            // the prefix, and a longer line still grows.
            m_line.reserve(m_line.size() + entries * (m_form == Form::RangeXML ? 150 : 60) + 32);
        }
        if (SteadyClock::now() >= deadline) {
            return false;
        }
    }
    // Dates counts its texts because without splits there is no job to ask; the other forms get
    // here only with a result.
    const std::size_t count = m_form == Form::Dates ? m_dateTexts.size() : m_job->Result()->size();
    while (m_written < count) {
        const std::size_t last = std::min(count, m_written + kEntriesBetweenLooks);
        for (; m_written < last; ++m_written) {
            AppendEntry(m_written);
        }
        // After the last batch the clock is not asked, so the closing text and m_complete follow
        // in the same call.
        if (m_written < count && SteadyClock::now() >= deadline) {
            return false;
        }
    }
    if (m_form == Form::RangeXML) {
        m_line += cSplits::BreakLengthsRangeXMLEnd();
    }
    m_complete = true;
    return true;
}

std::string BreakLengthsAnswer::TakeStart() {
    // Set even when nothing can be handed out yet, so a call made before the lengths are known
    // already stops Step from reserving the whole line.
    m_inPieces = true;
    // Until the lengths are known a Range may still turn out refused, so the prefix is held back.
    if (!m_lengthsKnown || m_refused) {
        return {};
    }
    // The exchange leaves m_line a definite empty string, which Step goes on appending to; a bare
    // move would leave its content unspecified.
    return std::exchange(m_line, std::string());
}

void BreakLengthsAnswer::AppendEntry(std::size_t n) {
    if (m_form == Form::RangeXML) {
        cSplits::AppendBreakLengthsRangeXMLEntry(m_line, (*m_job->Result())[n]);
        return;
    }
    if (m_form == Form::Dates) {
        // The date goes back as it was asked, so the asker finds its own question in it.
        const BreakLengthRangeEntry entry =
            m_job != nullptr ? (*m_job->Result())[n] : BreakLengthRangeEntry{0, 0, 0, -1};
        m_line += "," + m_dateTexts[n] + "|" + GeneralHelper::SingleToText(entry.ShortestLength) + "|" +
                  GeneralHelper::SingleToText(entry.LongestLength) + "|" +
                  GeneralHelper::SingleToText(entry.PriorityLength);
        return;
    }
    const BreakLengthRangeEntry& entry = (*m_job->Result())[n];
    m_line += "," + twGeneral::FormatISODateTime(DateTimeHelper::DateToSD(entry.BreakDate), true, true) +
              "|" + GeneralHelper::SingleToText(entry.ShortestLength) + "|" +
              GeneralHelper::SingleToText(entry.LongestLength) + "|" +
              GeneralHelper::SingleToText(entry.PriorityLength);
}

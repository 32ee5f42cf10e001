// The answer line of a break-length question (GET LOG BLS, BLSR, BLSRXML and their long
// forms), worked out and written in slices: over a year of logs it takes seconds, and between
// two slices the program plays, and hears its other peers. The line is the same, byte for
// byte, however it was cut up.
#pragma once

#include "network/SlicedAnswer.h"
#include "platform/SDate.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class BreakLengthsJob;
class cSplits;

class BreakLengthsAnswer : public SlicedAnswer {
public:
    // The lengths of each date: the prefix, then ",<date as asked>|<shortest>|<longest>|
    // <priority>" for each; every date 0, 0 and -1 without splits.
    static std::unique_ptr<BreakLengthsAnswer> OfDates(const std::string& prefix,
                                                       std::vector<std::string> dateTexts, cSplits* splits);
    // The lengths of every break of the range, each with its network date; refused when the
    // range cannot be answered (no splits, no profile, a reversed range).
    static std::unique_ptr<BreakLengthsAnswer> OfRange(const std::string& prefix, const SDate& start,
                                                       const SDate& end, cSplits* splits);
    // The same as the logBreaksRange document after the prefix, its ends named by the network
    // date texts given; nothing after the prefix when the range cannot be answered.
    static std::unique_ptr<BreakLengthsAnswer> OfRangeXML(const std::string& prefix, const SDate& start,
                                                          const SDate& end, const std::string& startText,
                                                          const std::string& endText, cSplits* splits);
    ~BreakLengthsAnswer();
    BreakLengthsAnswer(const BreakLengthsAnswer&) = delete;
    BreakLengthsAnswer& operator=(const BreakLengthsAnswer&) = delete;

    // Works until the budget is spent or the line is complete; True once it is.
    bool Step(std::chrono::nanoseconds budget) override;
    bool Refused() const override { return m_refused; }
    std::string TakeLine() override { return std::move(m_line); }
    std::string TakeStart() override;

private:
    enum class Form { Dates, Range, RangeXML };
    BreakLengthsAnswer(Form form, const std::string& prefix);
    void AppendEntry(std::size_t n);

    Form m_form;
    std::string m_line;
    bool m_refused = false;
    bool m_complete = false;
    std::unique_ptr<BreakLengthsJob> m_job;
    std::vector<std::string> m_dateTexts;
    // Dates: the splits asked and the dates read so far.
    cSplits* m_splits = nullptr;
    std::vector<SDate> m_dates;
    std::string m_startText;
    std::string m_endText;
    // The job is done and what comes before the entries written.
    bool m_lengthsKnown = false;
    // The entries written so far.
    std::size_t m_written = 0;
    // The line is taken out piece by piece: it is never held whole.
    bool m_inPieces = false;
};

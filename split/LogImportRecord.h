// What work on a split's log said beside the playout thread, kept in order to be said by the
// split once the work's result is taken in. Progress is not kept: the work is over by then.
#pragma once

#include "split/ILogImportReports.h"

#include <cstdint>
#include <string>
#include <vector>

class LogImportRecord final : public ILogImportReports {
public:
    void Trace(const std::string& text) override;
    void ErrorLine(const std::string& text) override;
    void CopyProblem(const std::string& problem, const std::string& box) override;
    void CopyError(int32_t error) override;
    void CopyNotInstalled(const std::string& problem) override;
    void CopyStarted() override;
    void CopyProgress(double position, double length) override;
    void CopyFinished(bool copied) override;

    // Says everything kept, in the order it was said here.
    void ReplayTo(ILogImportReports& reports) const;
    bool Empty() const { return m_entries.empty(); }

private:
    enum class Kind { Trace, ErrorLine, CopyProblem, CopyError, CopyNotInstalled, CopyStarted, CopyFinished };
    struct Entry {
        Kind What;
        std::string Text;
        std::string Box;
        int32_t Number = 0;
    };
    std::vector<Entry> m_entries;
};

// What work on a split's log said beside the playout thread, kept to be said on it.
#include "split/LogImportRecord.h"

// Appends each report, apart from progress, to one list and later makes the same calls again on
// another ILogImportReports, in the same order. What an entry's two texts and number hold depends
// on its kind, so a recording method and its case in ReplayTo have to agree. A replay leaves the
// list as it was, so a second one would say everything again.
void LogImportRecord::Trace(const std::string& text) {
    m_entries.push_back({Kind::Trace, text, {}, 0});
}

void LogImportRecord::ErrorLine(const std::string& text) {
    m_entries.push_back({Kind::ErrorLine, text, {}, 0});
}

void LogImportRecord::CopyProblem(const std::string& problem, const std::string& box) {
    m_entries.push_back({Kind::CopyProblem, problem, box, 0});
}

void LogImportRecord::CopyError(int32_t error) {
    m_entries.push_back({Kind::CopyError, {}, {}, error});
}

void LogImportRecord::CopyNotInstalled(const std::string& problem) {
    m_entries.push_back({Kind::CopyNotInstalled, problem, {}, 0});
}

void LogImportRecord::CopyStarted() {
    m_entries.push_back({Kind::CopyStarted, {}, {}, 0});
}

void LogImportRecord::CopyProgress(double, double) {}

void LogImportRecord::CopyFinished(bool copied) {
    // The flag is kept in Number as 1 or 0, and ReplayTo turns it back by comparing with zero.
    m_entries.push_back({Kind::CopyFinished, {}, {}, copied ? 1 : 0});
}

void LogImportRecord::ReplayTo(ILogImportReports& reports) const {
    for (const Entry& entry : m_entries) {
        // There is no default case: a new Kind needs its own case here, or its entries drop out of
        // the replay silently.
        switch (entry.What) {
        case Kind::Trace:
            reports.Trace(entry.Text);
            break;
        case Kind::ErrorLine:
            reports.ErrorLine(entry.Text);
            break;
        case Kind::CopyProblem:
            reports.CopyProblem(entry.Text, entry.Box);
            break;
        case Kind::CopyError:
            reports.CopyError(entry.Number);
            break;
        case Kind::CopyNotInstalled:
            reports.CopyNotInstalled(entry.Text);
            break;
        case Kind::CopyStarted:
            reports.CopyStarted();
            // The window's progress shows the copy whole, as it was when it ended.
            reports.CopyProgress(1, 1);
            break;
        case Kind::CopyFinished:
            reports.CopyFinished(entry.Number != 0);
            break;
        }
    }
}

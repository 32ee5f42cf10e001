// What copying and reading a split's log has to say. On the playout thread the split says it as
// the work goes (its trace, its error file, its notices and events); work done beside that
// thread says it into a record, which the split says once it takes the work's result in.
#pragma once

#include <cstdint>
#include <string>

class ILogImportReports {
public:
    virtual ~ILogImportReports() = default;

    // A line of the split's trace, at the normal level and without indent.
    virtual void Trace(const std::string& text) = 0;
    // A line of the split's error file.
    virtual void ErrorLine(const std::string& text) = 0;
    // A copy could not begin: problem is what the split's window says (what failed and why,
    // then the file or folder on a line of its own), box the notice, shown once per cause.
    virtual void CopyProblem(const std::string& problem, const std::string& box) = 0;
    // Reading the scheduler's file or writing the copy failed part way (the errno).
    virtual void CopyError(int32_t error) = 0;
    // The copy was made but could not take the working log's place: what the window says.
    virtual void CopyNotInstalled(const std::string& problem) = 0;
    // A copy begins; then its progress by the 1-based position of the next byte of the source
    // and the source's length; then its end, copied or not.
    virtual void CopyStarted() = 0;
    virtual void CopyProgress(double position, double length) = 0;
    virtual void CopyFinished(bool copied) = 0;
};

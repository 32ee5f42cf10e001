// What the end-to-end tests watch the real program by while they act on it: how long a peer's
// question waits for its answer and whether a break started at its time, each with the time the
// program (and the test) waited for a processor taken off, and where the station's breaks stand
// against the real clock.
#pragma once

#include "demo/DemoProfile.h"
#include "endtoend/EndToEndSupport.h"
#include "support/ProgramProcess.h"
#include "support/SocketTestSupport.h"
#include "support/TestDataRoot.h"
#include "support/scenario/ProgramStation.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace EndToEnd {

// Seconds from now to the break (negative once past).
inline double SecondsUntil(const SDate& at) {
    const SDate now = Scenario::RealLocalNow();
    return (at.Day - now.Day) * 86400.0 + at.Seconds - now.Seconds;
}

// The first of the station's breaks at least that many seconds ahead.
inline std::size_t NextBreak(const DemoProfile::Station& station, double leadSeconds) {
    for (std::size_t index = 0; index < station.Breaks.size(); ++index) {
        if (SecondsUntil(station.Breaks[index]) >= leadSeconds) {
            return index;
        }
    }
    ADD_FAILURE() << "no break is left " << leadSeconds << " s ahead";
    return station.Breaks.size() - 1;
}

inline void WaitUntilSecondsBefore(const SDate& at, double seconds, int timeoutMs) {
    SocketTest::WaitUntil([&] { return SecondsUntil(at) <= seconds; }, timeoutMs);
}

// Asks the question and waits for the answer: the seconds it took less those the program and the
// test waited for a processor meanwhile, or lostSeconds when none came. An answer is lost once
// that long is left with the program's waits taken off: a busy machine may keep the program from
// a processor for a minute and more. The whole wait, waits for a processor included, raises
// longestWhole where it is longer.
inline double AnswerSeconds(SocketTest::ProgramProcess& program, SocketTest::Peer& peer,
                            const std::string& question, const std::string& answer, double lostSeconds,
                            double& longestWhole) {
    const std::size_t from = peer.Received.size();
    peer.Write(question + "\r\n");
    const double asked = program.Waits.Mark();
    const auto heard = [&] { return peer.Received.find(answer, from) != std::string::npos; };
    // Each pass looks for what came until its start: an answer seen after a pass that found
    // none came after that pass began.
    double lastMissed = asked;
    QTimer tick;
    tick.setSingleShot(true);
    while (!heard()) {
        const double looking = program.Waits.Mark();
        if (program.Waits.Unexplained(asked, looking) > lostSeconds) {
            return lostSeconds;
        }
        tick.start(5);
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (!heard()) {
            lastMissed = looking;
        }
    }
    const double answered = program.Waits.Mark();
    longestWhole = std::max(longestWhole, answered - asked);
    return program.Waits.UnexplainedAnswer(asked, lastMissed, answered);
}

// Every cart of break n of every split has its one play record, and the first of each split
// started within the bound of the moment the break fell due, less the time the program waited
// for a processor meanwhile.
inline void ExpectPlayedOnTime(const SocketTest::ProgramProcess& program, const DemoProfile::Station& station,
                               const std::string& root, std::size_t index, double boundSeconds) {
    const std::string playLog = ReadWhole(root + "/" + PlayLogPath(station.Breaks.front().Day));
    double latest = -1e9;
    double latestUnexplained = 0;
    // A break that started late at the program's start-up may still play at this one's time.
    const double due = DueSeconds(station, playLog, index);
    for (std::size_t split = 0; split < station.SplitBreaks.size(); ++split) {
        SCOPED_TRACE("split " + std::to_string(split + 1));
        const DemoProfile::PlannedBreak& planned = station.SplitBreaks[split][index];
        for (const std::string& reference : planned.SchedulerRefs) {
            EXPECT_EQ(PlayLogRecords(playLog, reference), 1) << reference << "\n" << playLog;
        }
        const std::vector<double> starts = PlayLogStarts(playLog, planned.SchedulerRefs.front());
        ASSERT_EQ(starts.size(), 1u);
        const double late = starts.front() - planned.At.Seconds;
        const double unexplained = program.Waits.Unexplained(program.Waits.FromLocalSeconds(due),
                                                             program.Waits.FromLocalSeconds(starts.front()));
        latest = std::max(latest, late);
        latestUnexplained = std::max(latestUnexplained, unexplained);
        EXPECT_GE(late, -0.05) << "started early";
        EXPECT_LE(unexplained, boundSeconds) << "started " << late << " s late";
    }
    std::printf("break %zu started at most %.3f s after its time, %.3f s of it not waiting for a processor\n",
                index, latest, latestUnexplained);
}

} // namespace EndToEnd

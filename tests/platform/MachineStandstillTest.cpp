// The machine's standstill as the tests count it: the hypervisor's steal time, and a wake-up of
// the sampling thread later than its own waits and work and the machine's work explain; a busy
// machine that merely kept the thread waiting, or ran other work meanwhile, did not stand still.
#include "support/MachineStandstill.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Reading = MachineStandstill::Reading;

// A reading: the moment, the sampling thread's run and wait so far, the machine's work so far and
// the seconds stolen from each processor so far.
Reading At(double at, double ran, double waited, double busy, std::vector<double> stolen = {0, 0}) {
    Reading reading;
    reading.At = at;
    reading.SamplerCounted = true;
    reading.SamplerRan = ran;
    reading.SamplerWaited = waited;
    reading.Busy = busy;
    reading.Stolen = std::move(stolen);
    return reading;
}

struct StandstillCase {
    std::string What;
    Reading Before;
    Reading After;
    double SleptAt;
    double StoodStill;
};

void PrintTo(const StandstillCase& row, std::ostream* out) {
    *out << row.What;
}

class MachineStandstillTest : public ::testing::TestWithParam<StandstillCase> {};

TEST_P(MachineStandstillTest, CountsOnlyTheTimeNothingRan) {
    const StandstillCase& row = GetParam();
    EXPECT_NEAR(MachineStandstill::StoodStill(row.Before, row.After, row.SleptAt), row.StoodStill, 1e-9)
        << row.What;
}

Reading Uncounted(double at) {
    Reading reading = At(at, 0, 0, 0);
    reading.SamplerCounted = false;
    return reading;
}

INSTANTIATE_TEST_SUITE_P(
    Counting, MachineStandstillTest,
    ::testing::Values(
        StandstillCase{"woke on time", At(10, 1, 1, 50), At(10.0101, 1.0001, 1, 50), 10, 0.0},
        // The host paused the machine for 94 s: the thread woke that late, having neither run nor
        // waited, and no processor did any work meanwhile.
        StandstillCase{"the machine paused", At(10, 1, 1, 50), At(104.01, 1, 1, 50), 10, 94.0 - 0.002},
        // On resuming, a busy processor counts the tick it was in: that little is taken off.
        StandstillCase{"the machine paused while busy", At(10, 1, 1, 50), At(104.01, 1, 1, 50.08), 10,
                       94.0 - 0.08 - 0.002},
        // A busy machine kept the thread waiting for a processor: a wait, not a standstill.
        StandstillCase{"the thread waited for a processor", At(10, 1, 1, 50), At(13.01, 1, 4, 50 + 3 * 8), 10,
                       0.0},
        // The thread was late with nothing of its own to explain it, but the machine ran its
        // other work all the while: the machine did not stand still.
        StandstillCase{"the machine ran other work", At(10, 1, 1, 50), At(13.01, 1, 1, 50 + 3 * 4), 10, 0.0},
        // A few milliseconds late is a timer's slack.
        StandstillCase{"a wake-up a millisecond late", At(10, 1, 1, 50), At(10.011, 1, 1, 50), 10, 0.0},
        // Another thread's reading between the thread's own: the thread's period runs from the
        // moment it went to sleep, not from the reading before.
        StandstillCase{"a reading taken while the thread slept", At(10.004, 1, 1, 50), At(10.009, 1, 1, 50),
                       10, 0.0},
        StandstillCase{"a reading after a pause begun while the thread slept", At(10.004, 1, 1, 50),
                       At(20.004, 1, 1, 50), 10, 20.004 - 10.010 - 0.002},
        // The hypervisor took a fifth of one processor's second while the other ran: a tenth of
        // the machine's time.
        StandstillCase{"time stolen from one processor", At(10, 1, 1, 50, {2, 3}),
                       At(11.01, 1.0001, 1, 50 + 1.8, {2.2, 3}), 10, 0.1},
        // Half a second taken from every processor: the whole machine stood still that long.
        StandstillCase{"time stolen from every processor", At(10, 1, 1, 50, {2, 3}),
                       At(10.51, 1, 1, 50, {2.5, 3.5}), 10, 0.5},
        // Stolen and standing still overlap: the larger.
        StandstillCase{"stolen while the machine paused", At(10, 1, 1, 50, {2, 3}),
                       At(20.01, 1, 1, 50, {7, 3}), 10, 10.0 - 0.002},
        // Where the kernel does not count the thread's waits, only stolen time counts.
        StandstillCase{"the thread's waits not counted", Uncounted(10), Uncounted(104.01), 10, 0.0}),
    [](const ::testing::TestParamInfo<StandstillCase>& info) {
        std::string name;
        for (const char c : info.param.What) {
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

// A busy guest of eight processors, each losing the same share of its time to the hypervisor,
// read every 10 ms for 10 s: the kernel counts steal in whole ticks of 10 ms, so in each reading
// one processor or another lost a whole tick while the others ran. The machine stood still for
// no more than that share of the time.
class MachineStandstillStealTest : public ::testing::TestWithParam<int> {};

TEST_P(MachineStandstillStealTest, ABusyGuestIsExcusedNoMoreThanTheShareStolen) {
    const int percent = GetParam();
    constexpr int kProcessors = 8;
    constexpr int kReadings = 1000;
    constexpr double kTick = MachineStandstill::kPeriod;
    Reading before = At(100, 1, 1, 5000, std::vector<double>(kProcessors, 20.0));
    double excused = 0;
    for (int reading = 1; reading <= kReadings; ++reading) {
        Reading after = before;
        after.At = before.At + kTick;
        after.SamplerRan += 0.0001;
        for (int processor = 0; processor < kProcessors; ++processor) {
            // Each processor loses its share of the ticks, each at ticks of its own.
            const bool lost = (7 * reading + 13 * processor) % 100 < percent;
            after.Stolen[static_cast<std::size_t>(processor)] += lost ? kTick : 0.0;
            after.Busy += lost ? 0.0 : kTick;
        }
        excused += MachineStandstill::StoodStill(before, after, before.At);
        before = after;
    }
    const double share = excused / (kReadings * kTick);
    EXPECT_LE(share, percent / 100.0 + 1e-9) << "a guest losing " << percent << " % of each processor";
}

INSTANTIATE_TEST_SUITE_P(Shares, MachineStandstillStealTest, ::testing::Values(1, 2, 5, 10),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Stolen" + std::to_string(info.param) + "Percent";
                         });

// The counting in this process: a machine that runs on (this test sleeps, and works, while the
// sampling thread reads) does not stand still. A host that did pause it meanwhile is counted, as
// it should be: the step is taken again, and three pauses in a row within a second each are not
// a host's doing.
TEST(MachineStandstillCountTest, AMachineThatRunsOnDoesNotStandStill) {
    std::vector<double> counted;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const double before = MachineStandstill::SoFar();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const auto from = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - from < std::chrono::milliseconds(200)) {
        }
        const double after = MachineStandstill::SoFar();
        ASSERT_GE(after, before);
        counted.push_back(after - before);
        if (after - before < 0.05) {
            return;
        }
    }
    ADD_FAILURE() << "stood still " << counted[0] << ", " << counted[1] << " and " << counted[2] << " s";
}

} // namespace

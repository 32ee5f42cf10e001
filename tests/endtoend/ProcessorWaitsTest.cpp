// How the waits for a processor and the machine's standstill are taken off a delay: a moment the
// program and the test both waited, or the machine stood still, counts once, only the waits
// within the interval count, and the test's only from its last look on; so that on a busy
// machine a stall of the program is still left over.
#include "support/ProcessorWaits.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Sample = ProcessorWaits::Sample;

struct WaitsCase {
    std::string What;
    std::vector<Sample> Samples;
    double From;
    double TestFrom;
    double To;
    double Waited;
};

void PrintTo(const WaitsCase& row, std::ostream* out) {
    *out << row.What;
}

class ProcessorWaitsTest : public ::testing::TestWithParam<WaitsCase> {};

TEST_P(ProcessorWaitsTest, TakesOffEachWaitOnceAndOnlyWithinTheInterval) {
    const WaitsCase& row = GetParam();
    EXPECT_NEAR(ProcessorWaits::Waited(row.Samples, row.From, row.TestFrom, row.To), row.Waited, 1e-9)
        << row.What;
}

// Samples: {moment, the program's waits so far, the test's waits so far, the machine's
// standstill so far}.
INSTANTIATE_TEST_SUITE_P(
    Counting, ProcessorWaitsTest,
    ::testing::Values(
        // A loaded machine kept both from a processor over the same second: one second, not two.
        WaitsCase{"both waited the same second", {{10, 0, 0}, {11, 1, 1}}, 10, 10, 11, 1.0},
        WaitsCase{"the program waited, the test did not", {{10, 0, 0}, {11, 0.6, 0}}, 10, 10, 11, 0.6},
        WaitsCase{"the test waited longer", {{10, 0, 0}, {11, 0.2, 0.7}}, 10, 10, 11, 0.7},
        // Waits at different moments, seen apart by the samples, add up.
        WaitsCase{"apart in time", {{10, 0, 0}, {11, 0.5, 0}, {12, 0.5, 0.5}}, 10, 10, 12, 1.0},
        // Samples a busy machine spaced far apart: the waits of the seconds before and after
        // the interval do not count, only an even share of them falls within it.
        WaitsCase{"samples far around the interval", {{0, 0, 0}, {20, 10, 0}}, 9, 9, 11, 1.0},
        WaitsCase{"an interval between samples already taken",
                  {{0, 0, 0}, {9, 9, 0}, {11, 9, 0}, {20, 18, 0}},
                  9,
                  9,
                  11,
                  0.0},
        // Before the test's last look its waits explain nothing: the program's stall meanwhile
        // stays a stall.
        WaitsCase{"the test waited before its last look",
                  {{10, 0, 0}, {13, 0, 2.5}, {13.1, 0, 2.5}},
                  10,
                  13,
                  13.1,
                  0.0},
        WaitsCase{"the test waited after its last look",
                  {{10, 0, 0}, {13, 0, 0}, {13.5, 0, 0.4}},
                  10,
                  13,
                  13.5,
                  0.4},
        // The program's waits alone: the test's from the end on, which is none of them.
        WaitsCase{"the program's waits alone", {{10, 0, 0}, {12, 1, 2}}, 10, 12, 12, 1.0},
        WaitsCase{
            "the program's waits alone between samples far apart", {{0, 0, 0}, {20, 10, 4}}, 9, 11, 11, 1.0},
        WaitsCase{"no samples", {}, 10, 10, 12, 0.0},
        // The whole machine stood still: neither could run, and neither counted a wait.
        WaitsCase{"the machine stood still", {{10, 0, 0, 0}, {104, 0, 0, 94}}, 10, 10, 104, 94.0},
        // A thread that waited for a processor when the machine stopped counts the standstill
        // in its own wait too: once.
        WaitsCase{"the program waited while the machine stood still",
                  {{10, 0, 0, 0}, {20, 9, 0, 8}},
                  10,
                  10,
                  20,
                  9.0},
        WaitsCase{"the machine stood still, then the program waited",
                  {{10, 0, 0, 0}, {12, 0, 0, 2}, {14, 1.5, 0, 2}},
                  10,
                  10,
                  14,
                  3.5},
        // Before the test's last look the standstill counts as the program's wait.
        WaitsCase{"the machine stood still before the test's last look",
                  {{10, 0, 0, 0}, {13, 0, 2.5, 2}, {13.1, 0, 2.5, 2}},
                  10,
                  13,
                  13.1,
                  2.0}),
    [](const ::testing::TestParamInfo<WaitsCase>& info) {
        std::string name;
        for (const char c : info.param.What) {
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

} // namespace

// The test programs' printer of results: gtest's own, with what each wait that gave up saw
// (support/WaitLimit.h: how long it gave, the waits for a processor it counted, the machine's
// load) added to the failure that follows it in the same test. A real-program test that gives
// up because its program was not given time then says so in its failure, beside the load, and
// its reader tells a busy machine from a fault at a glance.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class WaitNotesPrinter : public ::testing::TestEventListener {
public:
    explicit WaitNotesPrinter(std::unique_ptr<::testing::TestEventListener> printer);

    // Takes the place of gtest's printer of results; after InitGoogleTest.
    static void Install();
    // The failure as printed: its message and the notes after it.
    static ::testing::TestPartResult WithNotes(const ::testing::TestPartResult& result,
                                               const std::vector<std::string>& notes);

    void OnTestProgramStart(const ::testing::UnitTest& unit) override { m_printer->OnTestProgramStart(unit); }
    void OnTestIterationStart(const ::testing::UnitTest& unit, int iteration) override {
        m_printer->OnTestIterationStart(unit, iteration);
    }
    void OnEnvironmentsSetUpStart(const ::testing::UnitTest& unit) override {
        m_printer->OnEnvironmentsSetUpStart(unit);
    }
    void OnEnvironmentsSetUpEnd(const ::testing::UnitTest& unit) override {
        m_printer->OnEnvironmentsSetUpEnd(unit);
    }
    void OnTestSuiteStart(const ::testing::TestSuite& suite) override { m_printer->OnTestSuiteStart(suite); }
    void OnTestCaseStart(const ::testing::TestCase& suite) override { m_printer->OnTestCaseStart(suite); }
    // Forgets the notes of the tests before.
    void OnTestStart(const ::testing::TestInfo& test) override;
    void OnTestDisabled(const ::testing::TestInfo& test) override { m_printer->OnTestDisabled(test); }
    // A failure takes the notes since the last one.
    void OnTestPartResult(const ::testing::TestPartResult& result) override;
    void OnTestEnd(const ::testing::TestInfo& test) override { m_printer->OnTestEnd(test); }
    void OnTestSuiteEnd(const ::testing::TestSuite& suite) override { m_printer->OnTestSuiteEnd(suite); }
    void OnTestCaseEnd(const ::testing::TestCase& suite) override { m_printer->OnTestCaseEnd(suite); }
    void OnEnvironmentsTearDownStart(const ::testing::UnitTest& unit) override {
        m_printer->OnEnvironmentsTearDownStart(unit);
    }
    void OnEnvironmentsTearDownEnd(const ::testing::UnitTest& unit) override {
        m_printer->OnEnvironmentsTearDownEnd(unit);
    }
    void OnTestIterationEnd(const ::testing::UnitTest& unit, int iteration) override {
        m_printer->OnTestIterationEnd(unit, iteration);
    }
    void OnTestProgramEnd(const ::testing::UnitTest& unit) override { m_printer->OnTestProgramEnd(unit); }

private:
    std::unique_ptr<::testing::TestEventListener> m_printer;
};

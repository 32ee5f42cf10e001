/*
 * Wraps gtest's result printer and passes its events on, adding to a failed result the notes that
 * WaitLimit has gathered.
 */
#include "support/WaitNotesPrinter.h"

#include "support/WaitLimit.h"

#include <utility>

WaitNotesPrinter::WaitNotesPrinter(std::unique_ptr<::testing::TestEventListener> printer)
    : m_printer(std::move(printer)) {}

void WaitNotesPrinter::Install() {
    ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
    ::testing::TestEventListener* printer = listeners.default_result_printer();
    // Release below clears gtest's default printer, so a second call returns here.
    if (printer == nullptr) {
        return;
    }
    // Release passes ownership here; otherwise gtest and the wrapper would both print through it
    // and delete it.
    listeners.Release(printer);
    listeners.Append(new WaitNotesPrinter(std::unique_ptr<::testing::TestEventListener>(printer)));
}

::testing::TestPartResult WaitNotesPrinter::WithNotes(const ::testing::TestPartResult& result,
                                                      const std::vector<std::string>& notes) {
    std::string message = result.message();
    for (const std::string& note : notes) {
        message += "\n" + note;
    }
    return ::testing::TestPartResult(result.type(), result.file_name(), result.line_number(),
                                     message.c_str());
}

void WaitNotesPrinter::OnTestStart(const ::testing::TestInfo& test) {
    // Taking the notes empties the list; the returned ones are dropped.
    WaitLimit::TakeNotes();
    m_printer->OnTestStart(test);
}

void WaitNotesPrinter::OnTestPartResult(const ::testing::TestPartResult& result) {
    // A success or a skip leaves the notes in place for a later failure in the same test.
    if (!result.failed()) {
        m_printer->OnTestPartResult(result);
        return;
    }
    m_printer->OnTestPartResult(WithNotes(result, WaitLimit::TakeNotes()));
}

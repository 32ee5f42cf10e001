// The records a file did not take, held in order until it takes them again.
#include "foundation/cHeldRecords.h"

#include "foundation/FoundationGlobals.h"
#include "foundation/IMainWindowServices.h"
#include "foundation/Tools45_Common.h"
#include "foundation/twGeneral.h"
#include "platform/BackgroundWriter.h"
#include "platform/GeneralHelper.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Kept to the end of the process: a writer owned by a global may go after every static of this
// file has been destroyed.
std::vector<cHeldRecords*>& Writers() {
    static auto* const writers = new std::vector<cHeldRecords*>();
    return *writers;
}

std::function<void(const std::string&)>& ErrorSink() {
    static auto* const sink = new std::function<void(const std::string&)>();
    return *sink;
}

void WriteToStandardError(const std::string& line) {
    if (ErrorSink()) {
        ErrorSink()(line);
        return;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

// An outage's report: on standard error first, where a full disk cannot swallow it, then in the
// trace and the application log, which may well be on the full disk themselves.
void Report(const std::string& line) {
    WriteToStandardError("Lumora Network ZE: " + line);
    twGeneral::DebugLog("HeldRecords: " + line, 5, 0);
    if (!Tools45_Common::AppLogFileName().empty()) {
        Tools45_Common::WriteAppLog("Logging", line);
    }
}

void RefreshPanel() {
    if (MainWindowServices != nullptr) {
        MainWindowServices->UpdateLoggingCaption();
    }
}

std::string Count(int64_t number, const char* one, const char* many) {
    return GeneralHelper::LongToText(static_cast<int32_t>(number)) + " " + (number == 1 ? one : many);
}

} // namespace

cHeldRecords::cHeldRecords(std::string what) : m_what(std::move(what)), m_nextTurn([this] { Retry(); }) {
    Writers().push_back(this);
}

cHeldRecords::~cHeldRecords() {
    Writers().erase(std::remove(Writers().begin(), Writers().end(), this), Writers().end());
    const bool held = !m_held.empty();
    if (held) {
        WriteHeld(m_held.size());
    }
    for (const Record& record : m_held) {
        WriteToStandardError("Lumora Network ZE: not written to " + record.File + ": " + record.Text);
    }
    m_held.clear();
    if (held) {
        RefreshPanel();
    }
}

cHeldRecords::Outcome cHeldRecords::Write(const std::string& file, const std::string& text, Append append) {
    if (!m_held.empty()) {
        // The file may take the held ones now; a later record never overtakes them.
        WriteHeld(RecordsPerTurn);
    }
    if (m_held.empty()) {
        errno = 0;
        if (append()) {
            if (m_outage) {
                OutageEnds();
            }
            return Outcome::Written;
        }
        m_lastError = errno != 0 ? errno : EIO;
        OutageBegins(file, m_lastError);
    }
    if (m_held.size() >= MaxHeld) {
        ++m_notHeldInOutage;
        WriteToStandardError(
            "Lumora Network ZE: " + Count(static_cast<int64_t>(m_held.size()), "record is", "records are") +
            " held for " + m_what + " already; this one is not written to " + file + ": " + text);
        return Outcome::Refused;
    }
    m_held.push_back(Record{file, text, std::move(append)});
    ++m_heldInOutage;
    twGeneral::DebugLog("HeldRecords: a record for " + file + " is held (" +
                            Count(static_cast<int64_t>(m_held.size()), "record", "records") + " held)",
                        5, 0);
    RefreshPanel();
    return Outcome::Held;
}

void cHeldRecords::Retry() {
    if (m_held.empty()) {
        return;
    }
    const std::size_t before = m_held.size();
    if (WriteHeld(RecordsPerTurn)) {
        OutageEnds();
    } else if (m_held.size() < before) {
        // The file takes records again: the rest follow turn by turn.
        m_nextTurn.Schedule();
    }
    if (m_held.size() != before) {
        RefreshPanel();
    }
}

bool cHeldRecords::WriteHeld(std::size_t limit) {
    for (std::size_t written = 0; !m_held.empty() && written < limit; ++written) {
        errno = 0;
        if (!m_held.front().Write()) {
            m_lastError = errno != 0 ? errno : EIO;
            return false;
        }
        m_held.pop_front();
    }
    return m_held.empty();
}

void cHeldRecords::OutageBegins(const std::string& file, int32_t error) {
    if (m_outage) {
        return;
    }
    m_outage = true;
    m_heldInOutage = 0;
    m_notHeldInOutage = 0;
    Report(
        m_what + " cannot be written (" + file + ": " + std::strerror(error) +
        "); its records are held in memory, in order, and written as soon as it takes them again (at most " +
        GeneralHelper::LongToText(static_cast<int32_t>(MaxHeld)) +
        "; any past that are written whole to standard error)");
}

void cHeldRecords::OutageEnds() {
    if (!m_outage) {
        return;
    }
    m_outage = false;
    std::string line = m_what + " is written again: " +
                       Count(m_heldInOutage, "record was held and is", "records were held and are") +
                       " now written";
    line += m_notHeldInOutage == 0 ? ", none was lost"
                                   : "; " + Count(m_notHeldInOutage, "record", "records") +
                                         " past the bound could not be held and are only on standard error";
    Report(line);
    RefreshPanel();
}

void cHeldRecords::RetryAll() {
    const std::vector<cHeldRecords*> writers = Writers();
    for (cHeldRecords* writer : writers) {
        writer->Retry();
    }
    // And what the writers beside the playout thread hold (the logs, the note of aired breaks).
    BackgroundWriter::RetryAll();
}

std::size_t cHeldRecords::HeldInAll() {
    std::size_t held = 0;
    for (const cHeldRecords* writer : Writers()) {
        held += writer->m_held.size();
    }
    return held;
}

void cHeldRecords::ReleaseAllAtEnd() {
    for (cHeldRecords* writer : Writers()) {
        if (writer->m_held.empty()) {
            continue;
        }
        if (writer->WriteHeld(writer->m_held.size())) {
            writer->OutageEnds();
            continue;
        }
        WriteToStandardError(
            "Lumora Network ZE: " + Count(static_cast<int64_t>(writer->m_held.size()), "record", "records") +
            " of " + writer->m_what + " could not be written before the program ended; here they are whole:");
        for (const Record& record : writer->m_held) {
            WriteToStandardError("Lumora Network ZE: not written to " + record.File + ": " + record.Text);
        }
        writer->m_held.clear();
    }
}

void cHeldRecords::ToStandardError(const std::string& line) {
    WriteToStandardError(line);
}

void cHeldRecords::SetErrorSinkForTests(std::function<void(const std::string& line)> sink) {
    ErrorSink() = std::move(sink);
}

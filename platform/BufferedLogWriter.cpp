// The buffered, rate-bound writer of the trace and the application log.
#include "platform/BufferedLogWriter.h"

#include "platform/Clock.h"
#include "platform/GeneralHelper.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// The writers alive now: a timer that fires after its writer has gone finds it missing here.
std::vector<BufferedLogWriter*>& Writers() {
    static std::vector<BufferedLogWriter*> writers;
    return writers;
}

bool IsAlive(const BufferedLogWriter* writer) {
    const std::vector<BufferedLogWriter*>& writers = Writers();
    return std::find(writers.begin(), writers.end(), writer) != writers.end();
}

int64_t CurrentSecond() {
    const int64_t ms = Clock::NowUtcMs();
    return ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
}

} // namespace

BufferedLogWriter::BufferedLogWriter(std::string name, SkippedWriter skippedWriter,
                                     FailureReporter failureReporter, std::string noticeCause)
    : m_name(std::move(name)), m_skippedWriter(std::move(skippedWriter)),
      m_failureReporter(std::move(failureReporter)),
      m_writer(std::make_unique<BackgroundWriter>(m_name, m_failureReporter, std::move(noticeCause))) {
    Writers().push_back(this);
    // Whatever way the process ends normally, held lines reach their files (within the bound a
    // stop waits for a disk); the counts of the last second are written by the program's own
    // shut-down (FlushAll with final).
    static const bool atExitRegistered = std::atexit([] {
                                             for (BufferedLogWriter* writer : Writers()) {
                                                 writer->WriteHeld();
                                             }
                                             for (BufferedLogWriter* writer : Writers()) {
                                                 writer->WaitUntilWritten(BackgroundWriter::StopBoundMs());
                                             }
                                         }) == 0;
    (void)atExitRegistered;
}

BufferedLogWriter::~BufferedLogWriter() {
    WriteHeld();
    WaitUntilWritten(BackgroundWriter::StopBoundMs());
    std::erase(Writers(), this);
}

namespace {

std::string& HandledPeer() {
    static std::string peer;
    return peer;
}

} // namespace

BufferedLogWriter::PeerScope::PeerScope(std::string peer) : m_outer(std::move(HandledPeer())) {
    HandledPeer() = std::move(peer);
}

BufferedLogWriter::PeerScope::~PeerScope() {
    HandledPeer() = std::move(m_outer);
}

const std::string& BufferedLogWriter::CurrentPeer() {
    return HandledPeer();
}

bool BufferedLogWriter::Admits(const std::string& source, const std::string& label) {
    const std::string& peer = source.empty() ? HandledPeer() : source;
    const int64_t second = CurrentSecond();
    Rate& rate = m_rates[peer];
    if (rate.Second != second) {
        const Rate ended = rate;
        rate = Rate{second, 0, 0, label};
        if (ended.Skipped > 0) {
            WriteSkipped(peer, ended);
        }
    }
    // WriteSkipped may have added lines, never sources; the entry is looked up again all the same.
    Rate& current = m_rates[peer];
    const int32_t bound = peer.empty() ? ProgramLinesPerSecond : PeerLinesPerSecond;
    if (current.Lines >= bound) {
        ++current.Skipped;
        m_anySkipped = true;
        // The count is written when its second has ended, even when the source falls silent.
        ScheduleFlush();
        return false;
    }
    ++current.Lines;
    return true;
}

void BufferedLogWriter::Add(const std::string& file, const std::string& line) {
    if (file != m_file && !m_held.empty()) {
        WriteHeld();
    }
    m_file = file;
    m_held += line;
    m_held += "\r\n";
    if (m_held.size() >= FlushBytes) {
        WriteHeld();
    } else {
        ScheduleFlush();
    }
}

void BufferedLogWriter::Flush(bool final) {
    // A count written below goes through the log's formatting, which may read a file and so
    // ask for a flush again: that inner request finds the writer busy and returns.
    if (m_flushing) {
        return;
    }
    m_flushing = true;
    if (m_anySkipped) {
        const int64_t second = CurrentSecond();
        std::vector<std::pair<std::string, Rate>> ended;
        bool stillCounting = false;
        for (auto entry = m_rates.begin(); entry != m_rates.end();) {
            if (entry->second.Second != second || final) {
                if (entry->second.Skipped > 0) {
                    ended.emplace_back(entry->first, entry->second);
                }
                entry = m_rates.erase(entry);
            } else {
                stillCounting = stillCounting || entry->second.Skipped > 0;
                ++entry;
            }
        }
        m_anySkipped = stillCounting;
        for (const auto& [peer, rate] : ended) {
            WriteSkipped(peer, rate);
        }
        if (stillCounting) {
            ScheduleFlush();
        }
    } else if (m_rates.size() > 1024) {
        // Peers come and go over the weeks; only the current second's counts matter.
        const int64_t second = CurrentSecond();
        std::erase_if(m_rates, [second](const auto& entry) { return entry.second.Second != second; });
    }
    WriteHeld();
    m_flushing = false;
}

void BufferedLogWriter::HandAllToWriters() {
    // A copy: a flush may write a trace line, never make or remove a writer.
    const std::vector<BufferedLogWriter*> writers = Writers();
    for (BufferedLogWriter* writer : writers) {
        if (IsAlive(writer)) {
            writer->Flush();
        }
    }
}

void BufferedLogWriter::FlushAll(bool final) {
    // A copy: a flush may write a trace line, never make or remove a writer, but the list is
    // not walked while it could change.
    const std::vector<BufferedLogWriter*> writers = Writers();
    for (BufferedLogWriter* writer : writers) {
        if (IsAlive(writer)) {
            writer->Flush(final);
        }
    }
    // One bound for all of them: the logs are written side by side.
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(BackgroundWriter::StopBoundMs());
    std::vector<BufferedLogWriter*> late;
    for (BufferedLogWriter* writer : writers) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (IsAlive(writer) &&
            !writer->WaitUntilWritten(static_cast<int32_t>(std::max<int64_t>(left.count(), 0)))) {
            late.push_back(writer);
        }
    }
    if (!final) {
        return;
    }
    // The stop does not wait longer for a disk that does not answer: what it has not taken is
    // lost with the process, and said so where it can be read (standard error always).
    for (BufferedLogWriter* writer : late) {
        const std::string message = "The " + writer->m_name +
                                    " was not written whole when the program stopped: " +
                                    GeneralHelper::LongToText(writer->m_writer->Unwritten()) +
                                    " writes were still not taken by the disk after " +
                                    BackgroundWriter::StopBoundText() + ", and are lost";
        std::fprintf(stderr, "%s\n", message.c_str());
        if (writer->m_failureReporter) {
            writer->m_failureReporter(message, false);
            writer->WriteHeld();
        }
    }
}

bool BufferedLogWriter::WaitUntilWritten(int32_t boundMs) {
    return m_writer->WaitUntilWritten(boundMs);
}

void BufferedLogWriter::ResetAllForTests() {
    for (BufferedLogWriter* writer : Writers()) {
        writer->WriteHeld();
        writer->m_file.clear();
        writer->m_rates.clear();
        writer->m_anySkipped = false;
    }
}

void BufferedLogWriter::WriteSkipped(const std::string& peer, const Rate& rate) {
    if (m_skippedWriter) {
        m_skippedWriter(rate.Label, GeneralHelper::LongToText(rate.Skipped) + " lines from " +
                                        (peer.empty() ? std::string("the program") : peer) + " not logged");
    }
}

void BufferedLogWriter::WriteHeld() {
    if (m_held.empty()) {
        return;
    }
    std::string block;
    block.swap(m_held);
    const std::size_t bytes = block.size();
    // Tried again as it is while the file does not take it (a block lands whole or not at all);
    // past the bound of what the writer holds it is lost, and the writer names that.
    m_writer->Queue(m_file, bytes, [file = m_file, block = std::move(block)] {
        return GeneralHelper::AppendLinesToFile(file, block);
    });
}

void BufferedLogWriter::ScheduleFlush() {
    QCoreApplication* application = QCoreApplication::instance();
    if (m_flushScheduled || application == nullptr) {
        return;
    }
    m_flushScheduled = true;
    QTimer::singleShot(FlushDelayMs, application, [this] {
        if (IsAlive(this)) {
            m_flushScheduled = false;
            Flush();
        }
    });
}

// The buffered, rate-bound writer of the trace and the application log.
#include "platform/BufferedLogWriter.h"

#include "platform/Clock.h"
#include "platform/GeneralHelper.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cerrno>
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
                                     FailureReporter failureReporter)
    : m_name(std::move(name)), m_skippedWriter(std::move(skippedWriter)),
      m_failureReporter(std::move(failureReporter)) {
    Writers().push_back(this);
    // Whatever way the process ends normally, held lines reach their files; the counts of
    // the last second are written by the program's own shut-down (FlushAll with final).
    static const bool atExitRegistered = std::atexit([] {
                                             for (BufferedLogWriter* writer : Writers()) {
                                                 writer->WriteHeld();
                                             }
                                         }) == 0;
    (void)atExitRegistered;
}

BufferedLogWriter::~BufferedLogWriter() {
    WriteHeld();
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

void BufferedLogWriter::FlushAll(bool final) {
    // A copy: a flush may write a trace line, never make or remove a writer, but the list is
    // not walked while it could change.
    const std::vector<BufferedLogWriter*> writers = Writers();
    for (BufferedLogWriter* writer : writers) {
        if (IsAlive(writer)) {
            writer->Flush(final);
        }
    }
}

void BufferedLogWriter::ResetAllForTests() {
    for (BufferedLogWriter* writer : Writers()) {
        writer->WriteHeld();
        writer->m_file.clear();
        writer->m_rates.clear();
        writer->m_anySkipped = false;
        writer->m_failureReported = false;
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
    if (GeneralHelper::AppendLinesToFile(m_file, std::move(block))) {
        m_failureReported = false;
        return;
    }
    // The lines are lost: holding them would only grow the memory while the disk stays full.
    // The log's failure is told once, and the program goes on.
    if (!m_failureReported) {
        m_failureReported = true;
        const std::string message = "The " + m_name + " could not be written to '" + m_file +
                                    "': " + std::strerror(errno != 0 ? errno : EIO);
        if (m_failureReporter) {
            m_failureReporter(message);
        } else {
            std::fprintf(stderr, "%s\n", message.c_str());
        }
    }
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

// The records of the play log and the reconcile files, written in order beside the playout thread.
#include "foundation/cHeldRecords.h"

#include "foundation/Tools45_Common.h"
#include "foundation/twGeneral.h"
#include "platform/AppInfo.h"
#include "platform/BackgroundWriter.h"
#include "platform/GeneralHelper.h"
#include "platform/MessageService.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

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

std::string Count(int64_t number, const char* one, const char* many) {
    return GeneralHelper::LongToText(static_cast<int32_t>(number)) + " " + (number == 1 ? one : many);
}

std::string HeldHow() {
    return "its records are held in memory, in order, and written as soon as it takes them again (at most " +
           GeneralHelper::LongToText(static_cast<int32_t>(cHeldRecords::MaxHeld)) +
           "; any past that are written whole to standard error)";
}

} // namespace

struct cHeldRecords::Writer {
    explicit Writer(const std::string& what);

    // The reports in the records' words: the outage's begin with its cause, its end with what
    // was held and lost.
    std::string Words(const BackgroundWriter::Naming& naming);
    // An outage's report: on standard error first, where a full disk cannot swallow it, then in
    // the trace and the application log, which may well be on the full disk themselves, and to
    // the operator.
    void Report(const std::string& line, bool trouble);

    std::string What;
    BackgroundWriter Disk;
    // Records past the bound since the writes last went on (playout thread).
    int64_t NotHeld = 0;
    // The error of the last append the file refused (set on the writer's thread).
    std::shared_ptr<std::atomic<int32_t>> LastError = std::make_shared<std::atomic<int32_t>>(0);
};

namespace {

// Kept to the end of the process, as their writers' threads may be held by a disk that never
// answers; made on the playout thread, in the order their names were first used.
std::vector<std::pair<std::string, cHeldRecords::Writer*>>& Writers() {
    static auto* const writers = new std::vector<std::pair<std::string, cHeldRecords::Writer*>>();
    return *writers;
}

// What the operator's one notice of the records' files says: the last report of each writer
// that made one since the notice was shown, in the order they came.
std::vector<std::pair<const cHeldRecords::Writer*, std::string>>& NoticeLines() {
    static auto* const lines = new std::vector<std::pair<const cHeldRecords::Writer*, std::string>>();
    return *lines;
}

} // namespace

cHeldRecords::Writer::Writer(const std::string& what)
    : What(what), Disk(what, [this](const std::string& line, bool trouble) { Report(line, trouble); }) {
    Disk.SetWording([this](const BackgroundWriter::Naming& naming) { return Words(naming); });
}

std::string cHeldRecords::Writer::Words(const BackgroundWriter::Naming& naming) {
    using Kind = BackgroundWriter::Naming::Kind;
    switch (naming.What) {
    case Kind::Failed:
        return What + " cannot be written (" + naming.File + ": " + std::strerror(naming.Error) + "); " +
               HeldHow();
    case Kind::Stalled:
        return What + " has not been written to " + naming.File + " for " +
               GeneralHelper::LongToText(static_cast<int32_t>((naming.ForMs + 500) / 1000)) +
               " s: the disk does not answer; " + HeldHow();
    case Kind::PastBound:
        return What + " holds " +
               GeneralHelper::LongToText(static_cast<int32_t>(BackgroundWriter::MostHeldBytes)) +
               " bytes not yet written; any records past that are written whole to standard error";
    case Kind::WrittenAgain:
        break;
    }
    std::string line =
        What + " is written again: " +
        Count(static_cast<int64_t>(naming.Written), "record was held and is", "records were held and are") +
        " now written";
    const int64_t lost = NotHeld + naming.Lost;
    line += lost == 0 ? ", none was lost"
                      : "; " + Count(lost, "record", "records") +
                            " past the bound could not be held and are only on standard error";
    NotHeld = 0;
    return line;
}

void cHeldRecords::Writer::Report(const std::string& line, bool trouble) {
    WriteToStandardError("Lumora Network ZE: " + line);
    twGeneral::DebugLog("HeldRecords: " + line, 5, 0);
    if (!Tools45_Common::AppLogFileName().empty()) {
        Tools45_Common::WriteAppLog("Logging", line);
    }
    // One notice for all the records' files: a full disk stops the play log and every split's
    // reconcile file at once, and the operator reads it in one place, each file's state on a line
    // of its own, as it comes and as it ends.
    if (!MessageService::NoticeStanding(NoticeCause)) {
        NoticeLines().clear();
    }
    bool replaced = false;
    for (auto& [writer, text] : NoticeLines()) {
        if (writer == this) {
            text = line;
            replaced = true;
        }
    }
    if (!replaced) {
        NoticeLines().emplace_back(this, line);
    }
    bool anyTrouble = false;
    std::string text;
    for (const auto& [writer, said] : NoticeLines()) {
        anyTrouble = anyTrouble || writer->Disk.Troubled();
        text += (text.empty() ? "" : "\n\n") + said;
    }
    const MessageService::Icon icon =
        anyTrouble ? MessageService::Icon::Exclamation : MessageService::Icon::Information;
    if (!MessageService::UpdateNotice(text, icon, NoticeCause, AppInfo::Title()) && trouble) {
        MessageService::Notice(text, icon, NoticeCause, AppInfo::Title());
    }
}

cHeldRecords::cHeldRecords(const std::string& what)
    : m_writer([&what]() -> Writer& {
          for (const auto& [name, writer] : Writers()) {
              if (name == what) {
                  return *writer;
              }
          }
          Writers().emplace_back(what, new Writer(what));
          return *Writers().back().second;
      }()) {}

cHeldRecords::Outcome cHeldRecords::Write(const std::string& file, const std::string& text, Append append,
                                          Failed failed) {
    Writer& writer = m_writer;
    const auto refuse = [&writer, &file, &text] {
        ++writer.NotHeld;
        WriteToStandardError(
            "Lumora Network ZE: " + Count(writer.Disk.Unwritten(), "record is", "records are") +
            " held for " + writer.What + " already; this one is not written to " + file + ": " + text);
        return Outcome::Refused;
    };
    if (static_cast<std::size_t>(writer.Disk.Unwritten()) >= MaxHeld) {
        return refuse();
    }
    // Only the first failed try is told: the writer tries the record again every second.
    auto firstTry = std::make_shared<bool>(true);
    BackgroundWriter* const disk = &writer.Disk;
    const std::shared_ptr<std::atomic<int32_t>> lastError = writer.LastError;
    const bool queued = writer.Disk.QueueKept(
        file, text, [append = std::move(append), failed = std::move(failed), firstTry, disk, lastError] {
            errno = 0;
            if (append()) {
                return true;
            }
            const int32_t error = errno != 0 ? errno : EIO;
            *lastError = error;
            if (*firstTry && failed) {
                *firstTry = false;
                disk->Tell([failed, error] { failed(error); });
            }
            errno = error;
            return false;
        });
    return queued ? Outcome::Queued : refuse();
}

int32_t cHeldRecords::LastError() const {
    return *m_writer.LastError;
}

std::size_t cHeldRecords::Held() const {
    return m_writer.Disk.Troubled() ? static_cast<std::size_t>(m_writer.Disk.Unwritten()) : 0;
}

bool cHeldRecords::WaitUntilWritten(int32_t boundMs) {
    return m_writer.Disk.WaitUntilWritten(boundMs);
}

void cHeldRecords::RetryAll() {
    // The records' writers, and the logs' and the note's, are all writers beside the playout thread.
    BackgroundWriter::RetryAll();
}

std::size_t cHeldRecords::HeldInAll() {
    std::size_t held = 0;
    for (const auto& [name, writer] : Writers()) {
        held += writer->Disk.Troubled() ? static_cast<std::size_t>(writer->Disk.Unwritten()) : 0;
    }
    return held;
}

bool cHeldRecords::Writes(const BackgroundWriter& writer) {
    for (const auto& [name, records] : Writers()) {
        if (&records->Disk == &writer) {
            return true;
        }
    }
    return false;
}

void cHeldRecords::ReleaseAllAtEnd() {
    // The writers write side by side: one bound for them all, that of the stop.
    for (const auto& [name, writer] : Writers()) {
        writer->Disk.WaitUntilWritten(BackgroundWriter::StopBoundMs());
    }
    for (const auto& [name, writer] : Writers()) {
        const std::vector<std::pair<std::string, std::string>> unwritten = writer->Disk.KeptUnwritten();
        if (unwritten.empty()) {
            // What the disk took at the last is said as any end of an outage is.
            writer->Disk.Watch();
            continue;
        }
        WriteToStandardError(
            "Lumora Network ZE: " + Count(static_cast<int64_t>(unwritten.size()), "record", "records") +
            " of " + writer->What + " could not be written before the program ended; here they are whole:");
        for (const auto& [file, text] : unwritten) {
            WriteToStandardError("Lumora Network ZE: not written to " + file + ": " + text);
        }
    }
}

void cHeldRecords::ToStandardError(const std::string& line) {
    WriteToStandardError(line);
}

void cHeldRecords::SetErrorSinkForTests(std::function<void(const std::string& line)> sink) {
    ErrorSink() = std::move(sink);
}

// cNetworkManager: answers that take longer than one slice of the thread (a year of break
// lengths) are worked out a slice a turn of the event loop, so the playout and the other
// peers go on meanwhile. The asking connection's further lines wait behind the answer, so its
// replies keep the order of its lines; only a command that changes what plays is carried out
// on arrival, its replies kept until their turn: a master's LOG PLAY never waits for its own
// questions.
#include "network/cNetworkManager.h"

#include "coordinator/cSplits.h"
#include "foundation/twGeneral.h"
#include "network/SlicedAnswer.h"
#include "network/cCommandLine.h"

#include <algorithm>
#include <utility>

namespace {

// The text of the lines that may wait behind one connection's answer; past it the
// connection's input is held (and the peer slowed) until the answer is done.
constexpr std::size_t kWaitingLineBytes = 64 * 1024;
// How long the answers wait for their peers to take what was sent of them before they look
// again, when every one of them waits.
constexpr int kPeerWaitMs = 20;
// A turn's share of the lines that waited behind an answer, as the socket hands lines over.
constexpr int kWaitingLinesPerTurn = 32;
constexpr auto kWaitingLinesSlice = std::chrono::milliseconds(2);

} // namespace

bool cNetworkManager::AnswerInSlices(std::unique_ptr<SlicedAnswer> answer, const std::string& strMessage,
                                     int32_t SourceReference) {
    // The connections of the master/slave socket and the station playout's link can wait for
    // their answer; local callers get it at once. The line's own handling does one piece of
    // work: the rest waits for the turns that follow.
    const bool canWait = SourceReference >= MasterLink || SourceReference == StationPlayout;
    // A peer of the slave port takes a long line piece by piece, as it is built.
    const bool inPieces = SourceReference > MasterLink;
    if (!answer->Step(std::chrono::nanoseconds(0))) {
        if (canWait) {
            PendingAnswer pending;
            pending.Index = SourceReference;
            pending.HadConnection = ConnectionAlive(SourceReference);
            pending.Question = strMessage;
            pending.Answer = std::move(answer);
            pending.Coordinator = Splits;
            pending.InPieces = inPieces;
            if (inPieces) {
                // Tells the answer it is taken in pieces before it has built anything big.
                pending.Answer->TakeStart();
            }
            m_pendingAnswers.push_back(std::move(pending));
            KeepConnectionOpen(SourceReference, true);
            m_answerTimer.Schedule();
            return true;
        }
        while (!answer->Step(std::chrono::hours(1))) {
        }
    }
    if (answer->Refused()) {
        return false;
    }
    return SendMessageToNetwork(answer->TakeLine(), SourceReference, true);
}

void cNetworkManager::StepPendingAnswers() {
    const std::shared_ptr<bool> life = m_life;
    for (const int32_t index : std::exchange(m_linesToGoOn, {})) {
        GoOnAfterAnswer(index);
        if (!*life) {
            return;
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + AnswerSlice;
    // Each turn moves one answer on by a slice (or ends those that are over), passing over
    // the answers whose peers have not yet taken what was sent of them.
    bool moved = false;
    for (std::size_t looked = 0; looked < m_pendingAnswers.size() && !moved; ++looked) {
        PendingAnswer pending = std::move(m_pendingAnswers.front());
        m_pendingAnswers.pop_front();
        const std::string question = pending.Question.substr(0, 200);
        moved = true;
        if (pending.HadConnection && !ConnectionAlive(pending.Index)) {
            twGeneral::DebugLog("StepPendingAnswers: " + SourceTag(pending.Index) +
                                    " closed before its answer to \"" + question + "\" was complete",
                                5, 0);
        } else if (pending.Coordinator != Splits) {
            twGeneral::DebugLog("StepPendingAnswers: the splits were replaced before the answer to \"" +
                                    question + "\" was complete; it is refused",
                                5, 0);
            if (pending.SentCharacters > 0) {
                // Part of the line is out: the peer gets no line with a hole in it.
                m_remote.CloseConnection(pending.Index);
            } else {
                SendMessageToNetwork("+FAIL " + pending.Question, pending.Index, true);
            }
        } else if (pending.InPieces && m_remote.OutputFull(pending.Index)) {
            // Built no faster than the peer takes it.
            m_pendingAnswers.push_back(std::move(pending));
            moved = false;
            continue;
        } else {
            const auto left = std::max(deadline - std::chrono::steady_clock::now(),
                                       std::chrono::steady_clock::duration::zero());
            const bool complete =
                pending.Answer->Step(std::chrono::duration_cast<std::chrono::nanoseconds>(left));
            if (pending.InPieces) {
                if (std::string piece = pending.Answer->TakeStart(); !piece.empty()) {
                    SendAnswerPiece(pending, std::move(piece), false);
                }
            }
            if (!complete) {
                // The others' turn next: each connection's answer moves on a slice at a time.
                m_pendingAnswers.push_back(std::move(pending));
                break;
            }
            if (pending.Answer->Refused()) {
                SendMessageToNetwork("+FAIL " + pending.Question, pending.Index, true);
            } else if (pending.SentCharacters > 0) {
                SendAnswerPiece(pending, pending.Answer->TakeLine(), true);
            } else {
                SendMessageToNetwork(pending.Answer->TakeLine(), pending.Index, true);
            }
        }
        if (!*life) {
            return;
        }
        // The connection's further lines go on: those it sent after the question (and, for a
        // peer that left, its close once they are handled).
        GoOnAfterAnswer(pending.Index);
        if (!*life) {
            return;
        }
    }
    if (m_pendingAnswers.empty() && m_linesToGoOn.empty()) {
        return;
    }
    if (moved || !m_linesToGoOn.empty()) {
        m_answerTimer.Schedule();
    } else {
        m_answerTimer.ScheduleAfter(kPeerWaitMs);
    }
}

void cNetworkManager::SendAnswerPiece(PendingAnswer& pending, std::string piece, bool last) {
    constexpr std::size_t kStartKept = 4000;
    if (pending.LoggedStart.size() < kStartKept) {
        pending.LoggedStart += piece.substr(0, kStartKept - pending.LoggedStart.size());
    }
    pending.SentCharacters += piece.size();
    if (last) {
        piece += "\r\n";
    }
    if (m_remote.SendPiece(piece, pending.Index, last) && last) {
        AddToCommLog("MsgOut:[T:" + HostText(pending.Index) + "]:", pending.LoggedStart,
                     pending.SentCharacters);
    }
}

bool cNetworkManager::AnswerPending(int32_t Index) const {
    for (const PendingAnswer& pending : m_pendingAnswers) {
        if (pending.Index == Index) {
            return true;
        }
    }
    return false;
}

bool cNetworkManager::ConnectionAlive(int32_t Index) const {
    if (Index == StationPlayout) {
        return m_netControl.ControllingClient().has_value();
    }
    return Index == MasterLink ? m_remote.IsConnected() : m_remote.ConnectionTakesOutput(Index);
}

void cNetworkManager::DropPendingAnswers(int32_t Index) {
    std::erase_if(m_pendingAnswers,
                  [Index](const PendingAnswer& pending) { return Index == 0 || pending.Index == Index; });
    if (Index == 0) {
        m_waitingLines.clear();
        m_linesToGoOn.clear();
    } else {
        m_waitingLines.erase(Index);
        m_linesToGoOn.erase(Index);
    }
    if (m_pendingAnswers.empty() && m_linesToGoOn.empty()) {
        m_answerTimer.Cancel();
    }
}

// ---- Lines behind an answer ----

std::size_t cNetworkManager::SizeOf(const WaitingLine& line) {
    std::size_t bytes = line.Line.size();
    for (const Reply& reply : line.Replies) {
        bytes += reply.Text.size();
    }
    return bytes;
}

bool cNetworkManager::LinesWaitBehindAnswer(int32_t Index) const {
    return AnswerPending(Index) || m_waitingLines.count(Index) > 0;
}

void cNetworkManager::TakeLineBehindAnswer(int32_t Index, const std::string& line) {
    WaitingLine waiting;
    waiting.Line = line;
    if (cCommandLine(line).ChangesWhatPlays()) {
        // It takes effect now, whatever the connection still waits for. What it makes the
        // program tell the master or the slaves goes at once; only its reply, a refusal, waits
        // for its turn among the lines (the station playout's link gets none).
        waiting.CarriedOut = true;
        const std::shared_ptr<bool> life = m_life;
        const std::string tag = Index == StationPlayout ? std::string("[F:Lumora]") : SourceTag(Index);
        const bool done = ProcessMessage(tag, line, true, Index, false);
        if (!*life) {
            return;
        }
        if (!done && Index != StationPlayout) {
            waiting.Replies.push_back(Reply{"+FAIL " + line, true});
        }
        waiting.Line.clear();
        if (!LinesWaitBehindAnswer(Index)) {
            // The wait ended meanwhile (the connection closed): nothing is before them.
            for (Reply& reply : waiting.Replies) {
                SendMessageToNetwork(std::move(reply.Text), Index, reply.AddToLog);
            }
            return;
        }
    }
    WaitingLines& lines = m_waitingLines[Index];
    lines.Bytes += SizeOf(waiting);
    lines.Lines.push_back(std::move(waiting));
    if (lines.Bytes >= kWaitingLineBytes) {
        HoldLines(Index, true);
    }
}

void cNetworkManager::GoOnAfterAnswer(int32_t Index) {
    const std::shared_ptr<bool> life = m_life;
    const auto started = std::chrono::steady_clock::now();
    int taken = 0;
    while (!AnswerPending(Index)) {
        const auto found = m_waitingLines.find(Index);
        if (found == m_waitingLines.end()) {
            break;
        }
        WaitingLines& lines = found->second;
        if (lines.Lines.empty()) {
            m_waitingLines.erase(found);
            break;
        }
        if (taken >= kWaitingLinesPerTurn ||
            (taken > 0 && std::chrono::steady_clock::now() - started >= kWaitingLinesSlice)) {
            // The rest from the next turn: one connection's backlog never holds the thread.
            m_linesToGoOn.insert(Index);
            m_answerTimer.Schedule();
            return;
        }
        ++taken;
        WaitingLine next = std::move(lines.Lines.front());
        lines.Lines.pop_front();
        lines.Bytes -= SizeOf(next);
        if (lines.Bytes < kWaitingLineBytes) {
            HoldLines(Index, false);
        }
        if (next.CarriedOut) {
            for (Reply& reply : next.Replies) {
                SendMessageToNetwork(std::move(reply.Text), Index, reply.AddToLog);
                if (!*life) {
                    return;
                }
            }
        } else {
            CarryOutLine(Index, next.Line);
            if (!*life) {
                return;
            }
        }
    }
    if (!LinesWaitBehindAnswer(Index)) {
        KeepConnectionOpen(Index, false);
    }
    if (!AnswerPending(Index)) {
        // What waited in the input goes on: the lines not yet taken, and the peer's close.
        HoldLines(Index, false);
        if (Index >= MasterLink) {
            TakeLines(Index);
        }
    }
}

void cNetworkManager::CarryOutLine(int32_t Index, const std::string& line) {
    if (Index == StationPlayout) {
        // The station playout gets no refusals: its link has no reply for them.
        ProcessMessage("[F:Lumora]", line, true, StationPlayout, false);
    } else {
        HandleLine(Index, line);
    }
}

void cNetworkManager::HoldLines(int32_t Index, bool hold) {
    if (Index == StationPlayout) {
        m_netControl.HoldInput(hold);
    } else {
        m_remote.HoldInput(Index, hold);
    }
}

void cNetworkManager::KeepConnectionOpen(int32_t Index, bool keep) {
    if (Index > MasterLink) {
        m_remote.KeepOpen(Index, keep);
    }
}

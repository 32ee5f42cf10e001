// cNetworkManager: answers that take longer than one slice of the thread (a year of break
// lengths) are worked out a slice a turn of the event loop, so the playout and the other
// peers go on meanwhile; the asking connection's further lines wait, so its answers keep the
// order of its questions.
#include "network/cNetworkManager.h"

#include "coordinator/cSplits.h"
#include "foundation/twGeneral.h"
#include "network/SlicedAnswer.h"

#include <algorithm>

bool cNetworkManager::AnswerInSlices(std::unique_ptr<SlicedAnswer> answer, const std::string& strMessage,
                                     int32_t SourceReference) {
    // Only the connections of the master/slave socket can wait for their answer; the station
    // playout's link and the local callers get it at once, as they always have. The line's
    // own handling does one piece of work: the rest waits for the turns that follow.
    const bool canWait = SourceReference >= MasterLink;
    if (!answer->Step(std::chrono::nanoseconds(0))) {
        if (canWait) {
            PendingAnswer pending;
            pending.Index = SourceReference;
            pending.HadConnection = ConnectionAlive(SourceReference);
            pending.Question = strMessage;
            pending.Answer = std::move(answer);
            pending.Coordinator = Splits;
            m_pendingAnswers.push_back(std::move(pending));
            m_remote.HoldInput(SourceReference, true);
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
    const auto deadline = std::chrono::steady_clock::now() + AnswerSlice;
    // Every turn moves an answer on, however small the slice.
    bool stepped = false;
    while (!m_pendingAnswers.empty()) {
        PendingAnswer pending = std::move(m_pendingAnswers.front());
        m_pendingAnswers.pop_front();
        const std::string question = pending.Question.substr(0, 200);
        if (pending.HadConnection && !ConnectionAlive(pending.Index)) {
            twGeneral::DebugLog("StepPendingAnswers: " + SourceTag(pending.Index) +
                                    " closed before its answer to \"" + question + "\" was complete",
                                5, 0);
        } else if (pending.Coordinator != Splits) {
            twGeneral::DebugLog("StepPendingAnswers: the splits were replaced before the answer to \"" +
                                    question + "\" was complete; it is refused",
                                5, 0);
            SendMessageToNetwork("+FAIL " + pending.Question, pending.Index, true);
        } else {
            const auto left = std::max(deadline - std::chrono::steady_clock::now(),
                                       std::chrono::steady_clock::duration::zero());
            if (stepped && left == std::chrono::steady_clock::duration::zero()) {
                m_pendingAnswers.push_front(std::move(pending));
                break;
            }
            stepped = true;
            if (!pending.Answer->Step(std::chrono::duration_cast<std::chrono::nanoseconds>(left))) {
                // The others' turn next: each connection's answer moves on a slice at a time.
                m_pendingAnswers.push_back(std::move(pending));
                break;
            }
            SendMessageToNetwork(pending.Answer->Refused() ? "+FAIL " + pending.Question
                                                           : pending.Answer->TakeLine(),
                                 pending.Index, true);
        }
        if (!*life) {
            return;
        }
        // The connection's further lines go on: those it sent after the question (and, for a
        // peer that left, its close once they are handled).
        m_remote.HoldInput(pending.Index, false);
        TakeLines(pending.Index);
        if (!*life) {
            return;
        }
        // The lines taken may have started another answer: one complete answer a turn.
        if (stepped) {
            break;
        }
    }
    if (!m_pendingAnswers.empty()) {
        m_answerTimer.Schedule();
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
    return Index == MasterLink ? m_remote.IsConnected() : m_remote.ConnectionIsOpen(Index);
}

void cNetworkManager::DropPendingAnswers(int32_t Index) {
    std::erase_if(m_pendingAnswers,
                  [Index](const PendingAnswer& pending) { return Index == 0 || pending.Index == Index; });
    if (m_pendingAnswers.empty()) {
        m_answerTimer.Cancel();
    }
}

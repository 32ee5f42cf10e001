// cNetworkManager: answers that take longer than one slice of the thread (a year of break
// lengths) are worked out a slice a turn of the event loop, so the playout and the other
// peers go on meanwhile; the asking connection's further lines wait, so its answers keep the
// order of its questions.
#include "network/cNetworkManager.h"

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
        if (m_pendingAnswers.front().HadConnection && !ConnectionAlive(m_pendingAnswers.front().Index)) {
            const int32_t index = m_pendingAnswers.front().Index;
            twGeneral::DebugLog("StepPendingAnswers: " + SourceTag(index) +
                                    " closed before its answer to \"" +
                                    m_pendingAnswers.front().Question.substr(0, 200) + "\" was complete",
                                5, 0);
            m_pendingAnswers.pop_front();
            // What it sent after the question is still handled, and its close completed.
            m_remote.HoldInput(index, false);
            TakeLines(index);
            if (!*life) {
                return;
            }
            continue;
        }
        const auto left = std::max(deadline - std::chrono::steady_clock::now(),
                                   std::chrono::steady_clock::duration::zero());
        if (stepped && left == std::chrono::steady_clock::duration::zero()) {
            break;
        }
        stepped = true;
        PendingAnswer pending = std::move(m_pendingAnswers.front());
        m_pendingAnswers.pop_front();
        if (!pending.Answer->Step(std::chrono::duration_cast<std::chrono::nanoseconds>(left))) {
            // The others' turn next: each connection's answer moves on a slice at a time.
            m_pendingAnswers.push_back(std::move(pending));
            break;
        }
        if (pending.Answer->Refused()) {
            SendMessageToNetwork("+FAIL " + pending.Question, pending.Index, true);
        } else {
            SendMessageToNetwork(pending.Answer->TakeLine(), pending.Index, true);
        }
        if (!*life) {
            return;
        }
        m_remote.HoldInput(pending.Index, false);
        TakeLines(pending.Index);
        if (!*life) {
            return;
        }
        // The lines taken may have started another answer: one complete answer a turn.
        break;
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

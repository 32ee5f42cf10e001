// cSplit: construction, events and the log player's status as the split sees it.
#include "split/cSplit.h"

#include "foundation/FoundationGlobals.h"
#include "foundation/cSettings.h"
#include "foundation/twGeneral.h"
#include "platform/DateTimeHelper.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/IniRegistryHelper.h"
#include "split/ISplitsServices.h"

#include <algorithm>

ISplitsServices* SplitsServices = nullptr;

cSplit::cSplit() : m_currentBreak(std::make_shared<ItemList>()) {
    m_cartGroupSplits.reserve(kCartGroupCount);
    for (int16_t group = 1; group <= kCartGroupCount; ++group) {
        m_cartGroupSplits.push_back(std::make_unique<cCartGroupSplit>());
    }
}

// Released in this order: the players first (their closes still reach the split), then
// the breaks, then the split-group state is kept for the next start.
cSplit::~cSplit() {
    // Whoever still holds the split hears of it first, while it and its players stand: the
    // stopping players' events then reach no one who outlives them.
    for (cSplitEvents* handler : std::vector<cSplitEvents*>(m_handlers)) {
        handler->SplitReleasing();
    }
    // Work on its log beside the playout thread ends with it.
    BackgroundJobs::Withdraw(m_logJob);
    TerminateAudio();
    m_breaks.clear();
    m_currentBreak.reset();
    // Written whenever the split read its split-group file: a split without a log source
    // folder (split groups only, or the log feature switched off) keeps its rotation too.
    // A split that was never set up has no file name and leaves no file behind.
    if (!m_cartGroupsFileName.empty()) {
        // A split goes at a settings apply and at a stop: neither waits for the disk.
        const IniRegistryHelper::IniWritesBeside beside;
        WriteCartGroups(false);
    }
    m_cartGroupSplits.clear();
}

void cSplit::AddEventHandler(cSplitEvents* handler) {
    if (handler != nullptr && std::find(m_handlers.begin(), m_handlers.end(), handler) == m_handlers.end()) {
        m_handlers.push_back(handler);
    }
}

void cSplit::RemoveEventHandler(cSplitEvents* handler) {
    m_handlers.erase(std::remove(m_handlers.begin(), m_handlers.end(), handler), m_handlers.end());
}

// Each raise walks a copy, so a handler may add or remove handlers while it runs.
void cSplit::RaiseCurrentBreakChanged() {
    for (cSplitEvents* handler : std::vector<cSplitEvents*>(m_handlers)) {
        handler->CurrentBreakChanged();
    }
}

void cSplit::RaiseUpdateDisplay(bool JumpToCurrentBreak) {
    for (cSplitEvents* handler : std::vector<cSplitEvents*>(m_handlers)) {
        handler->UpdateDisplay(JumpToCurrentBreak);
    }
}

void cSplit::RaiseImportingLogFileStart() {
    for (cSplitEvents* handler : std::vector<cSplitEvents*>(m_handlers)) {
        handler->ImportingLogFileStart();
    }
}

void cSplit::RaiseImportingLogFileProgress(int16_t progress) {
    for (cSplitEvents* handler : std::vector<cSplitEvents*>(m_handlers)) {
        handler->ImportingLogFileProgress(progress);
    }
}

void cSplit::RaiseImportingLogFileFinish() {
    for (cSplitEvents* handler : std::vector<cSplitEvents*>(m_handlers)) {
        handler->ImportingLogFileFinish();
    }
}

void cSplit::RaiseSettingsChanged() {
    for (cSplitEvents* handler : std::vector<cSplitEvents*>(m_handlers)) {
        handler->SettingsChanged();
    }
}

std::string cSplit::TracePrefix() const {
    return "(" + GeneralHelper::SingleToText(static_cast<float>(m_splitNumber)) + ")";
}

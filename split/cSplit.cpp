// cSplit: construction, events, the log player's status as the split sees it, and the
// split's error file.
#include "split/cSplit.h"

#include "foundation/FoundationGlobals.h"
#include "foundation/cSettings.h"
#include "foundation/twGeneral.h"
#include "platform/DateTimeHelper.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"

#include <algorithm>

cSplit::cSplit() : m_currentBreak(std::make_shared<ItemList>()) {}

cSplit::~cSplit() = default;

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

int32_t cSplit::LogPlayerStatus() const {
    return m_logPlayer != nullptr ? m_logPlayer->LogStatus() : 18;
}

std::string cSplit::TracePrefix() const {
    return "(" + GeneralHelper::SingleToText(static_cast<float>(m_splitNumber)) + ")";
}

void cSplit::WriteToErrorLog(const std::string& ErrorDesc) {
    twGeneral::DebugLog(TracePrefix() + " AppendToErrorLog:" + ErrorDesc, 5, 0);
    if (Settings == nullptr) {
        return;
    }
    const int32_t today = DateTimeHelper::NowSD().Day;
    const std::string reconcileFile = Settings->LogFilesRecInDestDirectory != 0
                                          ? GetDestLogFileName(today, true)
                                          : GetSourceLogFileName(today, true);
    if (reconcileFile.empty()) {
        return;
    }
    GeneralHelper::AppendLineToFile(FileHelper::StripExtension(reconcileFile) + ".ERR", false, ErrorDesc);
}

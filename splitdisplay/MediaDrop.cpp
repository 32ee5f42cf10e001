// The drop marker during a drag over the log view, and media items dropped at the head of a break.
#include "splitdisplay/MediaDrop.h"

#include "coordinator/cSplits.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/twGeneral.h"
#include "platform/GeneralHelper.h"
#include "platform/MessageService.h"
#include "playout/MediaLibrary.h"
#include "split/AdvertLog_FN.h"
#include "split/cSplit.h"
#include "splitdisplay/ILogView.h"
#include "splitdisplay/SplitDisplayController.h"

bool MediaDrop::MediaReference(bool hasText, const std::string& text, std::string& reference) const {
    if (!hasText || text.size() > MaxTextLength) {
        return false;
    }
    int32_t next = 0;
    if (GeneralHelper::GetToken(text, 1, " ", next, false, false) != MediaItemWord) {
        return false;
    }
    reference = twGeneral::GetParameter(text, "Reference", "=", false, " ");
    return true;
}

void MediaDrop::RemoveMarker() {
    if (m_window.LogView() != nullptr) {
        m_window.LogView()->ShowDropMarker(-1);
    }
}

bool MediaDrop::IsBreakRow(int16_t r) const {
    const auto& rows = m_window.DisplayRows;
    return r >= 1 && static_cast<std::size_t>(r) < rows.size() &&
           rows[static_cast<std::size_t>(r)].BreakIndex >= 1;
}

int32_t MediaDrop::DragOver(bool hasText, const std::string& text, int32_t y, int32_t state) {
    int32_t effect = EffectNone;
    if (twGeneral::IsArrayEmpty(m_window.DisplayRows)) {
        return effect;
    }
    std::string reference;
    if (!MediaReference(hasText, text, reference)) {
        return effect;
    }
    if (AdvertLog_FN::LeadingNumber(reference) > 0) {
        effect = EffectCopy;
    }
    int16_t r = 0;
    if (state != StateLeave) {
        r = m_window.GetDisplayRowAtY(y);
        // Off the rows (empty space below them) the marker stays where it was.
        if (r == 0 || r == DropTargetRow) {
            return effect;
        }
    }
    if (DropTargetRow > 0) {
        RemoveMarker();
        DropTargetRow = 0;
    }
    // A row of a break this split lacks takes no marker.
    if (state == StateLeave || !IsBreakRow(r)) {
        return effect;
    }
    DropTargetRow = r;
    if (m_window.LogView() != nullptr) {
        m_window.LogView()->ShowDropMarker(m_window.DisplayRows[static_cast<std::size_t>(r)].Top);
    }
    return effect;
}

int32_t MediaDrop::DragDrop(bool hasText, const std::string& text, int32_t y) {
    if (twGeneral::IsArrayEmpty(m_window.DisplayRows)) {
        return EffectNone;
    }
    const int16_t r = m_window.GetDisplayRowAtY(y);
    if (!IsBreakRow(r)) {
        return EffectNone;
    }
    if (DropTargetRow > 0) {
        RemoveMarker();
    }
    DropTargetRow = -1;

    std::string reference;
    if (!MediaReference(hasText, text, reference) || reference.empty() || MediaDatabase == nullptr) {
        return EffectNone;
    }
    // The library looks up only a plain file name, so a reference from another program's
    // drag cannot reach outside the media folder.
    const HDItemPtr media = MediaDatabase->GetItem(reference, 3, 0);
    if (media == nullptr) {
        return EffectNone;
    }
    MediaItemListPtr mediaItems;
    if (media->Length() > 0) {
        mediaItems = std::make_shared<MediaItemList>();
        mediaItems->Add(media, 1, 0, "", 0, true, true);
    } else {
        mediaItems = MediaDatabase->ExpandItem(media, false);
        if (mediaItems == nullptr) {
            return EffectNone;
        }
    }
    cSplit* split = m_window.Split();
    if (split == nullptr) {
        return EffectNone;
    }
    // The row's break index is the log's the view was drawn from: where a log has been taken in
    // since, it may name another break, and nothing is written into it.
    if (split->BreaksStamp() != m_window.DisplayRowsStamp) {
        m_window.UpdateLogDisplay(false);
        MessageService::Show(LogReplacedText, MessageService::Buttons::OK, MessageService::Icon::Information);
        return EffectNone;
    }
    const ItemListPtr breakItems =
        split->GetBreak(m_window.DisplayRows[static_cast<std::size_t>(r)].BreakIndex, 1, false);
    if (breakItems == nullptr || breakItems->Item(1) == nullptr) {
        return EffectNone;
    }
    const float breakTime = breakItems->Item(1)->BreakTime();
    for (int32_t k = 1; k <= mediaItems->Count(); ++k) {
        const HDItemPtr& entry = mediaItems->Item(k)->Item;
        auto item = std::make_shared<LogItem>();
        item->SetFilePosition(0);
        item->SetBreakTime(breakTime);
        item->SetDescription("");
        item->SetSubKind(2);
        item->SetItemKind(4);
        item->SetTitle(entry->Title());
        item->SetHDReference(entry->Reference());
        item->SetAudioLength(entry->AudioLength(1));
        item->SetLogLength(entry->AudioLength(1));
        item->SetHDItem(entry);
        item->SetEngineFieldA(50);
        item->SetEngineFieldB(50);
        breakItems->Insert(item, 1);
    }
    // A split that refuses to rewrite its log (its break playing, a copy running) has not
    // changed: nobody is told of a change, and the user learns why nothing was added.
    if (!split->SaveBreakIntoLog(breakTime, breakItems)) {
        m_window.UpdateLogDisplay(false);
        MessageService::Show(CannotChangeLogText, MessageService::Buttons::OK,
                             MessageService::Icon::Information);
        return EffectNone;
    }
    if (::Splits != nullptr) {
        ::Splits->NotifyMasterBreaksChanged(split->SplitNumber());
    }
    m_window.UpdateLogDisplay(false);
    return EffectCopy;
}

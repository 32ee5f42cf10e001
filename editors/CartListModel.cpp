// The rules of one cart-list column: adding, removing and moving carts in a group's working
// list on one split, with the rows the column shows.
#include "editors/CartListModel.h"

#include "foundation/FoundationGlobals.h"
#include "foundation/twGeneral.h"
#include "platform/DateTimeHelper.h"
#include "platform/GeneralHelper.h"
#include "playout/MediaLibrary.h"
#include "split/AdvertLog_FN.h"

#include <utility>

// Edits a caller-owned list of cart references and keeps a second list of display rows in step
// with it. Show takes the list and builds the rows; adding, removing and swapping then change both
// at the same index, which is how a row number finds its entry. A caller that changes the list by
// itself has to call Show again. The selection is a zero-based row or -1, and the button states
// use the same bounds as the commands.
CartListModel::ButtonStates CartListModel::StatesFor(int32_t selected, int32_t count) {
    ButtonStates states;
    states.Remove = selected >= 0;
    states.MoveDown = selected >= 0 && selected < count - 1;
    states.MoveUp = selected > 0;
    return states;
}

std::string CartListModel::RowText(const std::string& reference) {
    const HDItemPtr item = MediaDatabase != nullptr ? MediaDatabase->GetItem(reference) : nullptr;
    if (item == nullptr) {
        return reference;
    }
    return reference + "-" + twGeneral::TrimBlanks(item->Title()) + " (" +
           DateTimeHelper::SecondsToText(item->AudioLength(1), 202) + ")";
}

bool CartListModel::CanAdd(const std::string& boxText) {
    return AdvertLog_FN::LeadingNumber(boxText) > 0;
}

// The old rows and selection go before the null check, so a null list leaves an empty column on
// which Add, Remove and both moves return false.
void CartListModel::Show(std::vector<std::string>* list) {
    m_list = list;
    m_rows.clear();
    m_selected = -1;
    if (m_list == nullptr) {
        return;
    }
    for (const std::string& reference : *m_list) {
        m_rows.push_back(RowText(reference));
    }
}

void CartListModel::Select(int32_t row) {
    m_selected = row >= 0 && row < Count() ? row : -1;
}

bool CartListModel::Add(const std::string& boxText) {
    if (m_list == nullptr || !CanAdd(boxText)) {
        return false;
    }
    m_list->push_back(boxText);
    m_rows.push_back(RowText(boxText));
    return true;
}

bool CartListModel::Remove(std::string& boxText) {
    if (m_list == nullptr || m_selected < 0 || m_selected >= Count()) {
        return false;
    }
    const auto row = static_cast<std::size_t>(m_selected);
    // The number is read back from the row's text, so this must come before the row is erased.
    boxText = GeneralHelper::LongToText(static_cast<int64_t>(AdvertLog_FN::LeadingNumber(m_rows[row])));
    m_list->erase(m_list->begin() + static_cast<std::ptrdiff_t>(row));
    m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(row));
    // Count is already one lower here: removing row 2 of 3 selects row 1, and removing the only
    // row gives -1.
    Select(m_selected < Count() ? m_selected : Count() - 1);
    return true;
}

bool CartListModel::MoveUp() {
    if (m_list == nullptr || m_selected <= 0 || m_selected >= Count()) {
        return false;
    }
    Swap(m_selected - 1, m_selected);
    // The selection follows the moved cart, so a repeated command carries the same cart further.
    --m_selected;
    return true;
}

bool CartListModel::MoveDown() {
    if (m_list == nullptr || m_selected < 0 || m_selected >= Count() - 1) {
        return false;
    }
    Swap(m_selected, m_selected + 1);
    ++m_selected;
    return true;
}

// Does no range check; both moves test their bounds before calling.
void CartListModel::Swap(int32_t row, int32_t other) {
    const auto a = static_cast<std::size_t>(row);
    const auto b = static_cast<std::size_t>(other);
    std::swap((*m_list)[a], (*m_list)[b]);
    std::swap(m_rows[a], m_rows[b]);
}

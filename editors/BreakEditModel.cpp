// The break editor's rules without its widgets.
#include "editors/BreakEditModel.h"

#include "foundation/twGeneral.h"
#include "platform/DateTimeHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/TextCodec.h"
#include "split/AdvertLog_FN.h"

#include <QDate>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* StretchReference = "TSTRETCH";

// Whole twips from a half, halves to the even neighbour, as every computed place is rounded.
int32_t RoundTwips(double value) {
    return static_cast<int32_t>(std::nearbyint(value));
}

} // namespace

// ---- Geometry ----

BreakEditModel::Layout BreakEditModel::LayoutFor(int16_t NumberSplits, int32_t BorderWidth,
                                                 int32_t DescriptionWidth) {
    const int16_t count = static_cast<int16_t>(std::clamp<int32_t>(NumberSplits, 1, MostSplits));
    const int32_t wider = std::max(0, DescriptionWidth - ListColumnWidths[1]);
    Layout layout;
    ColumnPlaces first;
    first.NameLeft = 60;
    first.CartBoxLeft = 60;
    first.CartBoxWidth = 2055 + wider;
    first.BrowseLeft = 2160 + wider;
    first.AddLeft = 2580 + wider;
    first.ListLeft = 60;
    first.ListWidth = 2475 + wider;
    first.ButtonsLeft = 2580 + wider;
    layout.Columns.push_back(first);
    for (int16_t i = 2; i <= count; ++i) {
        const ColumnPlaces& before = layout.Columns.back();
        ColumnPlaces column = first;
        column.CartBoxLeft = before.AddLeft + ButtonSize + 120;
        column.NameLeft = column.CartBoxLeft + 60;
        column.BrowseLeft = column.CartBoxLeft + column.CartBoxWidth + 60;
        column.AddLeft = column.BrowseLeft + ButtonSize + 60;
        column.ListLeft = column.CartBoxLeft;
        column.ButtonsLeft = column.AddLeft;
        layout.Columns.push_back(column);
    }
    layout.DescriptionWidth = ListColumnWidths[1] + wider;
    if (count == 1) {
        // The one column takes the room of two.
        ColumnPlaces& only = layout.Columns.front();
        only.AddLeft = 2 * only.AddLeft;
        only.BrowseLeft = only.AddLeft - ButtonSize - 60;
        only.ButtonsLeft = only.AddLeft;
        only.CartBoxWidth = only.BrowseLeft - 60 - only.CartBoxLeft;
        only.ListWidth = only.BrowseLeft + ButtonSize - only.ListLeft;
        layout.DescriptionWidth = only.ListWidth - 90 - 225 - ListColumnWidths[0] - ListColumnWidths[3];
    }
    const ColumnPlaces& last = layout.Columns.back();
    layout.SplitsWidth = last.AddLeft + ButtonSize;
    const int32_t columnWidth = layout.Columns.front().AddLeft + ButtonSize;
    if (count <= 4) {
        layout.ViewportWidth = (columnWidth + 120) * count;
    } else {
        // Three and a half columns show; the bar scrolls the rest into view.
        const ColumnPlaces& fourth = layout.Columns[3];
        const int32_t inner = fourth.ListLeft + RoundTwips(fourth.ListWidth / 2.0);
        layout.ViewportBorder = true;
        layout.ViewportWidth = inner + BorderWidth;
        layout.ScrollBarVisible = true;
        layout.ScrollMaximum = layout.SplitsWidth - inner;
        layout.ScrollLargeChange = columnWidth;
        layout.ScrollSmallChange = RoundTwips(columnWidth / 10.0);
        layout.ScrollBarWidth = inner;
    }
    layout.InfoTabWidth = ViewportLeft + layout.ViewportWidth + 120;
    layout.BreaksTabWidth = layout.InfoTabWidth;
    layout.DialogInnerWidth = TabsLeft + layout.BreaksTabWidth + 120;
    layout.CancelLeft = layout.DialogInnerWidth - 240 - CommandWidth;
    layout.OkLeft = layout.CancelLeft - 120 - CommandWidth;
    return layout;
}

// ---- Loading ----

BreakEditModel::BreakEditModel(IBreakEditSplits& splits) : m_splits(splits) {}

void BreakEditModel::LoadBreak(const SDate& date) {
    m_editBreakDate = date;
    m_checked = false;
    m_lengthText = LengthPrompt;
    m_columns.clear();
    const int16_t count = std::clamp<int16_t>(m_splits.NumberSplits(), 0, MostSplits);
    for (int16_t i = 1; i <= count; ++i) {
        Column column;
        column.Name = m_splits.SplitName(i);
        column.Items = std::make_shared<ItemList>();
        column.Stamp = m_splits.BreaksStamp(i);
        // Each split looks in the log it has loaded; one that has moved to another day would
        // show and save that day's break under this day's caption.
        const int32_t loadedDay = m_splits.LoadedLogDay(i);
        if (loadedDay != date.Day) {
            column.ReadOnly = true;
            column.Note = loadedDay > 0 ? "Holds the log of " + DateTimeHelper::FormatDayMonthYear(loadedDay)
                                        : "No log loaded";
            m_columns.push_back(std::move(column));
            continue;
        }
        float time = date.Seconds;
        const int16_t index = m_splits.GetFirstBreakIndexByTime(i, time);
        const ItemListPtr found =
            index > 0 && time == date.Seconds ? m_splits.GetBreakCopy(i, index) : nullptr;
        if (found != nullptr) {
            column.HasBreak = true;
            column.References = m_splits.GetBreakReferences(i, index);
            if (m_lengthText.find('_') != std::string::npos) {
                m_lengthText = LengthBoxText(found->TotalLength(false));
            }
            for (int32_t k = 1; k <= found->Count(); ++k) {
                const LogItemPtr item = found->Item(k);
                if (item == nullptr) {
                    continue;
                }
                if (item->HDReference() == StretchReference) {
                    m_checked = true;
                    m_lengthText = LengthBoxText(item->TargetLength());
                    continue;
                }
                column.Items->Add(item);
            }
        }
        m_columns.push_back(std::move(column));
    }
}

std::string BreakEditModel::Caption() const {
    return "Edit Log : " + DateTimeHelper::FormatSD(m_editBreakDate, 2);
}

std::string BreakEditModel::BreakDateText() const {
    int32_t year = 0, month = 0, day = 0;
    DateTimeHelper::YMDFromDay(m_editBreakDate.Day, year, month, day);
    return TextCodec::FromQString(QLocale().toString(QDate(year, month, day), QLocale::LongFormat));
}

std::string BreakEditModel::BreakTimeText() const {
    return DateTimeHelper::SecondsToText(m_editBreakDate.Seconds, 2);
}

const BreakEditModel::Column& BreakEditModel::ColumnOf(int16_t Split) const {
    return m_columns.at(static_cast<std::size_t>(Split - 1));
}

std::array<std::string, 4> BreakEditModel::RowTexts(const LogItem& item) {
    return {item.HDReference(), item.Title(), GeneralHelper::SingleToText(item.AudioLength()),
            twGeneral::TrimBlanks(DateTimeHelper::SecondsToText(item.AudioLength(), 202))};
}

// ---- Time stretch ----

bool BreakEditModel::CheckEnabled() const {
    return m_splits.TimeStretchLogItems();
}

std::string BreakEditModel::LengthBoxText(double seconds) {
    return DateTimeHelper::SecondsToText(std::clamp(seconds, 0.0, 99.0 * 60 + 59), 3);
}

// ---- Editing ----

BreakEditModel::Column* BreakEditModel::Editable(int16_t Split) {
    if (Split < 1 || Split > NumberSplits()) {
        return nullptr;
    }
    Column& column = m_columns[static_cast<std::size_t>(Split - 1)];
    return column.ReadOnly ? nullptr : &column;
}

bool BreakEditModel::CartTextAcceptable(const std::string& text) {
    return text.size() <= static_cast<std::size_t>(CartDigits) &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

LogItemPtr BreakEditModel::NewItem(const std::string& reference) const {
    auto item = std::make_shared<LogItem>();
    item->SetFilePosition(0);
    item->SetLogDate(m_editBreakDate.Day);
    item->SetBreakTime(m_editBreakDate.Seconds);
    item->SetDescription("");
    item->SetSubKind(2);
    item->SetItemKind(4);
    item->SetHDReference(reference);
    item->SetEngineFieldA(50);
    item->SetEngineFieldB(50);
    return item;
}

bool BreakEditModel::AddCart(int16_t Split, const std::string& CartText) {
    Column* column = Editable(Split);
    // The reference goes into the log line as typed and to the media library as a file
    // name: only digits may reach either, whatever was pasted past the box's filter.
    if (column == nullptr || CartText.empty() || !CartTextAcceptable(CartText) ||
        !(AdvertLog_FN::LeadingNumber(CartText) > 0)) {
        return false;
    }
    const LogItemPtr item = NewItem(CartText);
    if (const HDItemPtr media = m_splits.LookUpCart(CartText)) {
        item->SetHDItem(media);
        item->SetAudioLength(media->AudioLength(1));
        item->SetTitle(media->Title());
    }
    item->SetLogLength(item->AudioLength());
    return column->Items->Add(item) > 0;
}

void BreakEditModel::Select(int16_t Split, int32_t Row) {
    if (Split < 1 || Split > NumberSplits()) {
        return;
    }
    Column& column = m_columns[static_cast<std::size_t>(Split - 1)];
    column.Selected = Row >= 1 && Row <= column.Items->Count() ? Row : 0;
}

bool BreakEditModel::RemoveSelected(int16_t Split, std::string& CartText) {
    Column* column = Editable(Split);
    if (column == nullptr || column->Selected < 1) {
        return false;
    }
    const int32_t k = column->Selected;
    const LogItemPtr item = column->Items->Item(k);
    const double number = item != nullptr ? AdvertLog_FN::LeadingNumber(item->HDReference()) : 0;
    // A reference that is no cart number (a marker) gives the box nothing to add again.
    CartText = number >= 1 ? GeneralHelper::LongToText(static_cast<int64_t>(number)) : std::string();
    column->Items->Remove(k);
    const int32_t n = column->Items->Count();
    column->Selected = n == 0 ? 0 : std::min(k, n);
    return true;
}

bool BreakEditModel::MoveDown(int16_t Split) {
    Column* column = Editable(Split);
    if (column == nullptr || column->Selected < 1 || column->Selected >= column->Items->Count()) {
        return false;
    }
    const int32_t k = column->Selected;
    const LogItemPtr item = column->Items->Item(k);
    column->Items->Remove(k);
    column->Items->Insert(item, k + 1);
    column->Selected = k + 1;
    return true;
}

bool BreakEditModel::MoveUp(int16_t Split) {
    Column* column = Editable(Split);
    if (column == nullptr || column->Selected <= 1) {
        return false;
    }
    const int32_t k = column->Selected;
    const LogItemPtr item = column->Items->Item(k);
    column->Items->Remove(k);
    column->Items->Insert(item, k - 1);
    column->Selected = k - 1;
    return true;
}

BreakEditModel::ButtonStates BreakEditModel::ButtonRule(int32_t k, int32_t n) {
    ButtonStates states;
    if (k < 1 || k > n) {
        return states;
    }
    states.Remove = true;
    states.Down = k < n;
    states.Up = k > 1;
    return states;
}

BreakEditModel::ButtonStates BreakEditModel::ButtonsOf(int16_t Split) const {
    const Column& column = ColumnOf(Split);
    return column.ReadOnly ? ButtonStates{} : ButtonRule(column.Selected, column.Items->Count());
}

// ---- OK ----

BreakEditModel::SaveOutcome BreakEditModel::Save() {
    SaveOutcome outcome;
    float target = 0;
    if (m_checked) {
        target = static_cast<float>(GeneralHelper::ParseTimeText(m_lengthText, 3));
        if (!(target > 0) || m_lengthText.find('_') != std::string::npos) {
            outcome.Refused = true;
            outcome.Message = InvalidLengthWarning;
            return outcome;
        }
    }
    std::vector<int16_t> savedSplits;
    // A break written from what the editor loaded over a log delivered since would put the old
    // break back beside the one the scheduler moved, bring back one it removed, or air the old
    // items: nothing is written into a log the editor did not load.
    for (int16_t i = 1; i <= NumberSplits(); ++i) {
        if (LogReplacedUnder(i)) {
            RefuseOverNewerLog(outcome, savedSplits);
            return outcome;
        }
    }
    for (int16_t i = 1; i <= NumberSplits(); ++i) {
        Column& column = m_columns[static_cast<std::size_t>(i - 1)];
        if (column.ReadOnly) {
            continue;
        }
        // A box a save before showed (a log that could not be renamed) let a delivery in.
        if (LogReplacedUnder(i)) {
            RefuseOverNewerLog(outcome, savedSplits);
            break;
        }
        // The edits stay in the column's own list: when a save fails the dialog stays open
        // with them, and no list holds the time-stretch item.
        auto saved = std::make_shared<ItemList>();
        for (int32_t k = 1; k <= column.Items->Count(); ++k) {
            saved->Add(column.Items->Item(k));
        }
        // A split without items gets no break made of the stretch alone, which the
        // automation would cue and play as an empty break.
        if (m_checked && saved->Count() > 0) {
            const LogItemPtr stretch = NewItem(StretchReference);
            stretch->SetTargetLength(target);
            stretch->SetLogLength(stretch->AudioLength());
            saved->Add(stretch);
        }
        // Nothing there before and nothing now: the log stays as it is.
        if (saved->Count() == 0 && !column.HasBreak) {
            continue;
        }
        // The save refuses a split without breaks, so a new break goes into the collection
        // first; it comes out again when the file could not be written.
        bool added = false;
        if (saved->Count() > 0 && m_splits.GetBreakIndexByTime(i, saved->Item(1)->BreakTime()) == 0) {
            m_splits.AddBreak(i, saved);
            added = true;
        }
        if (m_splits.SaveBreakIntoLog(i, m_editBreakDate.Seconds, saved)) {
            outcome.Saved = true;
            savedSplits.push_back(i);
            column.HasBreak = saved->Count() > 0;
        } else {
            if (added) {
                m_splits.RemoveBreak(i, saved);
            }
            outcome.Failed.push_back(i);
        }
        // The split read its log again after the editor's own change of it: that is the log the
        // column now knows.
        column.Stamp = m_splits.BreaksStamp(i);
    }
    if (outcome.Saved) {
        m_splits.NotifyMasterBreaksChanged();
    }
    if (outcome.LogReplaced) {
        return outcome;
    }
    if (!outcome.Failed.empty()) {
        std::string names;
        std::string causes;
        for (int16_t i : outcome.Failed) {
            names += (names.empty() ? "" : ", ") + ColumnOf(i).Name;
            causes += "\n" + ColumnOf(i).Name + ": " + m_splits.SaveProblem(i) + ".";
        }
        // Cancel cannot take a saved break out of a log again, so the user must know which.
        std::string saved;
        for (int16_t i : savedSplits) {
            saved += (saved.empty() ? "" : ", ") + ColumnOf(i).Name;
        }
        outcome.Message = "The break could not be saved into the log of " + names + "." + causes + "\n\n" +
                          (saved.empty() ? std::string("It was saved into no log.")
                                         : "It was saved into the log of " + saved +
                                               ", and Cancel does not take it out again.") +
                          "\nThe edits are kept so that you can try again or cancel them.";
    }
    outcome.Close = outcome.Failed.empty();
    return outcome;
}

bool BreakEditModel::LogReplacedUnder(int16_t Split) const {
    const Column& column = ColumnOf(Split);
    if (column.ReadOnly) {
        return false;
    }
    const uint64_t now = m_splits.BreaksStamp(Split);
    return now != 0 && now != column.Stamp;
}

SDate BreakEditModel::BreakNow() const {
    bool held = false;
    for (int16_t i = 1; i <= NumberSplits(); ++i) {
        const Column& column = ColumnOf(i);
        if (column.ReadOnly || !column.HasBreak) {
            continue;
        }
        held = true;
        const int16_t index = m_splits.LoadedLogDay(i) == m_editBreakDate.Day
                                  ? m_splits.FindBreakLike(i, m_editBreakDate.Seconds, column.References)
                                  : static_cast<int16_t>(0);
        if (index > 0) {
            return SDate{m_editBreakDate.Day, m_splits.GetBreakTime(i, index)};
        }
    }
    // A break no split held (one the editor was to add) stands at its time, as the new logs
    // hold it.
    return held ? SDate{0, -1.0f} : m_editBreakDate;
}

void BreakEditModel::RefuseOverNewerLog(SaveOutcome& outcome, const std::vector<int16_t>& Saved) const {
    outcome.LogReplaced = true;
    outcome.ReloadAt = BreakNow();
    std::string saved;
    for (int16_t i : Saved) {
        saved += (saved.empty() ? "" : ", ") + ColumnOf(i).Name;
    }
    outcome.Message =
        std::string(LogReplacedWarning) +
        (saved.empty() ? "" : "\nThey were saved into the log of " + saved + " before it came.") +
        (outcome.ReloadAt.Day > 0 ? "\nThe break is shown now as delivered: make your edits again."
                                  : "\nThe break is no longer in the log, so the editor closes.");
    outcome.Close = outcome.ReloadAt.Day == 0;
}

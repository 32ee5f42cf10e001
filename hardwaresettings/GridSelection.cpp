// The line grid's selection and the appliers of its in-cell editors.
#include "hardwaresettings/GridSelection.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace {

// Only the space character counts as a blank, so a tab at either end stays, as do spaces between
// words. A text of blanks alone comes back empty.
std::string TrimBlanks(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Grid rows and card lines share their numbering from 1, so the row serves directly as the line
// index. Row 0 and rows past LinesPerCard give null, which the appliers skip without stopping
// their walk.
HardwareLine* LineOf(HardwareCard& card, int32_t row) {
    if (row < 1 || row > Hardware3_FN::LinesPerCard) {
        return nullptr;
    }
    return &card.Lines(static_cast<std::size_t>(row));
}

} // namespace

std::vector<int32_t> GridSelection::Rows() const {
    std::vector<int32_t> rows;
    const int32_t step = RowSel < Row ? -1 : 1;
    // The end test comes after the push, so RowSel itself is included and a single-row block
    // yields one entry. With Row 5 and RowSel 3 the result is 5, 4, 3.
    for (int32_t r = Row;; r += step) {
        rows.push_back(r);
        if (r == RowSel) {
            break;
        }
    }
    return rows;
}

void GridSelection::ApplyList(HardwareCard& card, int32_t marker, const ActionListEntry* chosen) {
    CollapseToColumn();
    if (chosen == nullptr) {
        return;
    }
    if (marker == ListActions) {
        // The lines are gathered in walk order and handed over in one call, because the numbering
        // runs across the whole block.
        std::vector<HardwareLine*> lines;
        for (const int32_t row : Rows()) {
            if (HardwareLine* line = LineOf(card, row)) {
                lines.push_back(line);
            }
        }
        ActionCatalogue::ChooseAction(lines, chosen->Value);
        return;
    }
    if (marker < 1 || marker > 4) {
        return;
    }
    const auto p = static_cast<std::size_t>(marker);
    for (const int32_t row : Rows()) {
        HardwareLine* line = LineOf(card, row);
        if (line == nullptr) {
            continue;
        }
        if (line->Action == ActionCatalogue::Command) {
            line->StringData(p) = chosen->Text;
        } else {
            line->ActionData(p) = chosen->Value;
        }
        // An emptied description is what lets GridTexts::GetGridinfo put in the default for the
        // new value at the next drawing.
        line->Description.clear();
    }
}

void GridSelection::ApplyParameterBox(HardwareCard& card, int32_t marker, const std::string& text) const {
    // The parameter comes from the column here, not from the marker as in ApplyList: Info 1 is
    // column 5 and gives 1, Info 4 is column 8 and gives 4.
    const int32_t p = Col - 4;
    if (p < 1 || p > 4) {
        return;
    }
    for (const int32_t row : Rows()) {
        HardwareLine* line = LineOf(card, row);
        if (line == nullptr) {
            continue;
        }
        if (marker == NumberParameter) {
            line->ActionData(static_cast<std::size_t>(p)) = LeadingNumber(text);
        } else {
            line->StringData(static_cast<std::size_t>(p)) = TrimBlanks(text);
        }
        line->Description.clear();
    }
}

void GridSelection::ApplyDescriptionBox(HardwareCard& card, const std::string& text) const {
    for (const int32_t row : Rows()) {
        if (HardwareLine* line = LineOf(card, row)) {
            line->Description = text;
        }
    }
}

int32_t GridSelection::LeadingNumber(const std::string& text) {
    std::size_t at = text.find_first_not_of(' ');
    if (at == std::string::npos) {
        return 0;
    }
    std::string number;
    if (text[at] == '-' || text[at] == '+') {
        // A plus sign is dropped because from_chars does not accept one.
        if (text[at] == '-') {
            number += '-';
        }
        ++at;
    }
    bool digits = false;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) != 0; ++at) {
        number += text[at];
        digits = true;
    }
    if (at < text.size() && text[at] == '.') {
        number += text[at++];
        for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) != 0; ++at) {
            number += text[at];
            digits = true;
        }
    }
    // A sign or a point without any digit, such as "-" or ".", counts as no number.
    if (!digits) {
        return 0;
    }
    // A number too large for the parameter is held at the range's end rather than wrapped.
    // from_chars reads the point whatever the locale says.
    double parsed = 0.0;
    const char* end = number.data() + number.size();
    if (number.back() == '.') {
        --end;
    }
    std::from_chars(number.data(), end, parsed);
    // In the default rounding mode a half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    const double value = std::nearbyint(parsed);
    // The limits are tested while the value is still a double, since converting one outside the
    // int32_t range is undefined.
    if (value >= 2147483647.0) {
        return INT32_MAX;
    }
    if (value <= -2147483648.0) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(value);
}

// One cart-list column of the split-group editor: the selected group's carts on one split,
// the rows shown for them, the selected row and which buttons apply. It edits the editor's
// working list in place; the live lists change only when the editor is confirmed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CartListModel {
public:
    struct ButtonStates {
        bool Remove = false;
        bool MoveUp = false;
        bool MoveDown = false;
        bool operator==(const ButtonStates&) const = default;
    };

    // The buttons that apply with row `selected` chosen (-1: none) among `count` rows.
    static ButtonStates StatesFor(int32_t selected, int32_t count);
    // The cart number alone when the media library does not know it, else the number, "-",
    // the trimmed title and the audio length in parentheses.
    static std::string RowText(const std::string& reference);
    // A cart number can be added when its numeric value is above 0 ("0" and "00" cannot).
    static bool CanAdd(const std::string& boxText);

    // Shows the list (which stays owned by the caller and must outlive the showing); no row
    // selected. Null shows nothing.
    void Show(std::vector<std::string>* list);

    const std::vector<std::string>& Rows() const { return m_rows; }
    int32_t Count() const { return static_cast<int32_t>(m_rows.size()); }
    int32_t Selected() const { return m_selected; }
    // A row outside the list selects none.
    void Select(int32_t row);
    ButtonStates States() const { return StatesFor(m_selected, Count()); }

    // Appends the cart exactly as typed (leading zeros kept); the selection stays. False,
    // changing nothing, when it cannot be added.
    bool Add(const std::string& boxText);
    // Removes the selected row and gives, for the cart box, its cart number without leading
    // zeros or title, ready to be added again; the selection moves to the row that took its
    // place, else to the new last row, else to none. False when no row is selected.
    bool Remove(std::string& boxText);
    bool MoveUp();
    bool MoveDown();

private:
    void Swap(int32_t row, int32_t other);

    std::vector<std::string>* m_list = nullptr;
    std::vector<std::string> m_rows;
    int32_t m_selected = -1;
};

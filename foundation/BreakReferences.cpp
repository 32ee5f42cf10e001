// The scheduler references of a break's items.
#include "foundation/BreakReferences.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <unordered_map>

namespace BreakReferences {

namespace {

// Turns the reference texts of a break's items into sets of 64-bit hashes, and compares, joins,
// writes and reads those sets. Of and FromText build them through SortOnce, and AllAmong, Share
// and Joined rely on that ascending order without repeats to walk two sets side by side. The hash
// 0 stands for no reference, so HashOf never gives it for a real text, and Of and FromText keep it
// out.
constexpr uint64_t kOffsetBasis = 14695981039346656037ull;
constexpr uint64_t kPrime = 1099511628211ull;
constexpr int kHexDigits = 16;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

void SortOnce(Set& set) {
    std::sort(set.begin(), set.end());
    set.erase(std::unique(set.begin(), set.end()), set.end());
}

} // namespace

uint64_t HashOf(std::string_view reference) {
    while (!reference.empty() && IsBlank(reference.front())) {
        reference.remove_prefix(1);
    }
    while (!reference.empty() && IsBlank(reference.back())) {
        reference.remove_suffix(1);
    }
    if (reference.empty()) {
        return 0;
    }
    // FNV-1a: the texts are short, and a collision only ever makes two adverts one.
    uint64_t hash = kOffsetBasis;
    for (const char c : reference) {
        hash ^= static_cast<unsigned char>(c);
        hash *= kPrime;
    }
    // A text that happens to hash to 0 gets 1 instead, so that 0 keeps its one meaning.
    return hash == 0 ? 1 : hash;
}

Set Of(const ItemList& items) {
    Set set;
    set.reserve(items.Items().size());
    for (const LogItemPtr& item : items.Items()) {
        if (item == nullptr) {
            continue;
        }
        if (const uint64_t hash = HashOf(item->SchedulerReference()); hash != 0) {
            set.push_back(hash);
        }
    }
    SortOnce(set);
    return set;
}

// Counts first and erases in a second pass, since a shared reference must go from every set that
// holds it. A set holds a hash once, so the count is the number of sets naming it: {3,5} and {5,9}
// become {3} and {9}.
void UniqueToEach(std::vector<Set*>& sets) {
    std::unordered_map<uint64_t, int32_t> breaksNaming;
    for (const Set* set : sets) {
        for (const uint64_t hash : *set) {
            ++breaksNaming[hash];
        }
    }
    for (Set* set : sets) {
        set->erase(std::remove_if(set->begin(), set->end(),
                                  [&breaksNaming](uint64_t hash) { return breaksNaming[hash] > 1; }),
                   set->end());
    }
}

bool AllAmong(const Set& part, const Set& whole) {
    // std::includes is true for an empty part, hence the separate test.
    return !part.empty() && std::includes(whole.begin(), whole.end(), part.begin(), part.end());
}

bool Share(const Set& a, const Set& b) {
    auto i = a.begin();
    auto j = b.begin();
    while (i != a.end() && j != b.end()) {
        if (*i == *j) {
            return true;
        }
        // Both sets ascend, so the smaller value cannot turn up later in the other set and its
        // side moves on.
        if (*i < *j) {
            ++i;
        } else {
            ++j;
        }
    }
    return false;
}

Set Joined(const Set& a, const Set& b) {
    Set joined;
    joined.reserve(a.size() + b.size());
    std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(joined));
    return joined;
}

std::string Text(const Set& references) {
    std::string text;
    text.reserve(references.size() * (kHexDigits + 1));
    for (const uint64_t hash : references) {
        if (!text.empty()) {
            text += ',';
        }
        char digits[kHexDigits];
        const std::to_chars_result written = std::to_chars(digits, digits + kHexDigits, hash, 16);
        // std::to_chars writes no leading zeros: 255 comes out as "ff" and gets 14 zeros in front.
        text.append(static_cast<std::size_t>(kHexDigits - (written.ptr - digits)), '0');
        text.append(digits, written.ptr);
    }
    return text;
}

bool FromText(std::string_view text, Set& references) {
    Set read;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view field = text.substr(0, comma);
        uint64_t hash = 0;
        const std::from_chars_result parsed =
            std::from_chars(field.data(), field.data() + field.size(), hash, 16);
        // std::from_chars stops without an error at a character after the number, so the end
        // pointer is checked too.
        if (field.size() != kHexDigits || parsed.ec != std::errc() ||
            parsed.ptr != field.data() + field.size() || hash == 0) {
            return false;
        }
        read.push_back(hash);
        if (comma == std::string_view::npos) {
            break;
        }
        text.remove_prefix(comma + 1);
        // A comma with nothing after it would otherwise end the loop as a success.
        if (text.empty()) {
            return false;
        }
    }
    SortOnce(read);
    references = std::move(read);
    return true;
}

Roster MakeRoster(Roster breaks) {
    breaks.erase(
        std::remove_if(breaks.begin(), breaks.end(), [](const auto& entry) { return entry.first < 0.0f; }),
        breaks.end());
    std::stable_sort(breaks.begin(), breaks.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    Roster merged;
    merged.reserve(breaks.size());
    for (auto& entry : breaks) {
        // After the sort equal times are neighbours: breaks at 30, 10 and 30 end as 10 and one
        // joined 30.
        if (!merged.empty() && merged.back().first == entry.first) {
            merged.back().second = Joined(merged.back().second, entry.second);
        } else {
            merged.push_back(std::move(entry));
        }
    }
    return merged;
}

} // namespace BreakReferences

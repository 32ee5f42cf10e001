// What a break is, apart from its time: the scheduler references of its items. The scheduler
// gives every advert it books a reference of its own and keeps it when it moves the booking, so a
// break it moves to another time (or delivers again at its time with other carts) is still known
// by them. A break without references is known by its time alone.
//
// Only a reference that names one break of the log tells that break: a scheduler that gives the
// same text to the adverts of many breaks (a campaign's code, or a fixed text) names none of
// them, so a break is known by the references that no other break of its log holds
// (UniqueToEach); one without such references is known by its time alone.
//
// The references are kept as 64-bit hashes of their trimmed texts, sorted and each once: a day of
// twelve splits names about two hundred thousand of them, and a question must not hold the
// playout thread while their texts are compared.
#pragma once

#include "playout/ItemList.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace BreakReferences {

using Set = std::vector<uint64_t>;

// The hash of one reference text, blanks at its ends left out; 0 for a text of blanks only (no
// reference), which no reference hashes to.
uint64_t HashOf(std::string_view reference);
// The references of the break's items (its stretch item and markers included: the scheduler
// references what it books), sorted, each once.
Set Of(const ItemList& items);
// Leaves each set (the breaks of one log) only the references no other set of the log holds.
void UniqueToEach(std::vector<Set*>& sets);
// Every reference of part is one of whole's; False when part has none.
bool AllAmong(const Set& part, const Set& whole);
// The two share a reference.
bool Share(const Set& a, const Set& b);
// The union of the two, sorted, each once.
Set Joined(const Set& a, const Set& b);
// A log's breaks as the account of the day's breaks goes by them: each time once, in order, with what
// the break there is (two breaks of one log at one time are one part, their references joined).
using Roster = std::vector<std::pair<float, Set>>;
// The roster of these breaks (each its time and references, in any order; a time below 0 is none).
Roster MakeRoster(Roster breaks);
// As the note of aired breaks writes them: each hash in 16 hexadecimal digits, "," between.
std::string Text(const Set& references);
// Reads Text back; False (and nothing taken) for anything else.
bool FromText(std::string_view text, Set& references);

} // namespace BreakReferences

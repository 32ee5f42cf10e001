// The one account of the day's breaks: what became of each split's part of each break, known by
// what it is (its split, its time and the scheduler references of its items, BreakReferences) and
// not by its time alone, and the one rule that says which break the station comes to next. Every
// path that changes what comes next asks it (the clock, a play, a cue, a re-cue, a dump, a
// delivery, a save, a settings apply, a start) and tells it what happened; none keeps a rule of
// its own.
//
// The splits' logs differ, and each split takes a delivery in at its own moment: what one split
// aired, or had left out or named, says nothing of another split's part at that time. Each
// split's part of each break ends in exactly one named outcome:
//   aired          the split began it (and, where a command stopped it, it was cut short by that
//                  command); an item that aired on a split is known there by its reference, so a
//                  part all of whose items aired on that split earlier that day (the scheduler
//                  moved them, or merged them into another break) has aired too;
//   left out       a command of someone's stopped it on air, dumped it, or moved the station past
//                  it and its time came with the station still past it;
//   passed over    a command moved the station past it before its time (left out once its time comes);
//   named          dropped late by the automation, delivered after its time, missed while the program
//                  was down, or of a time the clocks skipped; the application log names it.
// A part some of whose items aired on its split is open for the others: the clock's play of it
// leaves out the items that aired. A part the scheduler moves keeps its outcome at its new time: one
// that aired, or was left out, does not air again unless a command plays it by name (the split's
// application log says the scheduler moved it). What is known on disk (the note of aired breaks,
// cAiredBreaks) a later start reads back; what commands passed over before its time is this run's
// until that time comes.
//
// The rule: the station comes to the earliest break in force, on the day its splits stand on or the
// clock's day, that holds a part still open on some split; the clock's play of it airs the open
// parts only. A part a command passed over is no longer open, so a master's or the operator's cue
// stands until a command cues back; a command's cue of a break brings back its parts that were left
// out, passed over or named, and a re-cue of the break on hand before its time brings back a part
// that a play began early (a master's cue of a break it fired early does not). A break a delivery adds ahead
// of the cue is open and airs at its time on a station that plays by its own clock, and is passed over by the
// cue's sender where the station waits for its master.
#pragma once

#include "foundation/BreakReferences.h"
#include "foundation/cAiredBreaks.h"
#include "platform/SDate.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

class cSplits;

class cBreakAccount {
public:
    using By = cAiredBreaks::By;
    enum class Outcome : uint8_t { Open, Aired, LeftOut, PassedOver, Named };

    explicit cBreakAccount(cSplits& splits);
    cBreakAccount(const cBreakAccount&) = delete;
    cBreakAccount& operator=(const cBreakAccount&) = delete;

    // While one lives, the break commands the coordinator carries out are by's: whoever takes a
    // command from the operator, a master, a remote or an input line holds one around the call.
    // One made while another lives counts as part of the outer command.
    class Command {
    public:
        Command(cSplits* splits, By by);
        ~Command();
        Command(const Command&) = delete;
        Command& operator=(const Command&) = delete;

    private:
        cSplits* m_splits;
    };

    // Whether a command is being carried out now, and whose.
    bool InCommand() const { return m_depth > 0; }
    By CommandBy() const { return m_depth > 0 ? m_by : By::None; }

    // ---- Questions of one split's part ----
    // The split holds a part of the break at that date-time (in its log of that day).
    bool Holds(int16_t split, const SDate& at);
    // What became of the split's part of the break at that date-time (Open where it holds none).
    Outcome PartOutcome(int16_t split, const SDate& at);
    bool PartAired(int16_t split, const SDate& at) { return PartOutcome(split, at) == Outcome::Aired; }
    // Whether the clock's play of the break at `at` airs the split's part: it holds one, and it is
    // open. airedKeys gets the references of its items that aired on the split already, which the
    // play leaves out.
    bool PlaysOnTheClock(int16_t split, const SDate& at, BreakReferences::Set& airedKeys);

    // ---- Questions of the break, over every split holding a part of it ----
    // Open where some split's part is open; Aired where every part aired; else what became of the
    // first part that did not air.
    Outcome OutcomeOf(const SDate& at);
    // Every split's part of it aired (and some split holds one): only a command that plays it by
    // name airs it again.
    bool Aired(const SDate& at) { return OutcomeOf(at) == Outcome::Aired; }
    // No split's part of it is open: the clock passes it.
    bool Settled(const SDate& at) { return OutcomeOf(at) != Outcome::Open; }
    // The break the station comes to next (the rule above); day 0 when the days looked at have
    // no open part left. Moving on from a break still open (a cue of the next break, asked for
    // while it stands), the earliest open break after it.
    SDate NextBreak(const SDate& movingOnFrom = SDate{0, -1.0f});
    // Every split's part of it has an outcome the note of aired breaks keeps (aired, left out or
    // named): a later start knows what became of it.
    bool Noted(const SDate& at);
    // The date-time the note of aired breaks knows the split's part of the break in force at
    // `at` by: its time before the scheduler moved it, else at itself.
    SDate KnownAs(int16_t split, const SDate& at);

    // ---- What happened ----
    // The command under way dumps the break it found current: each split's part of it left out by
    // its sender now, on air or not, so that the break the station moves on to is another.
    void Dumped(const SDate& at);
    // The command under way re-cues the break on hand: a cue of it (Cued).
    void ReCued(const SDate& at);
    // The station moved on from the break while parts of it were still open (a cue of the next
    // break: a play of it that nothing could air ends so): they are not come back to.
    void MovedOn(const SDate& at);
    // The program starts: a break of before `before` that nothing noted is one it missed while it
    // was down (the start-up names them); one that fell due while it started is late like any other.
    void Started(const SDate& before);
    // The coordinator moved the station from one break to another (any cue). A command's cue of a
    // break brings back its parts left out, passed over or named, and a re-cue before its time a
    // part a play began early; a cue forward that no command gave (a cue of the next break) moves on from
    // the open parts it passes. The first cue of a run that did not start through Started tells
    // where the run began.
    void Cued(const SDate& from, const SDate& to);
    // The automation dropped the break late, or the clocks skipped its time: its open parts are
    // named, so that a later start does not name them again.
    void Named(const std::vector<SDate>& breaks);
    void Named(const SDate& at) { Named(std::vector<SDate>{at}); }
    // The split's part of the break was named (by the start-up, which names each split's part
    // that did not air whole).
    void Named(int16_t split, const SDate& at) { NamePart(split, at); }
    // A delivered log (or settings that read the log again) is about to replace the split's breaks,
    // and has replaced them: the account follows what the scheduler changed (breaks moved, items
    // moved into another break, breaks added after their time, breaks added ahead of a break cued
    // on purpose) and gives the break the split stands on next (day 0 with the old break's time
    // where there is none).
    void LogChanging(int16_t split);
    SDate BreakAfterLogChange(int16_t split, const SDate& stoodOn);
    // The break a split standing on stoodOn (of that day) is to stand on now: the account's next
    // break, or stoodOn where a command cued it and no split's log holds it any more.
    SDate WhereToStand(const SDate& stoodOn, int32_t day);
    // The automation's tick: parts passed over whose time has come are left out.
    void NoteDueBreaks();

    // The application-log lines of a split's part the scheduler moved after it aired or was left
    // out, of one it delivered after its time, and of items it put in a part that aired already
    // on the split (refs: their scheduler references; all: every item of the part aired already).
    static std::string MovedText(const SDate& from, const SDate& to, Outcome outcome, By by);
    static std::string DeliveredLateText(const SDate& at);
    static std::string ItemsAiredText(const SDate& at, const std::vector<std::string>& refs, bool all);

    // Tests.
    std::size_t PendingForTests() const { return m_passed.size(); }

private:
    // A split's part of a break: its time, and the references of its items that no other break of
    // its log holds (two breaks of one log at one time are one part).
    using Entry = BreakReferences::Roster::value_type;
    using Parts = std::shared_ptr<const BreakReferences::Roster>;
    // One split's breaks of the day it stands on, as the account last saw them.
    struct SplitRoster {
        uint64_t Stamp = 0;
        int32_t Day = 0;
        // By time, each time once: the split's own roster, made beside the playout thread as its
        // log was read (never null once built).
        Parts Breaks;
        // The parts the scheduler moved here from a part the note knows: the time in force (its
        // bits) to the time the note knows it by.
        std::unordered_map<uint32_t, float> MovedFrom;
        // The times (their bits) whose part the note knew was moved away by the scheduler when the
        // roster was made: the part at such a time is another, new to the log.
        std::set<uint32_t> MovedAway;
        bool Built = false;
    };
    // A split's part of a break, as a key: the split, the day, the time's bits.
    using PartKey = std::tuple<int16_t, int32_t, uint32_t>;
    // A part a command passed over before its time: left out when its time comes. Kept by its day,
    // its time's bits (in the order of the times) and its split.
    using PassedKey = std::tuple<int32_t, uint32_t, int16_t>;
    struct Passed {
        By Who = By::None;
        // What the part is, to follow it where the scheduler moves it.
        BreakReferences::Set References;
    };
    static PassedKey PassedKeyOf(int16_t split, const SDate& at);
    static SDate AtOf(const PassedKey& key);

    void Begin(By by);
    void End();
    // What the command that has just ended left out of the break it found current and of those
    // up to the one it left current.
    void NoteCommandLeftOut();
    bool BreakOnAir() const;
    // The split's roster made current.
    void Refresh(int16_t split);
    // Tells each part of the split's roster apart from the parts the note knows: at its own time,
    // moved there from another, or another part at a time whose part was moved away. old is the
    // roster of the same day before the change.
    void BuildMovedFrom(int16_t split, SplitRoster& roster, const SplitRoster& old);
    // The split's part at that time (of the day its roster or a day it left holds), null where none.
    const Entry* PartAt(int16_t split, const SDate& at);
    // Visits each split holding a part at that time, with the part, until a visit returns false.
    // False when one did.
    template <typename Visit> bool EachSplitHolding(const SDate& at, Visit&& visit);
    // The times of the day's breaks over every split that stands on (or left) that day, in order,
    // each once.
    const std::vector<float>& DayTimes(int32_t day);
    // Some split holds a part at that time.
    bool AnySplitHolds(const SDate& at);
    // The outcome the note knows of the split's part noted at that time (Open when it knows none),
    // and who left it out.
    Outcome NotedOutcome(int16_t split, const SDate& at, By* by = nullptr);
    // The outcome of the split's part at that time whose references are these; startCounts: one
    // of before this run began that nothing noted was missed while the program was down (Named).
    Outcome OutcomeOfPart(int16_t split, const SDate& at, const BreakReferences::Set& references,
                          bool startCounts = true);
    // The note's time of the split's part in force at `at` where the scheduler moved it there from
    // a part the note knows; nullopt otherwise.
    std::optional<SDate> MovedFrom(int16_t split, const SDate& at);
    // The split's part left out by by now, noted with what it is.
    void LeaveOutPart(int16_t split, const SDate& at, By by);
    // Each split's part of the break that has not aired elsewhere left out by by now.
    void LeaveOut(const SDate& at, By by);
    // The split's part named now (noted with what it is).
    void NamePart(int16_t split, const SDate& at);
    // The break passed over by by: each split's open part left out now when its time has come,
    // else when it comes. `due` is whether its time has come where the caller knows it (breaks
    // passed in order: once one is not due, none after it is), nullopt to ask the clock.
    void PassOver(const SDate& at, By by, std::optional<bool> due = std::nullopt);
    void PassOverPart(int16_t split, const SDate& at, const BreakReferences::Set& references, By by,
                      bool due);
    // After a log change: the split's passed-over parts follow where the scheduler moved them.
    void FollowPassed(int16_t split);
    // The times of the day's breaks from `from` (included) to `to` (not).
    std::vector<float> BreaksBetween(int32_t day, float from, float to);
    bool IsPassed(int16_t split, const SDate& at) const;
    bool BeforeStart(const SDate& at);
    // The scheduler references (texts) of the split's items of the part at `at` whose references
    // are among keys.
    std::vector<std::string> ReferenceTexts(int16_t split, const SDate& at, const BreakReferences::Set& keys);
    static PartKey KeyOf(int16_t split, const SDate& at);

    cSplits& m_splits;
    int m_depth = 0;
    By m_by = By::None;
    SDate m_before{0, -1.0f};
    bool m_beforeOnAir = false;
    bool m_dumpAsked = false;
    // The command under way cued the break it found current back before its time.
    bool m_cuedBack = false;
    // The cue under way is a re-cue of the break on hand.
    bool m_reCue = false;
    std::vector<float> m_beforeDayBreaks;
    std::map<PassedKey, Passed> m_passed;
    // Parts the station moved on from while they were open.
    std::set<PartKey> m_movedOn;
    // Parts a command brought back by cueing their break by name.
    std::set<PartKey> m_broughtBack;
    // The break a command last cued the station to, and whose command it was; None where the
    // clock (the automation, a break's end, the start) made the last cue.
    SDate m_cuedOnPurpose{0, -1.0f};
    // The break the last cue (of anyone) stood the station on.
    SDate m_lastCue{0, -1.0f};
    By m_cuedBy = By::None;
    // Where the run began: breaks before it that nothing noted were missed while it was down.
    SDate m_start{0, -1.0f};
    std::array<SplitRoster, 13> m_rosters;
    // The rosters before a log change that a split announced (LogChanging), by split.
    std::array<std::optional<SplitRoster>, 13> m_changing;
    // The days the splits left, each split's parts as they were then: the clock's day after a play
    // of another day's break is still known.
    std::map<int32_t, std::array<Parts, 13>> m_daysLeft;
    // Changes whenever a roster is made again or a day is left: the times kept below are made again.
    uint64_t m_rostersVersion = 0;
    struct DayTimesKept {
        uint64_t Version = ~uint64_t{0};
        int16_t Splits = 0;
        std::vector<float> Times;
    };
    std::map<int32_t, DayTimesKept> m_dayTimes;
};

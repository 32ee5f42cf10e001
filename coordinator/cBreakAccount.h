// The one account of the day's breaks: what became of each break, known by what it is (the
// scheduler references that name it alone in its log, BreakReferences) as well as by its time, and
// the one rule that says which break the station comes to next. Every path that changes what comes
// next asks it (the clock, a play, a cue, a re-cue, a dump, a delivery, a save, a settings apply, a
// start) and tells it what happened; none keeps a rule of its own.
//
// Each break of the day ends in exactly one named outcome:
//   aired          a split began it (and, where a command stopped it, it was cut short by that command);
//   left out      a command of someone's stopped it on air, dumped it, or moved the station past it
//                  and its time came with the station still past it;
//   passed over   a command moved the station past it before its time (left out once its time comes);
//   named          dropped late by the automation, delivered after its time, missed while the program
//                  was down, or of a time the clocks skipped; the application log names it.
// A break the scheduler moves keeps its outcome at its new time: a break that aired, or was left out,
// does not air again unless a command plays it by name (the application log says the scheduler
// moved it). What is known on disk (the note of aired breaks, cAiredBreaks) a later start reads
// back; what commands passed over before its time is this run's until that time comes.
//
// The rule: the station comes to the earliest break in force, on the day its splits stand on or the
// clock's day, whose outcome is still open. A break a command passed over is no longer open, so a
// master's or the operator's cue stands until a command cues back; a break a delivery adds ahead of
// it is open and airs at its time on a station that plays by its own clock, and is passed over by
// the cue's sender where the station waits for its master.
#pragma once

#include "foundation/BreakReferences.h"
#include "foundation/cAiredBreaks.h"
#include "platform/SDate.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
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

    // ---- Questions ----
    // What became of the break in force at that date-time.
    Outcome OutcomeOf(const SDate& at);
    // Some split began it: at that time, or (where the scheduler moved it there) at the time it
    // had then. Only a command that plays it by name airs it again.
    bool Aired(const SDate& at);
    // Its outcome is no longer open: the clock passes it.
    bool Settled(const SDate& at) { return OutcomeOf(at) != Outcome::Open; }
    // The break the station comes to next (the rule above); day 0 when the days looked at have
    // no open break left. Moving on from a break still open (a cue of the next break, asked for
    // while it stands), the earliest open break after it.
    SDate NextBreak(const SDate& movingOnFrom = SDate{0, -1.0f});
    // The command under way dumps the break it found current: left out by its sender now, on air
    // or not, so that the break the station moves on to is another.
    void Dumped(const SDate& at);
    // The station moved on from the break while it was still open (a cue of the next break: a
    // play of it that nothing could air ends so): it is not come back to.
    void MovedOn(const SDate& at);
    // The date-time the note of aired breaks knows the split's part of the break in force at
    // `at` by: its time before the scheduler moved it, else at itself.
    SDate KnownAs(int16_t split, const SDate& at);

    // ---- What happened ----
    // The program starts: a break of before `before` that nothing noted is one it missed while it
    // was down (the start-up names them); one that fell due while it started is late like any other.
    void Started(const SDate& before);
    // The coordinator moved the station from one break to another (any cue). A command's cue of a
    // break left out, passed over or named brings it back; a cue forward that no command gave (a
    // cue of the next break) moves on from the open breaks it passes. The first cue of a run that
    // did not start through Started tells where the run began.
    void Cued(const SDate& from, const SDate& to);
    // The automation dropped the break late, or the clocks skipped its time: named, so that a later
    // start does not name it again.
    void Named(const std::vector<SDate>& breaks);
    void Named(const SDate& at) { Named(std::vector<SDate>{at}); }
    // A delivered log (or settings that read the log again) is about to replace the split's breaks,
    // and has replaced them: the account follows what the scheduler changed (breaks moved, breaks
    // added after their time, breaks added ahead of a break cued on purpose) and gives the break the
    // split stands on next (day 0 with the old break's time where there is none).
    void LogChanging(int16_t split);
    SDate BreakAfterLogChange(int16_t split, const SDate& stoodOn);
    // The break a split standing on stoodOn (of that day) is to stand on now: the account's next
    // break, or stoodOn where a command cued it and no split's log holds it any more.
    SDate WhereToStand(const SDate& stoodOn, int32_t day);
    // The automation's tick: breaks passed over whose time has come are left out.
    void NoteDueBreaks();

    // The application-log lines of a break the scheduler moved after it aired or was left out,
    // and of a break it delivered after its time.
    static std::string MovedText(const SDate& from, const SDate& to, Outcome outcome, By by);
    static std::string DeliveredLateText(const SDate& at);

    // Tests.
    std::size_t PendingForTests() const { return m_passed.size(); }

private:
    // One split's breaks of the day it stands on, as the account last saw them.
    struct SplitRoster {
        uint64_t Stamp = 0;
        int32_t Day = 0;
        // Time and references of each break, by time.
        std::vector<std::pair<float, BreakReferences::Set>> Breaks;
        // The breaks the scheduler moved here from a break the note knows: the time in force
        // (its bits) to the time the note knows it by.
        std::unordered_map<uint32_t, float> MovedFrom;
        // The times (their bits) whose break the note knew was moved away by the scheduler when the
        // roster was made: the break at such a time is another, new to the log.
        std::set<uint32_t> MovedAway;
        bool Built = false;
    };
    // A break a command passed over before its time: left out when its time comes.
    struct Passed {
        SDate At;
        By Who = By::None;
        // What each split's part of it is, to follow it where the scheduler moves it.
        std::vector<std::pair<int16_t, BreakReferences::Set>> Parts;
    };

    void Begin(By by);
    void End();
    // What the command that has just ended left out of the break it found current and of those
    // up to the one it left current.
    void NoteCommandLeftOut();
    bool BreakOnAir() const;
    // The split's roster made current; the roster it replaced.
    SplitRoster Refresh(int16_t split);
    // Tells each break of the split's roster apart from the breaks the note knows: at its own time,
    // moved there from another, or another break at a time whose break was moved away. old is the
    // roster of the same day before the change.
    void BuildMovedFrom(int16_t split, SplitRoster& roster, const SplitRoster& old);
    // Visits each split standing on the day of at whose roster holds a break at its time, with
    // the roster's entry there, until a visit returns false. False when one did.
    template <typename Visit> bool EachSplitHolding(const SDate& at, Visit&& visit);
    // The times of the day's breaks over every split that stands on that day, in order, each once.
    std::vector<float> DayTimes(int32_t day);
    // Some split standing on that day holds a break at that time.
    bool AnySplitHolds(const SDate& at);
    // The outcome the note knows of the break at that time (Open when it knows none).
    Outcome NotedOutcome(const SDate& at, By* by = nullptr);
    // The note's time of the break in force at `at` where every split holding it has it moved from
    // a break the note knows; nullopt otherwise.
    std::optional<SDate> MovedFrom(const SDate& at);
    // Left out now: noted with what each split's part is.
    void LeaveOut(const SDate& at, By by);
    void NoteReferencesOf(const SDate& at);
    // A break passed over: left out now when its time has come, else when it comes. `due` is
    // whether its time has come where the caller knows it (breaks passed in order: once one is
    // not due, none after it is), nullopt to ask the clock.
    void PassOver(const SDate& at, By by, std::optional<bool> due = std::nullopt);
    // After a log change: the passed-over breaks follow where the scheduler moved them.
    void FollowPassed();
    // The times of the day's breaks from `from` (included) to `to` (not).
    std::vector<float> BreaksBetween(int32_t day, float from, float to);
    bool IsPassed(const SDate& at) const;
    bool BeforeStart(const SDate& at);

    cSplits& m_splits;
    int m_depth = 0;
    By m_by = By::None;
    SDate m_before{0, -1.0f};
    bool m_beforeOnAir = false;
    bool m_dumpAsked = false;
    std::vector<float> m_beforeDayBreaks;
    std::vector<Passed> m_passed;
    // Breaks the station moved on from while they were open.
    std::set<std::pair<int32_t, uint32_t>> m_movedOn;
    // Breaks a command brought back by cueing them by name.
    std::set<std::pair<int32_t, uint32_t>> m_broughtBack;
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
    // The days the splits left, as they were then: the clock's day after a play of another day's
    // break is still known.
    std::map<int32_t, std::vector<float>> m_daysLeft;
};

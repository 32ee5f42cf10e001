// The breaks a command left out on purpose, noted with who gave it in the note of aired breaks,
// so that a later start tells them from breaks the station missed: the break a command stopped
// on air, and the breaks a command moved the station past before they began. A break passed over
// before its time is noted only when its time comes with the station still past it: cued back to
// meanwhile, it airs, or is missed, as any other.
#pragma once

#include "foundation/cAiredBreaks.h"
#include "platform/SDate.h"

#include <vector>

class cSplits;

class cBreaksLeftOut {
public:
    explicit cBreaksLeftOut(cSplits& splits) : m_splits(splits) {}
    cBreaksLeftOut(const cBreaksLeftOut&) = delete;
    cBreaksLeftOut& operator=(const cBreaksLeftOut&) = delete;

    // While one lives, the break commands the coordinator carries out are by's: whoever takes a
    // command from the operator, a master, a remote or an input line holds one around the call.
    // One made while another lives counts as part of the outer command.
    class Command {
    public:
        Command(cSplits* splits, cAiredBreaks::By by);
        ~Command();
        Command(const Command&) = delete;
        Command& operator=(const Command&) = delete;

    private:
        cSplits* m_splits;
    };

    // Whether a command is being carried out now.
    bool InCommand() const { return m_depth > 0; }

    // Notes the breaks passed over whose time has come while the station still stands past them,
    // and forgets those it has been cued back to. The automation's tick calls it.
    void NoteDueBreaks();

    // Breaks passed over and not yet due, for tests.
    std::size_t PendingForTests() const { return m_pending.size(); }

private:
    struct Pending {
        SDate Break;
        cAiredBreaks::By By = cAiredBreaks::By::None;
    };

    void Begin(cAiredBreaks::By by);
    void End();
    // What the command that has just ended left out of the break it found current and of those
    // up to the one it left current.
    void NoteCommandLeftOut(cAiredBreaks& aired);
    // Whether a break plays or waits paused on the splits.
    bool BreakOnAir() const;
    // The times of the day's breaks in the splits' open logs from from (included) to to (not).
    std::vector<float> OpenBreaksBetween(int32_t day, float from, float to) const;
    // The break left out now when its time has come, else when it comes.
    void PassedOver(const SDate& passed, cAiredBreaks& aired);

    cSplits& m_splits;
    int m_depth = 0;
    cAiredBreaks::By m_by = cAiredBreaks::By::None;
    // At the outer command's start: the current break, whether it was on air, and the breaks of
    // its day from it on (a command that moves the station to another day opens that day's logs).
    SDate m_before{0, -1.0f};
    bool m_beforeOnAir = false;
    std::vector<float> m_beforeDayBreaks;
    std::vector<Pending> m_pending;
};

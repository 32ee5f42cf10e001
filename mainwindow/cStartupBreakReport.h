// What the start-up tells the operator and the application log about the breaks that passed
// before the program started: each that did not air on a split, and each that a stop cut short
// there, with the items that did not air; and the breaks of a time the clocks skipped. Taken
// from the splits' logs of yesterday and today and from what the splits noted as they aired
// (cAiredBreaks), so that what an earlier run of the program aired counts too. A break a
// command left out on purpose (a dump, a cue or a jump past it) is no break the station missed:
// the application log says who left it out, and the operator is not warned of it. Each break is
// named once: a later start names only what is new since.
#pragma once

#include "foundation/cAiredBreaks.h"
#include "platform/SDate.h"

#include <cstdint>
#include <string>
#include <vector>

class cSplits;

class cStartupBreakReport {
public:
    // One split's part of a break that did not air whole.
    struct SplitShortfall {
        int16_t Split = 0;
        // Some item of it aired, or its play began: the break was cut short there.
        bool Began = false;
        // How many items the split's log player plays of the break.
        int32_t Items = 0;
        // The places (from 1) and media references of the items that did not air, in order.
        std::vector<int32_t> NotAired;
        std::vector<std::string> References;
    };
    // A break that did not air whole on one split or more.
    struct Shortfall {
        SDate Break{0, -1.0f};
        std::vector<SplitShortfall> Splits;
        // Who left it out on purpose; None for a break the station missed.
        cAiredBreaks::By LeftOutBy = cAiredBreaks::By::None;
        // Some split began it.
        bool Began() const;
    };
    struct Findings {
        // In day and time order.
        std::vector<Shortfall> NotWhole;
        // Breaks of a time the clocks skipped when they went forward, in order.
        std::vector<SDate> Skipped;
        // Breaks that did not air whole because a command left them out, in order.
        std::vector<Shortfall> LeftOut;
        // Breaks that did not air whole or were skipped, named at an earlier start.
        int32_t NamedBefore = 0;
        bool Empty() const { return NotWhole.empty() && Skipped.empty() && LeftOut.empty(); }
    };

    // The cause of the operator's notice: one stands at a time.
    static constexpr const char* NoticeCause = "breaks before the start";
    // The breaks the notice lists; the application log names them all.
    static constexpr std::size_t NoticeBreaks = 8;

    // The breaks of yesterday (when the program noted plays that day) and of before's day that
    // passed before before (or began, whatever their time) and did not air whole, and those of
    // a skipped time, leaving out those an earlier start named. False when the splits keep no
    // note of what they aired (then nobody can tell, and nothing is found).
    static bool Find(cSplits& splits, const SDate& before, Findings& found);

    // The application-log line of a break.
    static std::string AppLogText(const Shortfall& shortfall);
    // Who gave the command that left a break out, as the application log names them.
    static std::string ByText(cAiredBreaks::By by);
    // The application-log line that counts the breaks an earlier start named.
    static std::string NamedBeforeText(int32_t count);
    static std::string SkippedText(const SDate& skipped);
    // The operator's notice of the breaks (at most NoticeBreaks of them named), one line a
    // break; those of a day other than today are named with their date.
    static std::string NoticeText(const Findings& found, int32_t today);

    // Finds the breaks, names each in the application log and notes it named, then tells the
    // operator of those the station missed with one notice that waits for nobody. Nothing when
    // every break before then aired whole or was named before.
    static void Report(cSplits& splits, const SDate& before);
};

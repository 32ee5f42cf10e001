// What the start-up tells the operator and the application log about today's breaks that
// passed before the program started: each that did not air on a split, and each that a stop
// cut short there, with the items that did not air. Taken from the splits' logs of the day
// and the station's play log, so that what an earlier run of the program aired counts too.
#pragma once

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
        // Some item of it aired: the break began there and was cut short.
        bool Began = false;
        // How many items the split's log player plays of the break.
        int32_t Items = 0;
        // The places (from 1) and media references of the items that did not air, in order.
        std::vector<int32_t> NotAired;
        std::vector<std::string> References;
    };
    // A break of the day that did not air whole on one split or more.
    struct Shortfall {
        SDate Break{0, -1.0f};
        std::vector<SplitShortfall> Splits;
        // Some split aired some of it.
        bool Began() const;
    };

    // The cause of the operator's notice: one stands at a time.
    static constexpr const char* NoticeCause = "breaks before the start";
    // The breaks the notice lists; the application log names them all.
    static constexpr std::size_t NoticeBreaks = 8;

    // The breaks of before's day, earlier than before, that the play log does not show aired
    // whole, in time order. False when the play log cannot be read, or the program keeps none
    // (then nobody can tell what aired, and nothing is found).
    static bool Find(cSplits& splits, const SDate& before, std::vector<Shortfall>& found);

    // The application-log line of a break.
    static std::string AppLogText(const Shortfall& shortfall);
    // The operator's notice of the breaks (at most NoticeBreaks of them named).
    static std::string NoticeText(const std::vector<Shortfall>& found);

    // Finds the breaks and names each in the application log, then tells the operator with
    // one notice that waits for nobody. Nothing when every break before then aired whole.
    static void Report(cSplits& splits, const SDate& before);
};

// A broadcast day for twelve splits: the plan and the files it is written as.
#include "support/scenario/BroadcastDay.h"

#include "demo/StationFiles.h"

#include "platform/DateTimeHelper.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"
#include "split/AdvertLog_FN.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <set>

namespace Scenario {

namespace {

// Plans two days of break logs for twelve splits from a seed and renders that plan as files. The
// constructor fixes the carts first and then draws the breaks from them; the methods after that
// are const, so the queries and the log writers read the same m_carts and m_breaks. Write puts out
// audio and sidecars for the carts that exist, then the group files, settings and source logs,
// with SourceLog choosing the line layout by split. Positions in m_carts matter: the first 40
// entries are the adverts that breaks draw from, the nine after them belong to the groups.
constexpr int32_t kAdvertCarts = 40;
constexpr int32_t kGroupCarts = 9;
constexpr int32_t kHour = 3600;

// Pads to at least two digits, so 7 gives "07"; a larger value is printed in full, and 16
// characters hold any int32_t.
std::string TwoDigits(int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", static_cast<int>(value));
    return text;
}

// "HH:MM:SS" of local seconds after midnight.
std::string TimeText(int32_t seconds) {
    // For 33733 the parts are 33733 / 3600 = 9, 33733 / 60 % 60 = 22 and 33733 % 60 = 13, giving
    // "09:22:13".
    return TwoDigits(seconds / kHour) + ":" + TwoDigits(seconds / 60 % 60) + ":" + TwoDigits(seconds % 60);
}

// Adding a half before the truncating cast rounds to the nearest second, which holds only for
// values of zero or more. Without it, a float just below a whole minute would land in the minute
// before.
int32_t WholeSeconds(float seconds) {
    return static_cast<int32_t>(seconds + 0.5f);
}

// A cart of constant level: the engine needs a readable file of that length, not music.
bool WriteAudio(const std::string& path, int32_t seconds, std::string& error) {
    return StationFiles::WriteAudio(path, seconds, StationFiles::Sound::Level, 0, error);
}

bool Write(const std::string& path, const std::string& text, std::string& error) {
    return StationFiles::WriteText(path, text, error);
}

} // namespace

BroadcastDay::BroadcastDay(int32_t day, uint32_t seed) : m_day(day) {
    // The carts must come first: PlanLogs draws from m_carts and looks references up through
    // m_cartIndex.
    PlanCarts();
    PlanLogs(seed);
}

void BroadcastDay::PlanCarts() {
    // These become 1008, 1017, 1026 and 1035. The silent break lists three of them by reference,
    // so a change here must be matched there.
    const std::set<int32_t> missing = {8, 17, 26, 35};
    for (int32_t i = 1; i <= kAdvertCarts; ++i) {
        DayCart cart;
        cart.Reference = GeneralHelper::LongToText(1000 + i);
        cart.Title = "Advert " + cart.Reference;
        // Lengths run 2, 3, 1 s and repeat: 1001 has 2 s, 1002 has 3 s, 1003 has 1 s. The stretch
        // break counts on 1002, 1005, 1011 and 1014 having 3 s each.
        cart.Seconds = 1 + i % 3;
        cart.Missing = missing.count(i) != 0;
        // Marks 1006, 1012 and so on up to 1036. A missing cart has no sidecar to carry the marker
        // line, so it is never marked.
        cart.Markers = !cart.Missing && i % 6 == 0;
        m_carts.push_back(cart);
    }
    for (int32_t i = 1; i <= kGroupCarts; ++i) {
        DayCart cart;
        cart.Reference = GeneralHelper::LongToText(2000 + i);
        cart.Title = "Promo " + cart.Reference;
        cart.Seconds = 3;
        m_carts.push_back(cart);
    }
    for (std::size_t i = 0; i < m_carts.size(); ++i) {
        // Stores positions, not pointers, so the index still fits after the vector reallocates or
        // the whole object is copied.
        m_cartIndex[m_carts[i].Reference] = i;
    }
}

// The pointer leads into m_carts and is good only as long as this object lives.
const DayCart* BroadcastDay::Cart(const std::string& reference) const {
    const auto found = m_cartIndex.find(reference);
    return found == m_cartIndex.end() ? nullptr : &m_carts[found->second];
}

// Split 11 is also StretchSplit(), so the stretched break is written in the record layout; moving
// either number changes which writer has to express the stretch.
LogLayout BroadcastDay::Layout(int16_t split) const {
    switch (split) {
    case 10:
        return LogLayout::CLayout;
    case 11:
        return LogLayout::Records;
    default:
        return LogLayout::Standard;
    }
}

DayBreak BroadcastDay::PlanBreak(std::mt19937& random, int32_t day, float seconds) const {
    // Takes the remainder of the raw generator output instead of a standard distribution, whose
    // results may differ between libraries. mt19937 itself is fixed by the standard, so a seed
    // gives the same plan everywhere.
    const auto next = [&](int32_t below) {
        return static_cast<int32_t>(random() % static_cast<uint32_t>(below));
    };
    DayBreak planned;
    planned.Day = day;
    planned.Seconds = seconds;
    // The split is not compared, so the break at 12:22 of the first day avoids marked carts in
    // every split.
    const bool dumped = day == DumpBreak().Day && seconds == DumpBreak().Seconds;
    // Gives three to eight carts; the same cart may be drawn more than once.
    const int32_t count = 3 + next(6);
    for (int32_t k = 0; k < count; ++k) {
        const DayCart* cart = nullptr;
        // Drawing below kAdvertCarts keeps the group carts out of the breaks. Each rejected cart
        // uses up a further random number, and the loop ends because most adverts carry no
        // markers.
        do {
            cart = &m_carts[static_cast<std::size_t>(next(kAdvertCarts))];
        } while (dumped && cart->Markers);
        planned.Carts.push_back(cart->Reference);
    }
    // Every ordinary break has something to play; the silent break is planned on its own.
    if (PlayableCarts(planned).empty()) {
        // 1001 is in the library and unmarked, so this replacement also suits the dump break.
        planned.Carts.back() = "1001";
    }
    return planned;
}

void BroadcastDay::PlanLogs(uint32_t seed) {
    // One generator runs through splits, days and times in this order, so adding or removing a
    // single draw changes every break planned after it.
    std::mt19937 random(seed);
    for (int16_t split = 1; split <= kSplits; ++split) {
        m_breaks[split].resize(2);
        for (int32_t offset = 0; offset < 2; ++offset) {
            const int32_t day = m_day + offset;
            std::vector<DayBreak>& breaks = m_breaks[split][static_cast<std::size_t>(offset)];
            for (int32_t hour = 0; hour < 24; ++hour) {
                for (int32_t minute : kBreakMinutes) {
                    // Four breaks an hour make 96 a day for each split.
                    breaks.push_back(PlanBreak(random, day, static_cast<float>(hour * kHour + minute * 60)));
                }
            }
            // The extra, stretched and silent breaks exist on the first day only; the next day
            // keeps its plain draws.
            if (offset != 0) {
                continue;
            }
            if (split == ExtraSplit()) {
                // Lands at the end of the list for now; the sort below moves 15:30 between 15:22
                // and 15:37.
                breaks.push_back(PlanBreak(random, day, ExtraBreak().Seconds));
            }
            for (DayBreak& planned : breaks) {
                // The carts are overwritten after they were drawn, so these special breaks do not
                // disturb the random sequence of the others.
                if (split == StretchSplit() && planned.Seconds == StretchBreak().Seconds) {
                    // Four adverts of 3 s (12 s) stretched to 13 s: within the 10 % the
                    // settings allow, so the whole stretch applies.
                    planned.Carts = {"1002", "1005", "1011", "1014"};
                    planned.StretchTo = 13;
                }
                if (split == SilentSplit() && planned.Seconds == SilentBreak().Seconds) {
                    // All three are missing carts, so PlayableCarts returns an empty list for this
                    // break.
                    planned.Carts = {"1008", "1017", "1035"};
                }
            }
            // The log writers take the breaks in this order, and RecordLog picks its swaps by
            // position in it.
            std::stable_sort(breaks.begin(), breaks.end(),
                             [](const DayBreak& a, const DayBreak& b) { return a.Seconds < b.Seconds; });
        }
        for (std::vector<DayBreak>& breaks : m_breaks[split]) {
            for (DayBreak& planned : breaks) {
                const int32_t time = WholeSeconds(planned.Seconds);
                // References are numbered only now, when the special breaks have their final
                // carts, so SchedulerRefs and Carts have the same length and can share an index.
                planned.SchedulerRefs.clear();
                for (std::size_t k = 0; k < planned.Carts.size(); ++k) {
                    // The first cart of split 5 at 06:37 (23820 s) gets "S05-0637-1". The day is
                    // not part of it, so the same text returns in the next day's log.
                    planned.SchedulerRefs.push_back("S" + TwoDigits(split) + "-" + TwoDigits(time / kHour) +
                                                    TwoDigits(time / 60 % 60) + "-" +
                                                    GeneralHelper::LongToText(static_cast<int32_t>(k + 1)));
                }
            }
        }
    }
}

const std::vector<DayBreak>& BroadcastDay::Breaks(int16_t split, int32_t day) const {
    // Shared by all calls, so the returned reference stays valid even for a split or day outside
    // the plan.
    static const std::vector<DayBreak> none;
    const int32_t offset = day - m_day;
    // Guards both indexes below: the split into the array and the offset, 0 or 1, into its two
    // days.
    if (split < 1 || split > kSplits || offset < 0 || offset > 1) {
        return none;
    }
    return m_breaks[split][static_cast<std::size_t>(offset)];
}

const DayBreak* BroadcastDay::BreakAt(int16_t split, int32_t day, float seconds) const {
    for (const DayBreak& planned : Breaks(split, day)) {
        // Exact comparison works because planned times are whole minutes, which a float holds
        // without rounding; a computed time with a fraction finds nothing.
        if (planned.Seconds == seconds) {
            return &planned;
        }
    }
    return nullptr;
}

std::vector<float> BroadcastDay::BreakTimes(int32_t day) const {
    std::set<float> times;
    // The set merges the times the splits share, leaving 97 on the first day, where split 12 adds
    // 15:30, and 96 on the next.
    for (int16_t split = 1; split <= kSplits; ++split) {
        for (const DayBreak& planned : Breaks(split, day)) {
            times.insert(planned.Seconds);
        }
    }
    return {times.begin(), times.end()};
}

std::vector<std::string> BroadcastDay::PlayableCarts(const DayBreak& dayBreak) const {
    std::vector<std::string> playable;
    // A cart listed twice is returned twice, so the result follows the plays and not the distinct
    // carts.
    for (const std::string& reference : dayBreak.Carts) {
        const DayCart* cart = Cart(reference);
        if (cart != nullptr && !cart->Missing) {
            playable.push_back(reference);
        }
    }
    return playable;
}

std::vector<std::string> BroadcastDay::GroupCarts(int16_t split, int16_t group) const {
    // Split 7 has nothing for group 2, so it sits that group's plays out.
    if (group < 1 || group > kGroups || (split == 7 && group == 2)) {
        return {};
    }
    // Three carts a group; even splits rotate two of them, odd splits all three, each
    // split starting the rotation at another cart.
    const int32_t count = split % 2 == 0 ? 2 : 3;
    std::vector<std::string> carts;
    for (int32_t k = 0; k < count; ++k) {
        // Split 4 in group 2 gets two carts: 2000 + 3 + 4 % 3 + 1 = 2005 and 2000 + 3 + 5 % 3 + 1
        // = 2006. Split 1 in group 1 gets 2002, 2003 and 2001.
        carts.push_back(GeneralHelper::LongToText(2000 + (group - 1) * 3 + (split + k) % 3 + 1));
    }
    return carts;
}

std::string BroadcastDay::LogName(int32_t day, const std::string& extension) {
    return StationFiles::LogName(day, extension);
}

std::string BroadcastDay::SourceLog(int16_t split, int32_t day) const {
    switch (Layout(split)) {
    case LogLayout::CLayout:
        return CLayoutLog(split, day);
    case LogLayout::Records:
        return RecordLog(split, day);
    default:
        return StandardLog(split, day);
    }
}

std::string BroadcastDay::StandardLog(int16_t split, int32_t day) const {
    // One scheduler ends its lines with LF alone; the others with CR LF.
    const std::string end = split == 3 ? "\n" : "\r\n";
    std::string text;
    // Counts carts over the whole log, not per break, so the fifth cart gets "Campaign 5" wherever
    // it stands; stretch lines are not counted.
    int32_t line = 0;
    for (const DayBreak& planned : Breaks(split, day)) {
        // Puts an empty line between two breaks, but none before the first.
        if (!text.empty()) {
            text += end;
        }
        for (std::size_t k = 0; k < planned.Carts.size(); ++k) {
            const DayCart* cart = Cart(planned.Carts[k]);
            // Some schedulers fill the notes column; the program carries it along unread.
            const std::string notes = ++line % 5 == 0 ? "Campaign " + GeneralHelper::LongToText(line) : std::string();
            // The cart is used without a null check because every planned reference comes from the
            // adverts in m_carts. A new special break must keep to known references.
            text += AdvertLog_FN::MakeLogLineAtTime(planned.Seconds, "", cart->Reference, cart->Title,
                                                    planned.SchedulerRefs[k],
                                                    static_cast<float>(cart->Seconds), false, notes, 0) +
                    end;
        }
        if (planned.StretchTo > 0) {
            text += AdvertLog_FN::MakeLogLineAtTime(planned.Seconds, "", "TSTRETCH", "Stretch", "",
                                                    static_cast<float>(planned.StretchTo), false, "", 0) +
                    end;
        }
    }
    return text;
}

// The columns are fixed, so each field must keep its width. Cart 1004 at 07:22 starts with
// "C0722:00", then "1004", then the padded title and " 0:02".
std::string BroadcastDay::CLayoutLog(int16_t split, int32_t day) const {
    std::string text;
    for (const DayBreak& planned : Breaks(split, day)) {
        const int32_t time = WholeSeconds(planned.Seconds);
        for (std::size_t k = 0; k < planned.Carts.size(); ++k) {
            const DayCart* cart = Cart(planned.Carts[k]);
            // "C", HHMM, ":" and two unused characters; the cart in four characters, the
            // title in 26, the length as "mm:ss" with a blank for a leading zero, four unused
            // characters and the scheduler's reference.
            std::string line = "C" + TwoDigits(time / kHour) + TwoDigits(time / 60 % 60) + ":00";
            line += GeneralHelper::PadLeft(cart->Reference, 4);
            line += GeneralHelper::PadRight(cart->Title, 26);
            // One blank and one minute digit keep this field at five characters, which holds for
            // lengths below ten minutes; the planned carts have 3 s at most.
            line += " " + GeneralHelper::LongToText(cart->Seconds / 60) + ":" + TwoDigits(cart->Seconds % 60);
            line += "    ";
            line += GeneralHelper::PadRight(planned.SchedulerRefs[k], 32);
            text += line + "\r\n";
        }
    }
    return text;
}

std::string BroadcastDay::RecordLog(int16_t split, int32_t day) const {
    // Codes without a cart, such as "SOFT", end right after the code; otherwise the cart follows,
    // right-aligned in eight characters.
    const auto record = [](int32_t time, const std::string& code, const std::string& cart) {
        std::string line = TimeText(time) + " " + code;
        if (!cart.empty()) {
            line += " " + GeneralHelper::PadLeft(cart, 8);
        }
        return line + "\r\n";
    };
    // Pointers are reordered instead of breaks, so the plan itself stays in time order for later
    // checks.
    std::vector<const DayBreak*> order;
    for (const DayBreak& planned : Breaks(split, day)) {
        order.push_back(&planned);
    }
    // The scheduler writes an hour's last break before its third now and then; the import
    // puts the breaks back in time order.
    for (std::size_t i = 3; i < order.size(); i += 8) {
        // With four breaks an hour, positions 2 and 3 are the :37 and :52 breaks of hour 0, 10 and
        // 11 those of hour 2, and so on through the even hours.
        std::swap(order[i - 1], order[i]);
    }
    std::string text = "00:00:00 LABL START\r\n";
    for (const DayBreak* planned : order) {
        const int32_t time = WholeSeconds(planned->Seconds);
        text += record(time, "SOFT", "");
        // The stretch is given by a pair of records around the carts: for the 09:22 break TSON
        // stands at 09:22:00 and TSOF at 09:22:13, and their distance is StretchTo.
        if (planned->StretchTo > 0) {
            text += record(time, "TSON", "");
        }
        for (std::size_t k = 0; k < planned->Carts.size(); ++k) {
            // The fourth and eighth cart of a break are written as "LINK", the others as "SPOT".
            text += record(time, k % 4 == 3 ? "LINK" : "SPOT", planned->Carts[k]);
        }
        if (planned->StretchTo > 0) {
            text += record(time + planned->StretchTo, "TSOF", "");
        }
        if (time == 3 * kHour + 7 * 60) {
            // A break start with nothing after it: the import drops it.
            text += record(3 * kHour + 10 * 60, "SOFT", "");
        }
    }
    return text;
}

// Stops at the first failure and leaves what was already written in place, so a false result can
// mean a half-filled data root.
bool BroadcastDay::Write(const std::string& root, const std::string& toolDataFolder,
                         std::string& error) const {
    if (!FileHelper::CreateFolderPath(root + "/Media") || !FileHelper::CreateFolderPath(toolDataFolder)) {
        error = "cannot create the media or tool data folder below " + root;
        return false;
    }
    for (const DayCart& cart : m_carts) {
        // Without audio and sidecar the cart is known to the logs alone, which is what makes it
        // missing.
        if (cart.Missing) {
            continue;
        }
        const std::string ini = StationFiles::CartSidecar(cart.Title, cart.Markers ? kMarkerLine : 0);
        // The namespace has to be named here, since inside this method a plain Write finds the
        // member function and not the file helper.
        if (!Scenario::Write(root + "/Media/" + cart.Reference + ".ini", ini, error) ||
            !WriteAudio(root + "/Media/" + cart.Reference + ".wav", cart.Seconds, error)) {
            return false;
        }
    }

    std::vector<std::string> groupNames;
    for (int16_t group = 1; group <= kGroups; ++group) {
        groupNames.push_back("Promo group " + GeneralHelper::LongToText(group));
    }
    const std::string groups = StationFiles::CartGroupsFile(groupNames);
    if (!Scenario::Write(toolDataFolder + "/CartGroups.ini", groups, error)) {
        return false;
    }

    for (int16_t split = 1; split <= kSplits; ++split) {
        const std::string number = GeneralHelper::LongToText(split);
        const std::string source = root + "/src" + number;
        const std::string working = root + "/work" + number;
        if (!FileHelper::CreateFolderPath(source) || !FileHelper::CreateFolderPath(working)) {
            error = "cannot create the log folders of split " + number;
            return false;
        }
        const std::string settings = StationFiles::SplitSettingsFile("Split " + number, source, working);
        std::vector<std::vector<std::string>> groupCarts;
        for (int16_t group = 1; group <= kGroups; ++group) {
            // An empty list is added as well, as for split 7 in group 2, so that entry g - 1
            // always belongs to group g.
            groupCarts.push_back(GroupCarts(split, group));
        }
        const std::string splitGroups = StationFiles::SplitCartGroupsFile(groupCarts);
        // Both days' logs go into the source folder; the working folder is only created.
        if (!Scenario::Write(toolDataFolder + "/Split" + number + ".ini", settings, error) ||
            !Scenario::Write(toolDataFolder + "/SplitCartGroups" + number + ".ini", splitGroups, error) ||
            !Scenario::Write(source + "/" + LogName(m_day, "log"), SourceLog(split, m_day), error) ||
            !Scenario::Write(source + "/" + LogName(m_day + 1, "log"), SourceLog(split, m_day + 1), error)) {
            return false;
        }
    }
    return true;
}

} // namespace Scenario

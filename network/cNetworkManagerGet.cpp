// cNetworkManager: the GET and REQUEST questions: the time, the status document, the master
// setting, the splits, break lengths, split groups and ranges, player status and the current
// now-playing items, each answered with a "SET " line to the asking connection only. A question
// answers in the word form it was asked in (short or long).
#include "network/cNetworkManager.h"

#include "coordinator/cSplits.h"
#include "foundation/cCartGroup.h"
#include "foundation/cCartGroups.h"
#include "foundation/twGeneral.h"
#include "network/BreakLengthsAnswer.h"
#include "network/CartGroupInfosAnswer.h"
#include "network/cCommandLine.h"
#include "platform/DateTimeHelper.h"
#include "platform/GeneralHelper.h"
#include "split/cSplit.h"

#include <optional>
#include <vector>

namespace {

constexpr int16_t kNumberGroups = 400;
constexpr int16_t kNumberRanges = 20;
// The widest range of days a break-length question may span.
constexpr int32_t kMaxRangeDays = 366;

std::string Length(float seconds) {
    return GeneralHelper::SingleToText(seconds);
}

std::string NetworkDate(const SDate& date) {
    return twGeneral::FormatISODateTime(date, true, true);
}

// The network date text of a date a question names, as its answer gives it back. A time with
// its zone is that instant: read as a local time and turned back, one of the hour the clocks
// repeat would come back as the instant of the pass now is in.
std::string AskedDate(const std::string& dateText) {
    if (const std::optional<int64_t> instant = DateTimeHelper::ParseUtcMs(dateText)) {
        return twGeneral::FormatISOInstant(*instant);
    }
    return NetworkDate(DateTimeHelper::ParseSD(dateText));
}

// Shortest, longest and priority length of the break at the date-time text, over all splits;
// a date the coordinator refuses leaves 0, 0 and -1.
struct BreakLengths {
    float Shortest = 0;
    float Longest = 0;
    float Priority = -1;
};

BreakLengths LengthsOfBreak(const std::string& dateText) {
    BreakLengths lengths;
    SDate date = DateTimeHelper::ParseSD(dateText);
    if (Splits != nullptr) {
        Splits->GetBreakLengths(date, lengths.Shortest, lengths.Longest, lengths.Priority);
    }
    return lengths;
}

std::vector<int16_t> GroupsInUse() {
    std::vector<int16_t> groups;
    if (Splits == nullptr) {
        return groups;
    }
    for (int16_t group = 1; group <= kNumberGroups; ++group) {
        if (Splits->IsCartGroupInUse(group, false)) {
            groups.push_back(group);
        }
    }
    return groups;
}

std::optional<int16_t> ValidGroup(const std::string& field) {
    const std::optional<int16_t> group = cCommandLine::Number(field);
    if (!group || *group < 1 || *group > kNumberGroups) {
        return std::nullopt;
    }
    return group;
}

} // namespace

bool cNetworkManager::ProcessGetCommand(const std::string& strMessage, int32_t SourceReference) {
    return ProcessGetCommand(cCommandLine(strMessage), SourceReference);
}

// The line is read once: a 64 KiB line of thousands of dates or groups is worth reading once.
bool cNetworkManager::ProcessGetCommand(const cCommandLine& command, int32_t SourceReference) {
    if (command.ObjectIs("TIME")) {
        // Masters poll the time; the communication log would fill with it.
        return SendMessageToNetwork("SET TIME " + NetworkDate(DateTimeHelper::NowSD()), SourceReference,
                                    false);
    }
    if (command.ObjectIs("STATUSXML")) {
        return SendMessageToNetwork("SET STATUSXML " + (Splits != nullptr ? Splits->GetStatusXML() : ""),
                                    SourceReference, true);
    }
    if (command.ArgumentsText().empty()) {
        return false;
    }
    if (command.ObjectIs("SYSTEM") || command.ObjectIs("SYS")) {
        if (command.ArgumentIs(0, "NETMASTER") || command.ArgumentIs(0, "NM")) {
            return SendNetMasterInfo(SourceReference);
        }
        return false;
    }
    if (command.ObjectIs("SPLITS") || command.ObjectIs("SERVICES")) {
        if (command.ArgumentIs(0, "COUNT")) {
            return SendMessageToNetwork(
                "SET SPLITS COUNT," +
                    GeneralHelper::LongToText(Splits != nullptr ? Splits->NumberSplits() : 0),
                SourceReference, true);
        }
        if (command.ArgumentIs(0, "COUNTALL")) {
            return SendMessageToNetwork("SET SPLITS COUNTALL," +
                                            GeneralHelper::LongToText(GetNumberSplitsConnected(true)) + "," +
                                            GeneralHelper::LongToText(GetNumberSlavesConnected()),
                                        SourceReference, true);
        }
        if (command.ArgumentIs(0, "NAMES")) {
            std::string answer = "SET SPLITS NAMES";
            const int16_t count = Splits != nullptr ? Splits->NumberSplits() : 0;
            for (int16_t n = 1; n <= count; ++n) {
                const cSplit* split = Splits->Split(n);
                answer += "," + (split != nullptr ? split->SplitName : std::string());
            }
            return SendMessageToNetwork(answer, SourceReference, true);
        }
        return false;
    }
    if (command.ObjectIs("LOG")) {
        return ProcessGetLogCommand(command, SourceReference);
    }
    if (command.ObjectIs("CARTGROUP") || command.ObjectIs("CG")) {
        return ProcessGetCartGroupCommand(command, SourceReference);
    }
    if (command.ObjectIs("CARTGROUPRANGE") || command.ObjectIs("CGR")) {
        if (command.ArgumentIs(0, "INFOXML")) {
            return SendMessageToNetwork(
                "SET CGR INFOXML," + (Splits != nullptr ? Splits->GetCGRangesInfoXML() : std::string()),
                SourceReference, true);
        }
        if (command.ArgumentIs(0, "INFOS") || command.ArgumentIs(0, "INS")) {
            const bool inUseOnly = command.ArgumentIs(1, "INUSE");
            std::string answer = command.Argument(0).size() == 3 ? "SET CGR INS" : "SET CARTGROUPRANGE INFOS";
            const cCartGroups* groups = Splits != nullptr ? Splits->CartGroups() : nullptr;
            for (int16_t range = 1; range <= kNumberRanges; ++range) {
                const std::string name = groups != nullptr ? groups->CartGroupRangeName(range) : "";
                if (inUseOnly && name.empty()) {
                    continue;
                }
                answer += "," + GeneralHelper::LongToText(range) + "|" + GeneralHelper::EscapeText(name);
            }
            return SendMessageToNetwork(answer, SourceReference, true);
        }
        return false;
    }
    return false;
}

bool cNetworkManager::RangeIsAnswerable(const SDate& start, const SDate& end, const std::string& strMessage,
                                        int32_t SourceReference) {
    // Every day of a range is read from the logs on the one thread that plays the breaks: a
    // question spanning centuries held the playout for minutes, and its answer was too long
    // for the link to take. A year and a day covers every question a scheduler asks.
    const double days = (end.Day - start.Day) + (end.Seconds - start.Seconds) / 86400.0;
    if (start.Day > 0 && end.Day > 0 && days <= kMaxRangeDays) {
        return true;
    }
    twGeneral::DebugLog("ProcessGetLogCommand: " + SourceTag(SourceReference) + " asked for \"" +
                            strMessage.substr(0, 200) + "\": a range must be of two dates at most " +
                            GeneralHelper::LongToText(kMaxRangeDays) + " days apart",
                        5, 0);
    return false;
}

bool cNetworkManager::DateUnreadable(const std::string& dateText, const std::string& strMessage,
                                     int32_t SourceReference, bool required) {
    // The zero date is the protocol's "no date" (a master with no current break sends it), not
    // a date that cannot be read.
    if (((dateText.empty() || DateTimeHelper::IsZeroDateText(dateText)) && !required) ||
        DateTimeHelper::ParseSD(dateText).Day > 0) {
        return false;
    }
    twGeneral::DebugLog("ProcessMessage: " + SourceTag(SourceReference) + " sent \"" +
                            strMessage.substr(0, 200) + "\": the date \"" + dateText.substr(0, 40) +
                            "\" cannot be read, so the line is refused",
                        5, 0);
    return true;
}

bool cNetworkManager::FieldsUnreadable(const cCommandLine& command, std::size_t read,
                                       std::initializer_list<std::size_t> numbers, int32_t SourceReference) {
    bool readable = command.NothingPast(read);
    for (const std::size_t field : numbers) {
        readable =
            readable && (!command.HasArgument(field) || GeneralHelper::WholeNumber(command.Argument(field)));
    }
    if (readable) {
        return false;
    }
    twGeneral::DebugLog("ProcessMessage: " + SourceTag(SourceReference) + " sent \"" +
                            command.Line().substr(0, 200) +
                            "\": it cannot be read whole, so the line is refused",
                        5, 0);
    return true;
}

bool cNetworkManager::ProcessGetLogCommand(const cCommandLine& command, int32_t SourceReference) {
    const std::string& strMessage = command.Line();
    if (command.ArgumentsText().empty()) {
        return false;
    }
    const bool shortForm2 = command.Argument(0).size() == 2;
    const bool shortForm3 = command.Argument(0).size() == 3;

    if (command.ArgumentIs(0, "TIME")) {
        return SendMessageToNetwork("SET LOG TIME " + (Splits != nullptr ? Splits->CurrentBreakDateText()
                                                                         : NetworkDate(SDate{0, -1})),
                                    SourceReference, true);
    }
    if (command.ArgumentIs(0, "PLAYERSTATUSXML")) {
        return SendLogPlayerStatusXML(SourceReference);
    }
    if (command.ArgumentIs(0, "CURRENTITEMS")) {
        return SendMessageToNetwork("SET LOG CURRENTITEMS," +
                                        (Splits != nullptr ? Splits->GetCurrentKVTItemsSerialisation() : ""),
                                    SourceReference, true);
    }
    if (command.ArgumentIs(0, "BREAKLENGTH") || command.ArgumentIs(0, "BL")) {
        // The answer names the date it was asked about: one this side cannot read would
        // come back as another day.
        if (!command.HasArgument(1) ||
            DateUnreadable(command.Argument(1), strMessage, SourceReference, true)) {
            return false;
        }
        const BreakLengths lengths = LengthsOfBreak(command.Argument(1));
        return SendMessageToNetwork(std::string(shortForm2 ? "SET LOG BL" : "SET LOG BREAKLENGTH") + "," +
                                        AskedDate(command.Argument(1)) + "," + Length(lengths.Shortest) +
                                        "," + Length(lengths.Longest) + "," + Length(lengths.Priority),
                                    SourceReference, true);
    }
    if (command.ArgumentIs(0, "BREAKLENGTHS") || command.ArgumentIs(0, "BLS")) {
        if (!command.HasArgument(1)) {
            return false;
        }
        std::vector<std::string> dates;
        dates.reserve(command.Arguments().size() - 1);
        for (std::size_t n = 1; n < command.Arguments().size(); ++n) {
            dates.push_back(command.Argument(n));
        }
        return AnswerInSlices(BreakLengthsAnswer::OfDates(shortForm3 ? "SET LOG BLS" : "SET LOG BREAKLENGTHS",
                                                          std::move(dates), Splits),
                              strMessage, SourceReference);
    }
    if (command.ArgumentIs(0, "BREAKLENGTHSRANGEXML") || command.ArgumentIs(0, "BLSRXML")) {
        if (!command.HasArgument(2)) {
            return false;
        }
        if (DateUnreadable(command.Argument(1), strMessage, SourceReference, true) ||
            DateUnreadable(command.Argument(2), strMessage, SourceReference, true)) {
            return false;
        }
        SDate start = DateTimeHelper::ParseSD(command.Argument(1));
        SDate end = DateTimeHelper::ParseSD(command.Argument(2));
        if (!RangeIsAnswerable(start, end, strMessage, SourceReference)) {
            return false;
        }
        return AnswerInSlices(BreakLengthsAnswer::OfRangeXML("SET LOG BLSRXML,", start, end,
                                                             AskedDate(command.Argument(1)),
                                                             AskedDate(command.Argument(2)), Splits),
                              strMessage, SourceReference);
    }
    if (command.ArgumentIs(0, "BREAKLENGTHSRANGE") || command.ArgumentIs(0, "BLSR")) {
        if (!command.HasArgument(2) || Splits == nullptr) {
            return false;
        }
        if (DateUnreadable(command.Argument(1), strMessage, SourceReference, true) ||
            DateUnreadable(command.Argument(2), strMessage, SourceReference, true)) {
            return false;
        }
        SDate start = DateTimeHelper::ParseSD(command.Argument(1));
        SDate end = DateTimeHelper::ParseSD(command.Argument(2));
        if (!RangeIsAnswerable(start, end, strMessage, SourceReference)) {
            return false;
        }
        return AnswerInSlices(
            BreakLengthsAnswer::OfRange(
                command.Argument(0).size() == 4 ? "SET LOG BLS" : "SET LOG BREAKLENGTHS", start, end, Splits),
            strMessage, SourceReference);
    }
    return false;
}

bool cNetworkManager::ProcessGetCartGroupCommand(const cCommandLine& command, int32_t SourceReference) {
    const std::string& strMessage = command.Line();
    if (command.ArgumentsText().empty()) {
        return false;
    }
    if (command.ArgumentIs(0, "INFOXML")) {
        return SendMessageToNetwork("SET CG INFOXML," + (Splits != nullptr ? Splits->GetCGInfoXML() : ""),
                                    SourceReference, true);
    }
    if (command.ArgumentIs(0, "PLAYERSTATUSXML")) {
        return SendCGPlayerStatusXML(0, SourceReference);
    }
    const bool lengthQuestion = command.ArgumentIs(0, "LENGTH") || command.ArgumentIs(0, "GL");
    if (lengthQuestion || command.ArgumentIs(0, "LENGTHS") || command.ArgumentIs(0, "GLS")) {
        twGeneral::DebugLog(lengthQuestion
                                ? "GET CG LENGTH/GL v3 legacy command not supported in Lumora Network v4"
                                : "GET CG LENGTHS/GLS v3 legacy command not supported in Lumora Network v4",
                            5, 0);
        // This is the refusal itself: the line is reported handled, so the line layer does not
        // refuse it a second time.
        SendMessageToNetwork("+FAIL " + strMessage, SourceReference, false);
        return true;
    }
    if (command.ArgumentIs(0, "INFO") || command.ArgumentIs(0, "IN")) {
        if (!command.HasArgument(1)) {
            return false;
        }
        const std::string word = command.Argument(0).size() == 2 ? "SET CG IN" : "SET CARTGROUP INFO";
        const auto send = [&](int16_t group) {
            const CartGroupInfosAnswer::Lengths lengths = CartGroupInfosAnswer::LengthsOfGroup(Splits, group);
            return SendMessageToNetwork(word + "," + GeneralHelper::LongToText(group) + "," +
                                            Length(lengths.Shortest) + "," + Length(lengths.Longest) + "," +
                                            CartGroupInfosAnswer::GroupName(Splits, group) + "," +
                                            Length(lengths.Priority),
                                        SourceReference, true);
        };
        if (command.ArgumentIs(1, "INUSE")) {
            bool result = false;
            for (const int16_t group : GroupsInUse()) {
                result = send(group);
            }
            return result;
        }
        const std::optional<int16_t> group = ValidGroup(command.Argument(1));
        return group ? send(*group) : false;
    }
    if (command.ArgumentIs(0, "INFOS") || command.ArgumentIs(0, "INS")) {
        if (!command.HasArgument(1)) {
            return false;
        }
        std::vector<int16_t> groups;
        if (command.ArgumentIs(1, "INUSE")) {
            groups = GroupsInUse();
        } else {
            // Numbers outside the groups are passed over; a field that is no number whole
            // ("5x") is a question this side cannot read, refused rather than answered in part.
            for (std::size_t n = 1; n < command.Arguments().size(); ++n) {
                if (FieldsUnreadable(command, command.Arguments().size(), {n}, SourceReference)) {
                    return false;
                }
            }
            for (std::size_t n = 1; n < command.Arguments().size(); ++n) {
                if (const std::optional<int16_t> group = ValidGroup(command.Argument(n))) {
                    groups.push_back(*group);
                }
            }
        }
        // A line may name the same groups thousands of times: each is looked up once.
        return AnswerInSlices(std::make_unique<CartGroupInfosAnswer>(
                                  command.Argument(0).size() == 3 ? "SET CG INS" : "SET CARTGROUP INFOS",
                                  std::move(groups), Splits),
                              strMessage, SourceReference);
    }
    return false;
}

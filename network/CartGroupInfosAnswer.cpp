// GET CG INS's answer, a few groups at a time.
#include "network/CartGroupInfosAnswer.h"

#include "coordinator/cSplits.h"
#include "foundation/cCartGroup.h"
#include "foundation/cCartGroups.h"
#include "platform/GeneralHelper.h"

#include <algorithm>

namespace {

// Groups are numbered 1 to 400.
constexpr int16_t kHighestGroup = 400;
// Groups worked out between two looks at the clock.
constexpr std::size_t kGroupsBetweenLooks = 8;

} // namespace

// One slot more than the highest number, so a group number is its own index: group 400 uses slot
// 400. Step indexes with the numbers as given, so they must lie within 0 to 400.
CartGroupInfosAnswer::CartGroupInfosAnswer(const std::string& prefix, std::vector<int16_t> groups,
                                           cSplits* splits)
    : m_line(prefix), m_groups(std::move(groups)), m_splits(splits),
      m_known(static_cast<std::size_t>(kHighestGroup) + 1) {}

CartGroupInfosAnswer::Lengths CartGroupInfosAnswer::LengthsOfGroup(cSplits* splits, int16_t group) {
    Lengths lengths;
    if (splits != nullptr) {
        // Without splits this is skipped and the struct's defaults, 0, 0 and -1, are the answer.
        splits->GetCartGroupLength(group, lengths.Shortest, lengths.Longest, lengths.Priority, false);
    }
    return lengths;
}

std::string CartGroupInfosAnswer::GroupName(cSplits* splits, int16_t group) {
    if (splits == nullptr || splits->CartGroups() == nullptr) {
        return "";
    }
    // Holding the shared pointer keeps the record alive while its name is read.
    const std::shared_ptr<cCartGroup> record = splits->CartGroups()->CartGroup(group);
    return record ? GeneralHelper::EscapeText(record->GroupName) : "";
}

// m_written carries the position from call to call. At least one batch is done whatever the
// budget, and an empty group list completes at once with the bare prefix.
bool CartGroupInfosAnswer::Step(std::chrono::nanoseconds budget) {
    const auto deadline = std::chrono::steady_clock::now() + budget;
    while (m_written < m_groups.size()) {
        const std::size_t last = std::min(m_groups.size(), m_written + kGroupsBetweenLooks);
        for (; m_written < last; ++m_written) {
            const int16_t group = m_groups[m_written];
            // A reference, so the text built below stays in m_known. For groups 5, 7, 5 the third
            // entry is copied from the first without asking the splits again.
            std::optional<std::string>& entry = m_known[static_cast<std::size_t>(group)];
            if (!entry) {
                const Lengths lengths = LengthsOfGroup(m_splits, group);
                entry = "," + GeneralHelper::LongToText(group) + "|" +
                        GeneralHelper::SingleToText(lengths.Shortest) + "|" +
                        GeneralHelper::SingleToText(lengths.Longest) + "|" + GroupName(m_splits, group) +
                        "|" + GeneralHelper::SingleToText(lengths.Priority);
            }
            m_line += *entry;
        }
        // With 20 groups the clock is read after 8 and 16, but not after the last.
        if (m_written < m_groups.size() && std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
    }
    return true;
}

// cGenericPacketParser: framing of the generic serial profile and the code-table lookup.
#include "network/cGenericPacketParser.h"

#include "foundation/twGeneral.h"
#include "platform/GeneralHelper.h"

#include <algorithm>

namespace {

// Given-up packets told one by one in a pass; the rest of the pass is told as one piece.
constexpr int kMaxReportedDrops = 20;

// Drops the first count characters and reports them.
void Drop(std::string& buffer, std::size_t count, const char* reason,
          const cGenericPacketParser::DiscardHandler& discard) {
    const std::string dropped = buffer.substr(0, count);
    buffer.erase(0, count);
    if (discard) {
        discard(dropped, reason);
    }
}

} // namespace

bool cGenericPacketParser::TakePacket(std::string& buffer, const Framing& framing, std::string& packet,
                                      const DiscardHandler& discard) {
    const std::string& start = framing.StartCode;
    const std::string& end = framing.EndCode;
    constexpr std::size_t none = std::string::npos;
    std::size_t dropsFrom = 0;
    while (!buffer.empty()) {
        // The packet's last character (of its end code's first character), counted from 1;
        // 0 while no packet ends here.
        std::size_t last = 0;

        if (!start.empty()) {
            const std::size_t first = twGeneral::FindNoCase(buffer, start);
            if (first != none && first >= 1) {
                Drop(buffer, first, PrevalidStartCode, discard);
            }
        }
        if (buffer.empty()) {
            return false;
        }

        if (!end.empty()) {
            std::size_t endCode = twGeneral::FindNoCase(buffer, end);
            if (endCode == none) {
                return false;
            }
            if (!start.empty() && endCode >= 2) {
                // A start code inside the packet means the controller gave up the packet
                // before it and began a new one. The given-up packets are found in one pass and
                // dropped at once: a line full of start codes must not cost a copy each.
                const std::string head = buffer.substr(0, endCode);
                std::size_t kept = 0;
                int reported = 0;
                for (std::size_t again = twGeneral::FindNoCase(head, start, start.size()); again != none;
                     again = twGeneral::FindNoCase(head, start, kept + start.size())) {
                    if (discard && reported < kMaxReportedDrops) {
                        discard(head.substr(kept, again - kept), NoEndCode);
                        ++reported;
                    } else if (discard && reported == kMaxReportedDrops) {
                        // The rest is told as one piece when the pass ends.
                        ++reported;
                        dropsFrom = kept;
                    }
                    kept = again;
                }
                if (discard && reported > kMaxReportedDrops) {
                    discard(head.substr(dropsFrom, kept - dropsFrom), NoEndCode);
                }
                if (kept > 0) {
                    buffer.erase(0, kept);
                    endCode -= kept;
                }
            }
            last = endCode + 1;
        } else if (framing.PacketLength >= 1) {
            const auto length = static_cast<std::size_t>(framing.PacketLength);
            if (start.empty()) {
                if (buffer.size() < length) {
                    return false;
                }
                last = length;
            } else {
                const std::size_t next = twGeneral::FindNoCase(buffer, start, 1);
                if (next == length) {
                    last = length;
                } else if (next != none) {
                    Drop(buffer, next, NotInPacket, discard);
                } else if (buffer.size() == length) {
                    last = length;
                } else if (buffer.size() < length) {
                    return false;
                } else {
                    // An overrun with no start code to resynchronise on: nothing in it can be
                    // trusted.
                    buffer.clear();
                    return false;
                }
            }
        } else {
            return false;
        }

        if (last < 1) {
            continue;
        }
        const std::size_t size = std::min(buffer.size(), last + (end.empty() ? 0 : end.size() - 1));
        const std::string taken = buffer.substr(0, size);
        buffer.erase(0, size);
        // An end code standing alone carries nothing to look up; a fixed-length packet is
        // whole at any length, one character too.
        if (end.empty() || last >= 2) {
            packet = taken;
            return true;
        }
    }
    return false;
}

std::string cGenericPacketParser::LookupAction(const std::string& controlString, const std::string& packet) {
    std::size_t entry = 0;
    while (entry < controlString.size()) {
        const std::size_t equals = controlString.find('=', entry);
        if (equals == std::string::npos) {
            break;
        }
        std::size_t actionEnd = controlString.find(' ', equals + 1);
        if (actionEnd == std::string::npos) {
            actionEnd = controlString.size();
        }
        if (GeneralHelper::SameTextNoCase(controlString.substr(entry, equals - entry), packet)) {
            return controlString.substr(equals + 1, actionEnd - equals - 1);
        }
        entry = actionEnd + 1;
    }
    return "";
}

// The allow-list matcher: addresses compared as addresses, ranges, IPv4-mapped peers, and
// entries that allow nothing.
#include "platform/HostAllowList.h"

#include <gtest/gtest.h>

TEST(HostAllowListTest, MatchesAddressesAndRangesOfBothFamilies) {
    struct Case {
        const char* address;
        const char* list;
        bool allowed;
    };
    const Case cases[] = {
        {"127.0.0.1", "127.0.0.1,::1", true},
        {"::1", "127.0.0.1,::1", true},
        {"0:0:0:0:0:0:0:1", " 127.0.0.1 , ::1 ", true},
        // An IPv4 peer that reached a dual-stack listener is compared as IPv4.
        {"::ffff:127.0.0.1", "127.0.0.1", true},
        {"127.0.0.1", "::ffff:127.0.0.1", true},
        {"::ffff:10.1.2.3", "10.0.0.0/8", true},
        {"192.168.1.77", "192.168.1.0/24", true},
        {"192.168.2.1", "192.168.1.0/24", false},
        {"10.9.8.7", "0.0.0.0/0", true},
        {"fd00::17", "fd00::/8", true},
        {"fe80::1", "fd00::/8", false},
        {"10.1.2.3", "::ffff:10.0.0.0/104", true},
        // A range of the other family never matches.
        {"10.1.2.3", "::/0", false},
        {"::2", "0.0.0.0/0", false},
        {"10.1.2.30", "10.1.2.3", false},
        {"127.0.0.1", "10.0.0.0/8,::2", false},
        // Names are never looked up, and what is no address or range allows nothing.
        {"127.0.0.1", "localhost", false},
        {"127.0.0.1", "127.0.0.1/33", false},
        {"127.0.0.1", "junk/8", false},
        {"studio", "studio", false},
        {"127.0.0.1", "", false},
        {"127.0.0.1", ",,", false},
        {"", "127.0.0.1", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HostAllowList::Contains(c.address, c.list), c.allowed)
            << c.address << " in \"" << c.list << "\"";
    }
}

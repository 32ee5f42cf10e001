// Whether a peer's address is one of the hosts a setting allows: addresses and address ranges.
#pragma once

#include <string>

namespace HostAllowList {

// True when the peer address lies in the list: entries separated by commas, blanks around
// them ignored, each an IPv4 or IPv6 address ("10.1.2.3", "::1") or a range written
// address/prefix length ("192.168.1.0/24", "fd00::/8"). Addresses are compared as
// addresses, so "0:0:0:0:0:0:0:1" is "::1", and a peer or entry in IPv4-mapped IPv6 form
// ("::ffff:127.0.0.1") is compared as its IPv4 address. An entry that is no address and no
// range allows nothing: names are not looked up. An empty list or peer allows nothing.
bool Contains(const std::string& address, const std::string& list);

} // namespace HostAllowList

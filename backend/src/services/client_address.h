// The address of the client behind a request, for the IP echo. X-Forwarded-For is believed only
// when it comes from a configured trusted proxy, since anyone else can write that header.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lyravine::services {

// Answers `peer` unless it is one of `trusted_proxies`; otherwise walks `forwarded_for` (a
// comma-separated X-Forwarded-For list, client first) from the right and answers the first
// address that is not a trusted proxy. A malformed entry stops the walk at the last address
// seen, which is the proxy that appended it; when every entry is trusted, the left-most.
// Addresses compare in their canonical form ("::ffff:1.2.3.4" counts as "1.2.3.4").
std::string ClientAddress(std::string_view peer, std::string_view forwarded_for,
                          const std::vector<std::string>& trusted_proxies);

// The canonical text of an IPv4 or IPv6 address, or "" when `text` is not one.
std::string CanonicalAddress(std::string_view text);

}  // namespace lyravine::services

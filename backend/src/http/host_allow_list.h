// The names a request's Host header may carry. A page of any web site can make its own name
// resolve to 127.0.0.1 (DNS rebinding) and then call a service on the visitor's machine as if
// it were its own origin; its requests still carry its name in Host. So the service answers only
// its own names and the loopback addresses.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lyravine::http {

// The host of a Host header value ("name", "name:port", "1.2.3.4:80", "[::1]:8787"): lower
// case, without the port and without the brackets of an IPv6 address. Empty when the value is
// not of that form (an IPv6 address without brackets, a port that is not a number, ...).
std::string HostOfHeader(std::string_view header);

class HostAllowList {
 public:
  // Allows the loopback names (127.0.0.1, ::1, localhost) and `hosts`, which are names or IP
  // addresses without port or brackets, in any case.
  explicit HostAllowList(const std::vector<std::string>& hosts);

  // True when the Host header value `header` names an allowed host, with any port or none.
  bool IsAllowed(std::string_view header) const;

 private:
  std::vector<std::string> hosts_;  // lower case
};

}  // namespace lyravine::http

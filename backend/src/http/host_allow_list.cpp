/*
 * Parses Host header values and checks them against a list of lower-case names that always begins
 * with the loopback names. HostOfHeader strips a port and IPv6 brackets and returns empty for
 * anything else; IsAllowed then needs an exact match.
 */
#include "http/host_allow_list.h"

#include <algorithm>
#include <cctype>

namespace lyravine::http {
namespace {

// A port is one to five ASCII digits, such as "8787".
bool IsPort(std::string_view text) {
  return !text.empty() && text.size() <= 5 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

}  // namespace

std::string HostOfHeader(std::string_view header) {
  std::string_view host = header;
  // After ']' only nothing or ":port" may follow, so "[::1]:8787" gives "::1" and "[::1]x" gives
  // "".
  if (header.starts_with('[')) {
    const std::size_t close = header.find(']');
    if (close == std::string_view::npos) return "";
    const std::string_view rest = header.substr(close + 1);
    if (!rest.empty() && !(rest.front() == ':' && IsPort(rest.substr(1)))) return "";
    host = header.substr(1, close - 1);
  } else if (const std::size_t colon = header.find(':'); colon != std::string_view::npos) {
    if (!IsPort(header.substr(colon + 1))) return "";
    host = header.substr(0, colon);
  }
  // A ':' can remain only in a bracketed IPv6 address. ":80" leaves an empty host, which passes
  // this check but returns "", and IsAllowed refuses it.
  const bool clean = std::all_of(host.begin(), host.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':';
  });
  return clean ? Lower(host) : "";
}

HostAllowList::HostAllowList(const std::vector<std::string>& hosts)
    : hosts_{"127.0.0.1", "::1", "localhost"} {
  for (const std::string& host : hosts) hosts_.push_back(Lower(host));
}

bool HostAllowList::IsAllowed(std::string_view header) const {
  const std::string host = HostOfHeader(header);
  return !host.empty() && std::find(hosts_.begin(), hosts_.end(), host) != hosts_.end();
}

}  // namespace lyravine::http

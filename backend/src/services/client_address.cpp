/*
 * Finds a request's client address, trusting X-Forwarded-For only through configured proxies.
 * CanonicalAddress reduces any address to the text inet_ntop prints, so peer, header entries and
 * configured proxies compare in one form; ClientAddress then walks the header from its right end
 * while the current address is trusted.
 */
#include "services/client_address.h"

#include <arpa/inet.h>

#include <algorithm>

namespace lyravine::services {
namespace {

constexpr std::string_view kMappedPrefix = "::ffff:";

std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// Proxies are canonicalized on each comparison, so the configuration may spell them in any form;
// an entry that is not an address becomes "" and matches nothing.
bool Trusted(const std::string& address, const std::vector<std::string>& trusted_proxies) {
  return std::any_of(trusted_proxies.begin(), trusted_proxies.end(),
                     [&](const std::string& proxy) { return CanonicalAddress(proxy) == address; });
}

}  // namespace

std::string CanonicalAddress(std::string_view text) {
  const std::string input(Trim(text));
  char buffer[INET6_ADDRSTRLEN] = {};
  in_addr v4{};
  if (inet_pton(AF_INET, input.c_str(), &v4) == 1) {
    return inet_ntop(AF_INET, &v4, buffer, sizeof buffer) ? buffer : "";
  }
  in6_addr v6{};
  if (inet_pton(AF_INET6, input.c_str(), &v6) != 1) return "";
  std::string canonical = inet_ntop(AF_INET6, &v6, buffer, sizeof buffer) ? buffer : "";
  if (canonical.starts_with(kMappedPrefix) && canonical.find('.') != std::string::npos) {
    canonical.erase(0, kMappedPrefix.size());
  }
  return canonical;
}

std::string ClientAddress(std::string_view peer, std::string_view forwarded_for,
                          const std::vector<std::string>& trusted_proxies) {
  std::string current = CanonicalAddress(peer);
  if (current.empty()) return std::string(peer);
  std::size_t end = forwarded_for.size();
  while (Trusted(current, trusted_proxies) && !Trim(forwarded_for.substr(0, end)).empty()) {
    const std::size_t comma = forwarded_for.rfind(',', end == 0 ? 0 : end - 1);
    const std::size_t start = comma == std::string_view::npos ? 0 : comma + 1;
    std::string hop = CanonicalAddress(forwarded_for.substr(start, end - start));
    // ",," yields an empty last entry, so the walk stops and the peer stays the answer.
    if (hop.empty()) break;
    current = std::move(hop);
    if (start == 0) break;
    end = comma;
  }
  return current;
}

}  // namespace lyravine::services

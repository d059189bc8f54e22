#include "services/client_address.h"

#include <gtest/gtest.h>

namespace lyravine::services {
namespace {

TEST(ClientAddressTest, ForwardedForOnlyFromTrustedProxies) {
  const std::vector<std::string> proxies = {"127.0.0.1", "10.0.0.2"};
  struct Case {
    std::string peer;
    std::string forwarded_for;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"203.0.113.9", "1.2.3.4", "203.0.113.9"},             // untrusted peer: header ignored
      {"127.0.0.1", "", "127.0.0.1"},                        // trusted peer, no header
      {"127.0.0.1", "198.51.100.7", "198.51.100.7"},         // one hop
      {"::ffff:127.0.0.1", "198.51.100.7", "198.51.100.7"},  // mapped peer still trusted
      {"127.0.0.1", "6.6.6.6, 198.51.100.7, 10.0.0.2", "198.51.100.7"},  // right-most untrusted
      {"127.0.0.1", "10.0.0.2, 127.0.0.1", "10.0.0.2"},                  // all trusted
      {"127.0.0.1", "6.6.6.6, junk", "127.0.0.1"},                       // malformed stops walk
      {"127.0.0.1", " 2001:DB8::1 ", "2001:db8::1"},                     // IPv6, canonical
      {"127.0.0.1", ",,", "127.0.0.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.peer + " | " + c.forwarded_for);
    EXPECT_EQ(ClientAddress(c.peer, c.forwarded_for, proxies), c.expected);
  }
}

}  // namespace
}  // namespace lyravine::services

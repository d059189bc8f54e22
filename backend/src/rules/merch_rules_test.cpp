#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "rules/catalogue_rule_cases.h"

namespace lyravine::rules {
namespace {

using namespace ::lyravine::rules::testing;  // NOLINT(google-build-using-namespace)

// Builds ava's item m9 with zero clicks and order_link spliced verbatim into the JSON, so each
// case varies only the link.
std::string Item(std::string_view order_link) {
  return R"({"id": "m9", "uid": "ava", "merchClicks": 0, "orderLink": ")" +
         std::string(order_link) + R"("})";
}

// "javascript:..." and a scheme-less link fail the prefix test, a missing link hands IsWebAddress
// a null field, 5 clicks fail IsZero, bob writing under ava fails CallerIs("uid"), and steps of 2
// or -1 fail StepsBy(..., 1).
TEST(MerchRulesTest, AllowsExactlyTheMerchFlows) {
  RuleCaseRunner runner(kCatalogueSeed);
  runner.ExpectAll({
      // Merch.
      {"", List("users/ava/merch"), kAllowed},
      {"", Get("users/ava/merch/m1"), kAllowed},
      {"ava", Create("users/ava/merch/m9", Item("https://shop.example/shirt")), kAllowed},
      {"ava", Create("users/ava/merch/m9", Item("http://shop.example/shirt")), kAllowed},
      {"ava", Create("users/ava/merch/m9", Item("javascript:alert(1)")), kDenied},
      {"ava", Create("users/ava/merch/m9", Item("shop.example/shirt")), kDenied, "no scheme"},
      {"ava", Create("users/ava/merch/m9", R"({"id": "m9", "uid": "ava", "merchClicks": 0})"),
       kDenied, "no order link"},
      {"ava",
       Create("users/ava/merch/m9",
              R"({"id": "m9", "uid": "ava", "merchClicks": 5, "orderLink": "https://s.example"})"),
       kDenied},
      {"bob", Create("users/ava/merch/m9", Item("https://shop.example/shirt")), kDenied},
      {"bob", Add("users/ava/merch/m1", "merchClicks", 1), kAllowed, "a view"},
      {"", Add("users/ava/merch/m1", "merchClicks", 1), kAllowed, "signed-out view"},
      {"bob", Add("users/ava/merch/m1", "merchClicks", 2), kDenied},
      {"bob", Add("users/ava/merch/m1", "merchClicks", -1), kDenied},
      {"ava", Add("users/ava/merch/m1", "merchClicks", 1), kDenied, "own views"},
      {"bob", Change("users/ava/merch/m1", R"({"title": "Mine"})"), kDenied},
      {"ava", Change("users/ava/merch/m1", R"({"title": "Hoodie"})"), kDenied},
      {"ava", Remove("users/ava/merch/m1"), kAllowed},
      {"bob", Remove("users/ava/merch/m1"), kDenied},
  });
}

}  // namespace
}  // namespace lyravine::rules

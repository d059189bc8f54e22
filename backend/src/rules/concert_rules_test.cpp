/*
 * Checks the concert rules against a seeded catalogue, with one expected verdict per caller and
 * operation.
 */
#include <gtest/gtest.h>

#include "rules/catalogue_rule_cases.h"

namespace lyravine::rules {
namespace {

using namespace ::lyravine::rules::testing;  // NOLINT(google-build-using-namespace)

TEST(ConcertRulesTest, AllowsExactlyTheConcertAndTourFlows) {
  RuleCaseRunner runner(kCatalogueSeed);
  // An empty uid is a signed-out caller. Top-level tours have no write rule, so every write to
  // them is denied. A tour date is created only by the artist named in the path and in artistID,
  // with id equal to the tourId. There is no update rule, so any change is denied.
  runner.ExpectAll({
      // Concerts: read by everyone, written by nobody but the backend.
      {"", List("tours"), kAllowed},
      {"ava", Create("tours/t9", R"({"geohash": "u33dc1"})"), kDenied},
      {"ava", Remove("tours/t1"), kDenied},
      // An artist's tour dates.
      {"", List("users/ava/tours"), kAllowed},
      {"ava", Create("users/ava/tours/t9", R"({"id": "t9", "artistID": "ava", "price": "9"})"),
       kAllowed},
      {"bob", Create("users/ava/tours/t9", R"({"id": "t9", "artistID": "ava"})"), kDenied},
      {"ava", Create("users/ava/tours/t9", R"({"id": "t8", "artistID": "ava"})"), kDenied},
      {"ava", Change("users/ava/tours/t1", R"({"price": "10"})"), kDenied, "never edited"},
      {"ava", Remove("users/ava/tours/t1"), kAllowed},
      {"bob", Remove("users/ava/tours/t1"), kDenied},
  });
}

}  // namespace
}  // namespace lyravine::rules

/*
 * Table-driven checks of the report rule: each row names a caller and one request, and
 * RuleCaseRunner compares the rules' answer with the expected one. Only creation has a predicate,
 * so all reads and later writes must come back denied.
 */
#include <gtest/gtest.h>

#include "rules/catalogue_rule_cases.h"

namespace lyravine::rules {
namespace {

using namespace ::lyravine::rules::testing;  // NOLINT(google-build-using-namespace)

// The four fields IsNewReport lets a creation change, with reporterUID equal to the caller "bob".
constexpr std::string_view kReport =
    R"({"reporterUID": "bob", "reportedUID": "ava", "reason": "Spam",
        "createdAt": {"$timestamp": 5}})";

TEST(ReportRulesTest, UsersFileReportsThatNoClientReads) {
  // r0 is seeded with service rights, so Get, Change and Remove reach an existing report and are
  // refused for lack of a predicate, not for absence.
  RuleCaseRunner runner(R"({"reports/r0": {"reporterUID": "bob", "reportedUID": "ava"}})");
  // The "reason": 3 row fails IsTextValue and also lacks createdAt; the "status" row fails
  // OnlyChanged.
  runner.ExpectAll({
      {"bob", Create("reports/r1", kReport), kAllowed},
      {"alice", Create("reports/r1", kReport), kDenied, "in someone else's name"},
      {"", Create("reports/r1", kReport), kDenied},
      {"bob",
       Create("reports/r1",
              R"({"reporterUID": "bob", "reportedUID": "ava", "reason": "Spam",
                  "createdAt": {"$timestamp": 5}, "status": "closed"})"),
       kDenied, "operator fields"},
      {"bob", Create("reports/r1", R"({"reporterUID": "bob", "reportedUID": "ava", "reason": 3})"),
       kDenied},
      {"bob", Get("reports/r0"), kDenied, "not even one's own"},
      {"bob", List("reports"), kDenied},
      {"bob", Change("reports/r0", R"({"reason": "Other"})"), kDenied},
      {"bob", Remove("reports/r0"), kDenied},
  });
}

}  // namespace
}  // namespace lyravine::rules

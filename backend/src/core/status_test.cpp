/*
 * Pins every Code's wire name, callable name and HTTP status against an independent table. Also
 * checks that the names are unique, the format of Status::ToString, and that an integer outside
 * the enum falls back to the internal row.
 */
#include "core/status.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>

namespace lyravine {
namespace {

// What clients read for each code: the SDK maps these names and statuses back to its errors,
// so none may change.
TEST(StatusCodes, WireNamesAndHttpStatusesOfEveryCode) {
  struct Row {
    Code code;
    int http_status;
    std::string_view name;
    std::string_view callable_name;
  };
  // This is a separate copy of kCodes in status.cpp, so a change to either table fails here.
  const Row rows[] = {
      {Code::kOk, 200, "ok", "OK"},
      {Code::kInvalidArgument, 400, "invalid-argument", "INVALID_ARGUMENT"},
      {Code::kNotFound, 404, "not-found", "NOT_FOUND"},
      {Code::kAlreadyExists, 409, "already-exists", "ALREADY_EXISTS"},
      {Code::kFailedPrecondition, 412, "failed-precondition", "FAILED_PRECONDITION"},
      {Code::kAborted, 409, "aborted", "ABORTED"},
      {Code::kPermissionDenied, 403, "permission-denied", "PERMISSION_DENIED"},
      {Code::kUnauthenticated, 401, "unauthenticated", "UNAUTHENTICATED"},
      {Code::kResourceExhausted, 429, "resource-exhausted", "RESOURCE_EXHAUSTED"},
      {Code::kUnavailable, 503, "unavailable", "UNAVAILABLE"},
      {Code::kInternal, 500, "internal", "INTERNAL"},
  };
  std::set<std::string_view> names;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(CodeName(row.code), row.name);
    EXPECT_EQ(CallableStatusName(row.code), row.callable_name);
    EXPECT_EQ(HttpStatusOf(row.code), row.http_status);
    // insert returns false on a duplicate, which would make two codes indistinguishable to
    // clients.
    EXPECT_TRUE(names.insert(CodeName(row.code)).second) << "two codes share a name";
  }
  EXPECT_EQ(Status(Code::kNotFound, "no song s1").ToString(), "not-found: no song s1");
  EXPECT_EQ(Status::Ok().ToString(), "ok");
}

TEST(StatusCodes, AValueOutsideTheEnumReadsAsInternal) {
  // 99 is past the eleven codes, so RowOf's range check picks the last row.
  const auto stray = static_cast<Code>(99);
  EXPECT_EQ(CodeName(stray), "internal");
  EXPECT_EQ(CallableStatusName(stray), "INTERNAL");
  EXPECT_EQ(HttpStatusOf(stray), 500);
}

}  // namespace
}  // namespace lyravine

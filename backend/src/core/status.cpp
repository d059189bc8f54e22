#include "core/status.h"

#include <array>
#include <cstddef>

namespace lyravine {
namespace {

// Everything a code is called on the wire, in the order of the enum, so that a code indexes
// its own row.
struct CodeRow {
  Code code;
  int http_status;
  std::string_view name;           // documents, accounts and listens: {"code": name}
  std::string_view callable_name;  // callable functions: {"error": {"status": callable_name}}
};

constexpr std::array<CodeRow, 11> kCodes = {{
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
}};

constexpr bool RowsFollowTheEnum() {
  for (std::size_t i = 0; i < kCodes.size(); ++i) {
    if (static_cast<std::size_t>(kCodes[i].code) != i) return false;
  }
  return kCodes.back().code == Code::kInternal;
}
static_assert(RowsFollowTheEnum(), "kCodes needs one row per Code, in the order of the enum");

// The row of `code`; a value outside the enum reads as internal.
const CodeRow& RowOf(Code code) {
  const auto index = static_cast<std::size_t>(code);
  return index < kCodes.size() ? kCodes[index] : kCodes.back();
}

}  // namespace

std::string_view CodeName(Code code) { return RowOf(code).name; }

int HttpStatusOf(Code code) { return RowOf(code).http_status; }

std::string_view CallableStatusName(Code code) { return RowOf(code).callable_name; }

std::string Status::ToString() const {
  if (ok()) return "ok";
  return std::string(CodeName(code_)) + ": " + message_;
}

}  // namespace lyravine

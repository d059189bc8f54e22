// Runs a step when the scope it was declared in ends, whichever way: a start-up that fails
// half-way returns, and what it started stops again without a stop call before every return.
// Locals go in reverse order, so a guard declared right after what it stops runs after
// everything started later is gone.
#pragma once

#include <utility>

namespace lyravine::cli {

template <typename Step>
class [[nodiscard]] ScopeGuard {
 public:
  explicit ScopeGuard(Step step) : step_(std::move(step)) {}
  ~ScopeGuard() { step_(); }
  ScopeGuard(const ScopeGuard&) = delete;
  ScopeGuard& operator=(const ScopeGuard&) = delete;

 private:
  Step step_;
};

}  // namespace lyravine::cli

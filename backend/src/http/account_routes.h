// The account routes under /auth/v1: POST JSON operations on e-mail and password accounts.
// Operations run on worker threads and answer through the Responder, so the io threads stay
// free for reads: those that hash passwords on one pool, the rest (refresh, sign-out, ...) on
// another, so that a backlog of hashing never delays them. Both pools serve client addresses in
// turn and refuse work past their bounds (auth/too-many-requests).
#pragma once

#include <string>
#include <vector>

#include "auth/account_service.h"
#include "auth/caller.h"
#include "auth/work_queue.h"
#include "http/api.h"

namespace lyravine::http {

// The answer for a failed Status; account errors ("auth/..." messages) carry their own code.
ApiResponse AuthErrorResponse(const Status& status);

class AccountRoutes final : public Routes {
 public:
  // `service` must outlive the routes. The client address of a request believes
  // X-Forwarded-For only from `trusted_proxies`.
  AccountRoutes(auth::AccountService& service, auth::CallerResolver resolve_caller,
                std::vector<std::string> trusted_proxies);

  bool Handle(const ApiRequest& request, Responder& respond) override;

 private:
  auth::AccountService& service_;
  auth::CallerResolver resolve_caller_;
  std::vector<std::string> trusted_proxies_;
  auth::WorkQueue hashing_;
  auth::WorkQueue sessions_;
};

}  // namespace lyravine::http

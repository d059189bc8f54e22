// The account routes under /auth/v1: POST JSON operations on e-mail and password accounts.
// Operations that hash passwords or commit run on a small pool of worker threads and answer
// through the Responder, so the io threads stay free for reads.
#pragma once

#include "auth/account_service.h"
#include "auth/caller.h"
#include "auth/work_queue.h"
#include "http/api.h"

namespace lyravine::http {

// The answer for a failed Status; account errors ("auth/..." messages) carry their own code.
ApiResponse AuthErrorResponse(const Status& status);

class AccountRoutes final : public Routes {
 public:
  // `service` must outlive the routes.
  AccountRoutes(auth::AccountService& service, auth::CallerResolver resolve_caller);

  bool Handle(const ApiRequest& request, Responder& respond) override;

 private:
  auth::AccountService& service_;
  auth::CallerResolver resolve_caller_;
  auth::WorkQueue workers_;
};

}  // namespace lyravine::http

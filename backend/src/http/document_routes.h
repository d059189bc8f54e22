// The document routes under /v1: reads, batch reads, queries, counts and commits.
#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "auth/caller.h"
#include "http/api.h"
#include "rules/client_documents.h"
#include "rules/counter_throttle.h"

namespace lyravine::http {

class DocumentRoutes final : public Routes {
 public:
  // `documents` must outlive the routes. Every request acts as the caller its Authorization
  // header names, through the access rules. Commits that raise counters clients keep pass the
  // counter throttle, which tells signed-out callers apart by their client address (believing
  // X-Forwarded-For only from `trusted_proxies`).
  DocumentRoutes(rules::ClientDocuments& documents, auth::CallerResolver resolve_caller,
                 std::vector<std::string> trusted_proxies)
      : documents_(documents),
        resolve_caller_(std::move(resolve_caller)),
        trusted_proxies_(std::move(trusted_proxies)) {}

  bool Handle(const ApiRequest& request, Responder& respond) override;

 private:
  ApiResponse GetDocuments(const auth::Caller& caller, std::string_view encoded_path);
  ApiResponse BatchGet(const auth::Caller& caller, const nlohmann::json& body);
  ApiResponse RunQuery(const auth::Caller& caller, const nlohmann::json& body);
  ApiResponse Count(const auth::Caller& caller, const nlohmann::json& body);
  void Commit(const auth::Caller& caller, const std::string& client_address,
              const nlohmann::json& body, Responder respond);

  rules::ClientDocuments& documents_;
  auth::CallerResolver resolve_caller_;
  std::vector<std::string> trusted_proxies_;
  // Shared with the answers of commits in flight, which hand back the raises of failed ones.
  std::shared_ptr<rules::CounterThrottle> counter_throttle_ =
      std::make_shared<rules::CounterThrottle>();
};

}  // namespace lyravine::http

// The document routes under /v1: reads, batch reads, queries, counts and commits.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "auth/caller.h"
#include "http/api.h"
#include "rules/client_documents.h"

namespace lyravine::http {

class DocumentRoutes final : public Routes {
 public:
  // `documents` must outlive the routes. Every request acts as the caller its Authorization
  // header names, through the access rules.
  DocumentRoutes(rules::ClientDocuments& documents, auth::CallerResolver resolve_caller)
      : documents_(documents), resolve_caller_(std::move(resolve_caller)) {}

  bool Handle(const ApiRequest& request, Responder& respond) override;

 private:
  ApiResponse GetDocuments(const auth::Caller& caller, std::string_view encoded_path);
  ApiResponse BatchGet(const auth::Caller& caller, const nlohmann::json& body);
  ApiResponse RunQuery(const auth::Caller& caller, const nlohmann::json& body);
  ApiResponse Count(const auth::Caller& caller, const nlohmann::json& body);
  void Commit(const auth::Caller& caller, const nlohmann::json& body, Responder respond);

  rules::ClientDocuments& documents_;
  auth::CallerResolver resolve_caller_;
};

}  // namespace lyravine::http

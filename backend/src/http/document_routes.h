// The document routes under /v1: reads, batch reads, queries, counts and commits.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "docs/database.h"
#include "http/api.h"

namespace lyravine::http {

class DocumentRoutes final : public Routes {
 public:
  // `database` must outlive the routes.
  explicit DocumentRoutes(docs::Database& database) : database_(database) {}

  bool Handle(const ApiRequest& request, Responder& respond) override;

 private:
  ApiResponse GetDocuments(std::string_view encoded_path);
  ApiResponse BatchGet(const nlohmann::json& body);
  ApiResponse RunQuery(const nlohmann::json& body);
  ApiResponse Count(const nlohmann::json& body);
  void Commit(const nlohmann::json& body, Responder respond);

  docs::Database& database_;
};

}  // namespace lyravine::http

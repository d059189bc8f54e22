// The JSON routes of the service over one database: health, documents, batch reads, queries,
// counts and commits. Transport-free, so that the HTTP session only moves bytes.
#pragma once

#include <boost/beast/http/verb.hpp>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "core/status.h"
#include "docs/database.h"

namespace lyravine::http {

struct ApiResponse {
  unsigned status = 200;
  std::string body;  // JSON
};

// The answer for a failed Status: its HTTP status and {"code","message"}.
ApiResponse ErrorResponse(const Status& status);

// Receives the answer of one request.
using Responder = std::function<void(ApiResponse)>;

class Api {
 public:
  // `database` must outlive the Api.
  explicit Api(docs::Database& database) : database_(database) {}

  // Answers one request. `respond` runs exactly once: before Handle returns for reads and
  // refusals, or later on the database's writer thread once a commit is durable or failed.
  void Handle(boost::beast::http::verb method, std::string_view target, std::string_view body,
              Responder respond);

 private:
  ApiResponse GetDocuments(std::string_view encoded_path);
  ApiResponse BatchGet(const nlohmann::json& body);
  ApiResponse RunQuery(const nlohmann::json& body);
  ApiResponse Count(const nlohmann::json& body);
  void Commit(const nlohmann::json& body, Responder respond);

  docs::Database& database_;
};

}  // namespace lyravine::http

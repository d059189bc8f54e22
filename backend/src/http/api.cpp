#include "http/api.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "core/value_codec.h"
#include "http/query_codec.h"
#include "http/response_codec.h"
#include "http/target.h"
#include "http/write_codec.h"

namespace lyravine::http {
namespace {

using boost::beast::http::verb;

constexpr std::string_view kDocumentsPrefix = "/v1/documents/";

// 405 keeps the invalid-argument code: the request is wrong, not the resource.
ApiResponse MethodNotAllowed(std::string_view path, std::string_view allowed) {
  ApiResponse response =
      ErrorResponse(InvalidArgument(std::string(path) + " accepts only " + std::string(allowed)));
  response.status = 405;
  return response;
}

ApiResponse Ok(std::string body) { return ApiResponse{200, std::move(body)}; }

}  // namespace

ApiResponse ErrorResponse(const Status& status) {
  return ApiResponse{static_cast<unsigned>(HttpStatusOf(status.code())), EncodeError(status)};
}

void Api::Handle(verb method, std::string_view target, std::string_view body, Responder respond) {
  const std::string_view path = TargetPath(target);
  if (path == "/healthz") {
    respond(method == verb::get ? Ok(R"({"status":"ok"})") : MethodNotAllowed(path, "GET"));
    return;
  }
  if (path.starts_with(kDocumentsPrefix) || path == "/v1/documents") {
    if (method != verb::get) return respond(MethodNotAllowed(path, "GET"));
    const std::string_view rest =
        path.size() > kDocumentsPrefix.size() ? path.substr(kDocumentsPrefix.size()) : "";
    return respond(GetDocuments(rest));
  }
  if (path == "/v1/listen") {
    return respond(ErrorResponse(InvalidArgument("/v1/listen needs a WebSocket upgrade")));
  }
  const bool known =
      path == "/v1/batchGet" || path == "/v1/query" || path == "/v1/count" || path == "/v1/commit";
  if (!known) {
    return respond(ErrorResponse(NotFound("no route for " + std::string(path.substr(0, 200)))));
  }
  if (method != verb::post) return respond(MethodNotAllowed(path, "POST"));
  Result<nlohmann::json> json = ParseJson(body);
  if (!json.ok()) return respond(ErrorResponse(json.status()));
  if (path == "/v1/batchGet") return respond(BatchGet(*json));
  if (path == "/v1/query") return respond(RunQuery(*json));
  if (path == "/v1/count") return respond(Count(*json));
  Commit(*json, std::move(respond));
}

ApiResponse Api::GetDocuments(std::string_view encoded_path) {
  Result<ResourcePath> path = DecodeResourcePath(encoded_path);
  if (!path.ok()) return ErrorResponse(path.status());
  if (path->is_collection()) {
    Result<std::vector<Document>> documents = database_.List(*path);
    if (!documents.ok()) return ErrorResponse(documents.status());
    return Ok(EncodeDocuments(*documents));
  }
  Result<docs::DocumentRead> read = database_.Get(*path);
  if (!read.ok()) return ErrorResponse(read.status());
  std::string out;
  AppendDocumentRead(out, *read);
  return Ok(std::move(out));
}

ApiResponse Api::BatchGet(const nlohmann::json& body) {
  Result<std::vector<ResourcePath>> paths = ParseBatchGetRequest(body);
  if (!paths.ok()) return ErrorResponse(paths.status());
  Result<std::vector<docs::DocumentRead>> reads = database_.GetAll(*paths);
  if (!reads.ok()) return ErrorResponse(reads.status());
  return Ok(EncodeDocumentReads(*reads));
}

ApiResponse Api::RunQuery(const nlohmann::json& body) {
  Result<query::Query> query = ParseQueryRequest(body);
  if (!query.ok()) return ErrorResponse(query.status());
  Result<std::vector<Document>> documents = database_.RunQuery(*query);
  if (!documents.ok()) return ErrorResponse(documents.status());
  return Ok(EncodeDocuments(*documents));
}

ApiResponse Api::Count(const nlohmann::json& body) {
  Result<query::Query> query = ParseQueryRequest(body);
  if (!query.ok()) return ErrorResponse(query.status());
  Result<int64_t> count = database_.Count(*query);
  if (!count.ok()) return ErrorResponse(count.status());
  return Ok(EncodeCount(*count));
}

void Api::Commit(const nlohmann::json& body, Responder respond) {
  Result<std::vector<docs::Write>> writes = ParseCommitRequest(body);
  if (!writes.ok()) return respond(ErrorResponse(writes.status()));
  database_.CommitAsync(
      std::move(writes).value(), [respond = std::move(respond)](Result<docs::CommitResult> result) {
        respond(result.ok() ? Ok(EncodeCommitResult(*result)) : ErrorResponse(result.status()));
      });
}

}  // namespace lyravine::http

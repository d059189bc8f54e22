#include "http/document_routes.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "core/value_codec.h"
#include "http/query_codec.h"
#include "http/reserved_paths.h"
#include "http/response_codec.h"
#include "http/target.h"
#include "http/write_codec.h"

namespace lyravine::http {
namespace {

using boost::beast::http::verb;

constexpr std::string_view kDocumentsPrefix = "/v1/documents/";

ApiResponse Ok(std::string body) { return ApiResponse{.body = std::move(body)}; }

}  // namespace

bool DocumentRoutes::Handle(const ApiRequest& request, Responder& respond) {
  const std::string_view path = request.path;
  if (path.starts_with(kDocumentsPrefix) || path == "/v1/documents") {
    if (request.method != verb::get) {
      respond(MethodNotAllowed(path, "GET"));
      return true;
    }
    const std::string_view rest =
        path.size() > kDocumentsPrefix.size() ? path.substr(kDocumentsPrefix.size()) : "";
    respond(GetDocuments(rest));
    return true;
  }
  if (path == "/v1/listen") {
    respond(ErrorResponse(InvalidArgument("/v1/listen needs a WebSocket upgrade")));
    return true;
  }
  const bool known =
      path == "/v1/batchGet" || path == "/v1/query" || path == "/v1/count" || path == "/v1/commit";
  if (!known) return false;
  if (request.method != verb::post) {
    respond(MethodNotAllowed(path, "POST"));
    return true;
  }
  Result<nlohmann::json> json = ParseJson(request.body);
  if (!json.ok()) {
    respond(ErrorResponse(json.status()));
  } else if (path == "/v1/batchGet") {
    respond(BatchGet(*json));
  } else if (path == "/v1/query") {
    respond(RunQuery(*json));
  } else if (path == "/v1/count") {
    respond(Count(*json));
  } else {
    Commit(*json, std::move(respond));
  }
  return true;
}

ApiResponse DocumentRoutes::GetDocuments(std::string_view encoded_path) {
  Result<ResourcePath> path = DecodeResourcePath(encoded_path);
  if (!path.ok()) return ErrorResponse(path.status());
  if (Status reserved = CheckNotReserved(*path); !reserved.ok()) return ErrorResponse(reserved);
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

ApiResponse DocumentRoutes::BatchGet(const nlohmann::json& body) {
  Result<std::vector<ResourcePath>> paths = ParseBatchGetRequest(body);
  if (!paths.ok()) return ErrorResponse(paths.status());
  for (const ResourcePath& path : *paths) {
    if (Status reserved = CheckNotReserved(path); !reserved.ok()) return ErrorResponse(reserved);
  }
  Result<std::vector<docs::DocumentRead>> reads = database_.GetAll(*paths);
  if (!reads.ok()) return ErrorResponse(reads.status());
  return Ok(EncodeDocumentReads(*reads));
}

ApiResponse DocumentRoutes::RunQuery(const nlohmann::json& body) {
  Result<query::Query> query = ParseQueryRequest(body);
  if (!query.ok()) return ErrorResponse(query.status());
  if (Status reserved = CheckNotReserved(query->collection); !reserved.ok()) {
    return ErrorResponse(reserved);
  }
  Result<std::vector<Document>> documents = database_.RunQuery(*query);
  if (!documents.ok()) return ErrorResponse(documents.status());
  return Ok(EncodeDocuments(*documents));
}

ApiResponse DocumentRoutes::Count(const nlohmann::json& body) {
  Result<query::Query> query = ParseQueryRequest(body);
  if (!query.ok()) return ErrorResponse(query.status());
  if (Status reserved = CheckNotReserved(query->collection); !reserved.ok()) {
    return ErrorResponse(reserved);
  }
  Result<int64_t> count = database_.Count(*query);
  if (!count.ok()) return ErrorResponse(count.status());
  return Ok(EncodeCount(*count));
}

void DocumentRoutes::Commit(const nlohmann::json& body, Responder respond) {
  Result<std::vector<docs::Write>> writes = ParseCommitRequest(body);
  if (!writes.ok()) return respond(ErrorResponse(writes.status()));
  for (const docs::Write& write : *writes) {
    if (Status reserved = CheckNotReserved(write.path); !reserved.ok()) {
      return respond(ErrorResponse(reserved));
    }
  }
  database_.CommitAsync(
      std::move(writes).value(), [respond = std::move(respond)](Result<docs::CommitResult> result) {
        respond(result.ok() ? Ok(EncodeCommitResult(*result)) : ErrorResponse(result.status()));
      });
}

}  // namespace lyravine::http

/*
 * Dispatches the /v1 document endpoints. GET reads single documents or collections under
 * /v1/documents; POST with a JSON body serves batchGet, query, count and commit. Each handler
 * resolves the caller, refuses reserved paths before touching the store, and turns every failure
 * into an error answer. Only commits run asynchronously; they pass the counter throttle first and
 * hand their grant back if the commit fails. Returning false leaves an unknown path to the next
 * route family.
 */
#include "http/document_routes.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "core/clock.h"
#include "core/value_codec.h"
#include "http/query_codec.h"
#include "http/request_caller.h"
#include "http/reserved_paths.h"
#include "http/response_codec.h"
#include "http/target.h"
#include "http/write_codec.h"
#include "services/client_address.h"

namespace lyravine::http {
namespace {

using boost::beast::http::verb;

constexpr std::string_view kDocumentsPrefix = "/v1/documents/";

ApiResponse Ok(std::string body) { return ApiResponse{.body = std::move(body)}; }

}  // namespace

bool DocumentRoutes::Handle(const ApiRequest& request, Responder& respond) {
  const std::string_view path = request.path;
  // Both "/v1/documents" and everything below it are claimed here, so a wrong method gets 405
  // instead of falling through.
  if (path.starts_with(kDocumentsPrefix) || path == "/v1/documents") {
    if (request.method != verb::get) {
      respond(MethodNotAllowed(path, "GET"));
      return true;
    }
    // For example, "/v1/documents/rooms/a" gives "rooms/a", while "/v1/documents" and
    // "/v1/documents/" both give "".
    const std::string_view rest =
        path.size() > kDocumentsPrefix.size() ? path.substr(kDocumentsPrefix.size()) : "";
    Result<auth::Caller> caller = ResolveCaller(resolve_caller_, request);
    respond(caller.ok() ? GetDocuments(*caller, rest) : ErrorResponse(caller.status()));
    return true;
  }
  // A plain HTTP request to /v1/listen gets invalid-argument, naming the upgrade it lacks, instead
  // of falling through to not-found.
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
  Result<auth::Caller> caller = ResolveCaller(resolve_caller_, request);
  // The caller and the body are both evaluated before either is checked, so when both fail, the
  // caller's error is the one answered.
  Result<nlohmann::json> json = ParseJson(request.body);
  if (!caller.ok()) {
    respond(ErrorResponse(caller.status()));
  } else if (!json.ok()) {
    respond(ErrorResponse(json.status()));
  } else if (path == "/v1/batchGet") {
    respond(BatchGet(*caller, *json));
  } else if (path == "/v1/query") {
    respond(RunQuery(*caller, *json));
  } else if (path == "/v1/count") {
    respond(Count(*caller, *json));
  } else {
    // The client address is worked out only for commits, where the counter throttle uses it.
    // X-Forwarded-For counts only when the peer is one of trusted_proxies_.
    const std::string client_address =
        services::ClientAddress(request.remote_address, request.ForwardedFor(), trusted_proxies_);
    // respond is moved into Commit because the answer may come later, from the commit's callback.
    // Handle still returns true at once.
    Commit(*caller, client_address, *json, std::move(respond));
  }
  return true;
}

ApiResponse DocumentRoutes::GetDocuments(const auth::Caller& caller,
                                         std::string_view encoded_path) {
  Result<ResourcePath> path = DecodeResourcePath(encoded_path);
  if (!path.ok()) return ErrorResponse(path.status());
  if (Status reserved = CheckNotReserved(*path); !reserved.ok()) return ErrorResponse(reserved);
  // A collection path lists its documents; any other path reads one document.
  if (path->is_collection()) {
    Result<std::vector<Document>> documents = documents_.List(caller, *path);
    if (!documents.ok()) return ErrorResponse(documents.status());
    return Ok(EncodeDocuments(*documents));
  }
  Result<docs::DocumentRead> read = documents_.Get(caller, *path);
  if (!read.ok()) return ErrorResponse(read.status());
  std::string out;
  AppendDocumentRead(out, *read);
  return Ok(std::move(out));
}

ApiResponse DocumentRoutes::BatchGet(const auth::Caller& caller, const nlohmann::json& body) {
  Result<std::vector<ResourcePath>> paths = ParseBatchGetRequest(body);
  if (!paths.ok()) return ErrorResponse(paths.status());
  // A single reserved path refuses the whole batch before any read happens.
  for (const ResourcePath& path : *paths) {
    if (Status reserved = CheckNotReserved(path); !reserved.ok()) return ErrorResponse(reserved);
  }
  Result<std::vector<docs::DocumentRead>> reads = documents_.GetAll(caller, *paths);
  if (!reads.ok()) return ErrorResponse(reads.status());
  return Ok(EncodeDocumentReads(*reads));
}

ApiResponse DocumentRoutes::RunQuery(const auth::Caller& caller, const nlohmann::json& body) {
  Result<query::Query> query = ParseQueryRequest(body);
  if (!query.ok()) return ErrorResponse(query.status());
  if (Status reserved = CheckNotReserved(query->collection); !reserved.ok()) {
    return ErrorResponse(reserved);
  }
  Result<std::vector<Document>> documents = documents_.RunQuery(caller, *query);
  if (!documents.ok()) return ErrorResponse(documents.status());
  return Ok(EncodeDocuments(*documents));
}

ApiResponse DocumentRoutes::Count(const auth::Caller& caller, const nlohmann::json& body) {
  Result<query::Query> query = ParseQueryRequest(body);
  if (!query.ok()) return ErrorResponse(query.status());
  if (Status reserved = CheckNotReserved(query->collection); !reserved.ok()) {
    return ErrorResponse(reserved);
  }
  Result<int64_t> count = documents_.Count(caller, *query);
  if (!count.ok()) return ErrorResponse(count.status());
  return Ok(EncodeCount(*count));
}

void DocumentRoutes::Commit(const auth::Caller& caller, const std::string& client_address,
                            const nlohmann::json& body, Responder respond) {
  Result<std::vector<docs::Write>> writes = ParseCommitRequest(body);
  // Responder returns void, so `return respond(...)` answers and ends the method in one step.
  if (!writes.ok()) return respond(ErrorResponse(writes.status()));
  for (const docs::Write& write : *writes) {
    if (Status reserved = CheckNotReserved(write.path); !reserved.ok()) {
      return respond(ErrorResponse(reserved));
    }
  }
  // Admission happens before the commit starts and uses the current system time. When it is
  // refused, the throttle's error is answered and nothing is written.
  Result<rules::CounterThrottle::Grant> raises =
      counter_throttle_->Admit(caller, client_address, *writes, SystemClock().Now());
  if (!raises.ok()) return respond(ErrorResponse(raises.status()));
  // The callback holds its own reference to the throttle and the admitted raises. A failed commit
  // releases them back; a successful one keeps them counted.
  documents_.CommitAsync(
      caller, std::move(writes).value(),
      [respond = std::move(respond), throttle = counter_throttle_,
       raises = std::move(raises).value()](Result<docs::CommitResult> result) {
        if (!result.ok()) throttle->Release(raises);
        respond(result.ok() ? Ok(EncodeCommitResult(*result)) : ErrorResponse(result.status()));
      });
}

}  // namespace lyravine::http

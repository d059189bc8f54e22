// The routes of the service, transport-free, so that the HTTP session only moves bytes. Each
// family of routes (documents, and later accounts, files, functions, small services) lives in
// its own Routes object; the Api asks each in turn.
#pragma once

#include <boost/beast/http/fields.hpp>
#include <boost/beast/http/verb.hpp>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/status.h"

namespace lyravine::http {

struct ApiRequest {
  boost::beast::http::verb method = boost::beast::http::verb::get;
  std::string_view target;  // as sent, with the query string
  std::string_view path;    // the target without the query string, not decoded
  std::string_view body;
  const boost::beast::http::fields* headers = nullptr;  // never null while handled
  std::string remote_address;                           // the peer's IP address

  // A header's value, or "" when absent.
  std::string_view Header(boost::beast::http::field name) const;
  // Every X-Forwarded-For line joined in order, as one comma-separated list.
  std::string ForwardedFor() const;
};

struct FileSlice;  // http/file_slice_body.h

struct ApiResponse {
  unsigned status = 200;
  std::string body;  // JSON unless content_type says otherwise
  std::string content_type = "application/json";
  std::vector<std::pair<std::string, std::string>> headers;  // added to the answer
  // When set, the answer's body is read from this file slice instead of `body`.
  std::shared_ptr<const FileSlice> file;
};

// The answer for a failed Status: its HTTP status and {"code","message"}.
ApiResponse ErrorResponse(const Status& status);
// 405, keeping the invalid-argument code: the request is wrong, not the resource.
ApiResponse MethodNotAllowed(std::string_view path, std::string_view allowed);

// Receives the answer of one request; runs exactly once.
using Responder = std::function<void(ApiResponse)>;

// One family of routes.
class Routes {
 public:
  virtual ~Routes() = default;
  // Answers `request` through `respond` and returns true when its path belongs to this family;
  // returns false without touching `respond` otherwise. `respond` may run later on another
  // thread (commits answer from the database's writer thread).
  virtual bool Handle(const ApiRequest& request, Responder& respond) = 0;
};

class Api {
 public:
  explicit Api(std::vector<std::unique_ptr<Routes>> routes) : routes_(std::move(routes)) {}

  // Answers /healthz, then asks each family in order; 404 when none takes the path.
  void Handle(const ApiRequest& request, Responder respond);

 private:
  std::vector<std::unique_ptr<Routes>> routes_;
};

}  // namespace lyravine::http

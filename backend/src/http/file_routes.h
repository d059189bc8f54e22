// The file routes under /files/v1: simple and resumable uploads, downloads by token (with
// Range), download addresses and deletes. The logic lives in files::ObjectStore; these routes
// only translate HTTP.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "auth/caller.h"
#include "files/object_store.h"
#include "http/api.h"

namespace lyravine::http {

class FileRoutes final : public Routes {
 public:
  // `store` must outlive the routes. `public_url` ("http://host:port", no trailing "/") is the
  // base of download addresses; when empty, the request's Host header is used.
  FileRoutes(files::ObjectStore& store, auth::CallerResolver resolver, std::string public_url)
      : store_(store), resolver_(std::move(resolver)), public_url_(std::move(public_url)) {}

  bool Handle(const ApiRequest& request, Responder& respond) override;

 private:
  ApiResponse Download(const ApiRequest& request, const std::string& path);
  ApiResponse Upload(const ApiRequest& request, const auth::Caller& caller,
                     const std::string& path);
  ApiResponse StartUpload(const ApiRequest& request, const auth::Caller& caller);
  ApiResponse SendChunk(const ApiRequest& request, const auth::Caller& caller,
                        std::string_view session_id);
  ApiResponse DownloadUrl(const ApiRequest& request, const auth::Caller& caller);
  ApiResponse Delete(const ApiRequest& request, const auth::Caller& caller);
  // The JSON that describes a stored object, with its download address.
  nlohmann::json Describe(const ApiRequest& request, const files::ObjectInfo& info) const;
  std::string AddressOf(const ApiRequest& request, const files::ObjectInfo& info) const;

  files::ObjectStore& store_;
  auth::CallerResolver resolver_;
  std::string public_url_;
};

}  // namespace lyravine::http

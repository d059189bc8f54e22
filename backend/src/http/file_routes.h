// The file routes under /files/v1: simple and resumable uploads, downloads by address or grant
// (with Range), download and granted addresses, and deletes. The logic lives in
// files::ObjectStore; these routes translate HTTP, and run everything that writes to the disk on
// a few worker threads so that the io threads stay free for downloads.
#pragma once

#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "auth/caller.h"
#include "core/clock.h"
#include "files/disk_workers.h"
#include "files/object_grants.h"
#include "files/object_store.h"
#include "http/api.h"

namespace lyravine::http {

class FileRoutes final : public Routes {
 public:
  // `store` and `clock` must outlive the routes. `public_url` ("http://host:port", no trailing
  // "/") is the base of download addresses; when empty, the request's Host header is used.
  // `grants` signs and checks the grants of granted addresses.
  FileRoutes(files::ObjectStore& store, auth::CallerResolver resolver, std::string public_url,
             files::GrantSigner grants, Clock& clock);

  bool Handle(const ApiRequest& request, Responder& respond) override;

 private:
  // Answers through `respond` once `work` has run on a disk worker; answers resource-exhausted
  // at once when too many jobs wait.
  void OnDiskWorker(Responder& respond, std::function<ApiResponse()> work);
  ApiResponse Download(const ApiRequest& request, const std::string& path);
  // The object a download names: by grant (`?grant=`), or by address (`?token=`) with the
  // caller of an Authorization header, if any, as the reader.
  Result<files::OpenObject> OpenRequested(const ApiRequest& request, const std::string& path);
  ApiResponse Upload(const ApiRequest& request, const auth::Caller& caller,
                     const std::string& path);
  ApiResponse StartUpload(const ApiRequest& request, const auth::Caller& caller);
  ApiResponse SendChunk(const ApiRequest& request, const auth::Caller& caller,
                        std::string_view session_id);
  ApiResponse QueryUpload(const auth::Caller& caller, std::string_view session_id);
  ApiResponse DownloadUrl(const ApiRequest& request, const auth::Caller& caller);
  ApiResponse GrantUrl(const ApiRequest& request, const auth::Caller& caller);
  ApiResponse Delete(const ApiRequest& request, const auth::Caller& caller);
  // The JSON that describes a stored object, with its download address.
  nlohmann::json Describe(const ApiRequest& request, const files::ObjectInfo& info) const;
  std::string BaseOf(const ApiRequest& request) const;

  files::ObjectStore& store_;
  auth::CallerResolver resolver_;
  std::string public_url_;
  files::GrantSigner grants_;
  Clock& clock_;
  files::DiskWorkers workers_;
};

}  // namespace lyravine::http

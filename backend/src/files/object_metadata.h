// The records the object store keeps in the database: one document per object in "__objects"
// and one per unfinished resumable upload in "__uploads". Both collections are reserved, so
// clients never see them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/document.h"
#include "core/resource_path.h"
#include "core/status.h"
#include "core/value.h"

namespace lyravine::files {

// The content type of an object stored without one.
inline constexpr std::string_view kDefaultContentType = "application/octet-stream";

struct ObjectInfo {
  std::string path;
  std::string content_type;
  uint64_t size = 0;
  std::string uploader;  // the uploader's uid; "" for the service
  Timestamp created;
  std::string sha256;   // lowercase hex
  std::string token;    // the download token
  std::string file_id;  // the name of the bytes under <data>/objects/
};

struct UploadSession {
  std::string id;
  std::string path;
  std::string content_type;
  uint64_t size = 0;  // declared at start
  std::string uploader;
  Timestamp expires;
};

// "__objects/<sha256 of the path>": hashing keeps any valid object path a valid document id.
ResourcePath ObjectDocumentPath(std::string_view object_path);
ResourcePath ObjectsCollection();
ResourcePath UploadDocumentPath(std::string_view session_id);
ResourcePath UploadsCollection();

Map ToFields(const ObjectInfo& info);
Map ToFields(const UploadSession& session);
// internal when a stored record lacks a field or has the wrong type.
Result<ObjectInfo> ObjectFromDocument(const Document& document);
Result<UploadSession> UploadFromDocument(const Document& document);

}  // namespace lyravine::files

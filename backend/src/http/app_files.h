// The files of the built client that `serve --app DIR` offers at "/": which file a request
// path names, and its content type. Only regular files inside DIR are ever named.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/status.h"

namespace lyravine::http {

class AppFiles {
 public:
  // invalid-argument when `root` is not an existing directory. The root is resolved once
  // (symbolic links followed), so that later checks compare real locations.
  static Result<AppFiles> Open(const std::filesystem::path& root);

  // The real location of the file a request path ("/" is "/index.html") names. not-found for
  // paths with bad escapes, empty, "." or ".." segments, hidden names (a leading "."), NUL or
  // "\", for directories and missing files, and for files whose real location, after
  // following symbolic links, is outside the root.
  Result<std::filesystem::path> Resolve(std::string_view request_path) const;

  const std::filesystem::path& root() const { return root_; }

 private:
  explicit AppFiles(std::filesystem::path root) : root_(std::move(root)) {}

  std::filesystem::path root_;
};

// The Content-Type of a file by its extension; application/octet-stream when unknown.
std::string_view ContentTypeFor(const std::filesystem::path& file);

// How a file of DIR is answered, beside its caching header.
struct AppFileAnswer {
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;
};

// The client's own build output (HTML, script, style, JSON and manifests, source maps, fonts,
// raster images, icons, SVG, WebAssembly) keeps its type. Any other file (PDF, audio, video,
// text, unknown) is not part of the client, so it is answered like an uploaded object:
// application/octet-stream as an attachment. Every answer carries X-Content-Type-Options:
// nosniff; SVG and the other files also a Content-Security-Policy sandbox, so that opening one
// directly runs no script on the service's origin.
AppFileAnswer AnswerFor(const std::filesystem::path& file);

}  // namespace lyravine::http

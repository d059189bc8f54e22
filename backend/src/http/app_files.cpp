#include "http/app_files.h"

#include <algorithm>
#include <array>
#include <string>
#include <system_error>
#include <utility>

#include "http/target.h"

namespace lyravine::http {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 24> kContentTypes = {{
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".mjs", "text/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".json", "application/json"},
    {".map", "application/json"},
    {".webmanifest", "application/manifest+json"},
    {".txt", "text/plain; charset=utf-8"},
    {".svg", "image/svg+xml"},
    {".png", "image/png"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".gif", "image/gif"},
    {".webp", "image/webp"},
    {".ico", "image/x-icon"},
    {".woff", "font/woff"},
    {".woff2", "font/woff2"},
    {".ttf", "font/ttf"},
    {".wasm", "application/wasm"},
    {".pdf", "application/pdf"},
    {".mp3", "audio/mpeg"},
    {".wav", "audio/wav"},
    {".m4a", "audio/mp4"},
    {".mp4", "video/mp4"},
}};

Status Missing(std::string_view request_path) {
  return NotFound("no app file at " + std::string(request_path.substr(0, 200)));
}

// A decoded segment that may name an entry of the root: no traversal, no hidden names, and no
// characters that a decoded segment could use to smuggle in another separator.
bool IsPlainSegment(std::string_view segment) {
  return !segment.empty() && segment.front() != '.' &&
         segment.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

bool IsInside(const std::filesystem::path& root, const std::filesystem::path& file) {
  return std::mismatch(root.begin(), root.end(), file.begin(), file.end()).first == root.end();
}

}  // namespace

Result<AppFiles> AppFiles::Open(const std::filesystem::path& root) {
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::canonical(root, error);
  if (error || !std::filesystem::is_directory(resolved, error)) {
    return InvalidArgument("--app expects an existing directory, got \"" + root.string() + "\"");
  }
  return AppFiles(std::move(resolved));
}

Result<std::filesystem::path> AppFiles::Resolve(std::string_view request_path) const {
  if (!request_path.starts_with('/')) return Missing(request_path);
  std::string_view rest = request_path.substr(1);
  if (rest.empty()) rest = "index.html";
  std::filesystem::path candidate = root_;
  while (true) {
    const std::size_t slash = rest.find('/');
    Result<std::string> segment = PercentDecode(rest.substr(0, slash));
    if (!segment.ok() || !IsPlainSegment(*segment)) return Missing(request_path);
    candidate /= *segment;
    if (slash == std::string_view::npos) break;
    rest = rest.substr(slash + 1);
  }
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::canonical(candidate, error);
  if (error || !IsInside(root_, resolved) || !std::filesystem::is_regular_file(resolved, error)) {
    return Missing(request_path);
  }
  return resolved;
}

std::string_view ContentTypeFor(const std::filesystem::path& file) {
  std::string extension = file.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const auto& [known, type] : kContentTypes) {
    if (known == extension) return type;
  }
  return "application/octet-stream";
}

}  // namespace lyravine::http

/*
 * Maps request paths to real files under a root directory, and decides how each file is answered.
 * AppFiles::Open makes the root canonical once. Resolve then percent-decodes each segment and
 * refuses anything that is not a plain name. It joins the segments, makes the result canonical and
 * checks that it still lies under that root and is a regular file. KnownTypeOf looks an extension
 * up in one table that both ContentTypeFor and AnswerFor read, so a type's content type and
 * whether it is shown inline are kept side by side.
 */
#include "http/app_files.h"

#include <algorithm>
#include <array>
#include <string>
#include <system_error>
#include <utility>

#include "http/target.h"

namespace lyravine::http {
namespace {

struct KnownType {
  std::string_view extension;
  std::string_view content_type;
  bool own;  // a kind of file the built client consists of
};

// Extensions are lower case with their leading dot, because KnownTypeOf lowers the file's
// extension before comparing. The array size must equal the number of entries: any extra entries
// would be empty, and a file without an extension, whose extension is empty, would then match one.
constexpr std::array<KnownType, 24> kContentTypes = {{
    {".html", "text/html; charset=utf-8", true},
    {".js", "text/javascript; charset=utf-8", true},
    {".mjs", "text/javascript; charset=utf-8", true},
    {".css", "text/css; charset=utf-8", true},
    {".json", "application/json", true},
    {".map", "application/json", true},
    {".webmanifest", "application/manifest+json", true},
    {".txt", "text/plain; charset=utf-8", false},
    {".svg", "image/svg+xml", true},
    {".png", "image/png", true},
    {".jpg", "image/jpeg", true},
    {".jpeg", "image/jpeg", true},
    {".gif", "image/gif", true},
    {".webp", "image/webp", true},
    {".ico", "image/x-icon", true},
    {".woff", "font/woff", true},
    {".woff2", "font/woff2", true},
    {".ttf", "font/ttf", true},
    {".wasm", "application/wasm", true},
    {".pdf", "application/pdf", false},
    {".mp3", "audio/mpeg", false},
    {".wav", "audio/wav", false},
    {".m4a", "audio/mp4", false},
    {".mp4", "video/mp4", false},
}};

constexpr std::string_view kUnknownType = "application/octet-stream";
constexpr std::string_view kSandbox = "default-src 'none'; sandbox";

// Only the last extension counts, and only after lowering: "app.JS" finds ".js", "archive.tar.gz"
// looks up ".gz" and finds nothing, and a name without a dot has an empty extension and gets
// nullptr.
const KnownType* KnownTypeOf(const std::filesystem::path& file) {
  std::string extension = file.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const KnownType& known : kContentTypes) {
    if (known.extension == extension) return &known;
  }
  return nullptr;
}

Status Missing(std::string_view request_path) {
  // The echoed path is cut to 200 characters, so a long request cannot make the error message
  // arbitrarily long.
  return NotFound("no app file at " + std::string(request_path.substr(0, 200)));
}

// A decoded segment that may name an entry of the root: no traversal, no hidden names, and no
// characters that a decoded segment could use to smuggle in another separator.
bool IsPlainSegment(std::string_view segment) {
  // This check runs on the decoded text, so "%2e%2e" becomes ".." and fails on the leading dot,
  // while "%2F" and "%5C" become separators and fail the search. The view is built with an
  // explicit length of 3 because the literal's NUL would otherwise end it.
  return !segment.empty() && segment.front() != '.' &&
         segment.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

bool IsInside(const std::filesystem::path& root, const std::filesystem::path& file) {
  // Paths are compared element by element, not character by character, so "/base/app-old" is not
  // inside "/base/app" even though the string starts with it. This only holds when both paths are
  // canonical.
  return std::mismatch(root.begin(), root.end(), file.begin(), file.end()).first == root.end();
}

}  // namespace

Result<AppFiles> AppFiles::Open(const std::filesystem::path& root) {
  std::error_code error;
  // canonical sets `error` when the path does not exist, and is_directory then rules out a regular
  // file. The message quotes the path as given, not the resolved one.
  std::filesystem::path resolved = std::filesystem::canonical(root, error);
  if (error || !std::filesystem::is_directory(resolved, error)) {
    return InvalidArgument("--app expects an existing directory, got \"" + root.string() + "\"");
  }
  return AppFiles(std::move(resolved));
}

Result<std::filesystem::path> AppFiles::Resolve(std::string_view request_path) const {
  if (!request_path.starts_with('/')) return Missing(request_path);
  std::string_view rest = request_path.substr(1);
  // An empty remainder, from the request "/", serves index.html. "//x" is not rewritten here: its
  // first segment is empty and IsPlainSegment refuses it.
  if (rest.empty()) rest = "index.html";
  std::filesystem::path candidate = root_;
  while (true) {
    const std::size_t slash = rest.find('/');
    // Each segment is split on a literal "/" before it is decoded, so an encoded "%2F" cannot
    // create a new segment; it fails IsPlainSegment instead.
    Result<std::string> segment = PercentDecode(rest.substr(0, slash));
    if (!segment.ok() || !IsPlainSegment(*segment)) return Missing(request_path);
    candidate /= *segment;
    if (slash == std::string_view::npos) break;
    rest = rest.substr(slash + 1);
  }
  std::error_code error;
  // canonical follows symbolic links. A link inside the root that points at a file outside it
  // resolves outside and IsInside refuses it. A link to index.html is served under its target's
  // path. is_regular_file refuses directories such as "/assets".
  std::filesystem::path resolved = std::filesystem::canonical(candidate, error);
  if (error || !IsInside(root_, resolved) || !std::filesystem::is_regular_file(resolved, error)) {
    return Missing(request_path);
  }
  return resolved;
}

std::string_view ContentTypeFor(const std::filesystem::path& file) {
  const KnownType* known = KnownTypeOf(file);
  return known != nullptr ? known->content_type : kUnknownType;
}

// Every answer starts as octet-stream with nosniff. A file that is not in the table, or whose
// entry is not own, also gets attachment and the sandbox policy, so ".txt" is downloaded even
// though its table type is text/plain.
AppFileAnswer AnswerFor(const std::filesystem::path& file) {
  const KnownType* known = KnownTypeOf(file);
  AppFileAnswer answer{.content_type = std::string(kUnknownType),
                       .headers = {{"X-Content-Type-Options", "nosniff"}}};
  if (known == nullptr || !known->own) {
    answer.headers.emplace_back("Content-Disposition", "attachment");
    answer.headers.emplace_back("Content-Security-Policy", kSandbox);
    return answer;
  }
  answer.content_type = known->content_type;
  // An SVG opened by itself is a document that could run script.
  if (known->extension == ".svg") answer.headers.emplace_back("Content-Security-Policy", kSandbox);
  return answer;
}

}  // namespace lyravine::http

/*
 * Serves the /files/v1 routes: object downloads and one-shot uploads under the objects prefix,
 * resumable uploads by session id, download and grant addresses, and deletes. Handle checks the
 * method and the caller. It then either answers at once on the calling thread (downloads, address
 * requests and refusals) or queues disk work on a bounded worker pool, whose job answers through a
 * copy of the responder. Downloads carry a read descriptor as a file slice, with Range support and
 * hardening headers. JSON answers describe objects with a download address built from the
 * configured public URL or from the request's Host.
 */
#include "http/file_routes.h"

#include <charconv>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>

#include "core/clock.h"
#include "core/limits.h"
#include "core/value_codec.h"
#include "files/byte_range.h"
#include "files/download_address.h"
#include "files/served_type.h"
#include "http/file_slice_body.h"
#include "http/request_caller.h"
#include "http/target.h"

namespace lyravine::http {
namespace {

using boost::beast::http::field;
using boost::beast::http::verb;

// The prefix is taken from files::kObjectsRoute rather than spelled out here, so matching and
// address building share one value.
constexpr std::string_view kObjectsPrefix = files::kObjectsRoute;
constexpr std::string_view kUploadsPath = "/files/v1/uploads";
// The bare path starts an upload. After the trailing slash, the rest of the path is a session id,
// so "/files/v1/uploads/" names an empty id.
constexpr std::string_view kUploadsPrefix = "/files/v1/uploads/";
constexpr std::string_view kDownloadUrlPath = "/files/v1/downloadUrl";
constexpr std::string_view kGrantUrlPath = "/files/v1/grantUrl";
constexpr std::string_view kDeletePath = "/files/v1/delete";

// RFC 3339 in UTC with microseconds, like the other times the service answers.
std::string FormatTime(Timestamp time) {
  // Integer division splits the value: 5000123 micros gives 5 seconds and the remainder 123.
  const std::time_t seconds = static_cast<std::time_t>(time.micros / 1000000);
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char text[40];
  // strftime returns the count it wrote, which becomes the string's length. The 40-byte buffer
  // holds the 19-character form.
  const auto written = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
  char micros[16];
  // %06lld pads to six digits, so a remainder of 123 prints as ".000123Z".
  std::snprintf(micros, sizeof micros, ".%06lldZ", static_cast<long long>(time.micros % 1000000));
  return std::string(text, written) + micros;
}

// Upload refusals over the size limit are 413, the status HTTP has for a too large body,
// rather than the 429 that resource-exhausted usually carries.
ApiResponse UploadError(const Status& status) {
  ApiResponse answer = ErrorResponse(status);
  // Only resource-exhausted is changed; every other code keeps the status that ErrorResponse
  // chose.
  if (status.code() == Code::kResourceExhausted) answer.status = 413;
  return answer;
}

ApiResponse Json(const nlohmann::json& body) { return ApiResponse{.body = body.dump()}; }

Result<uint64_t> ParseOffset(std::string_view text) {
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // "12" parses. "12a" leaves trailing text, "-1" and "+1" match no digits, and "" is empty, so
  // all three fail. from_chars also reports a value that does not fit in uint64_t.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    return InvalidArgument("offset must be a non-negative integer");
  }
  return value;
}

// The object path of a download address "http://host/files/v1/o/<encoded path>?token=...".
Result<std::string> PathOfAddress(std::string_view address) {
  // The prefix is searched for anywhere in the address, so the scheme and host are not checked.
  // Only the text between the prefix and the first "?" is decoded: a remainder of "a%2Fb?token=x"
  // gives "a/b".
  const std::size_t start = address.find(kObjectsPrefix);
  if (start == std::string_view::npos) {
    return InvalidArgument("not a download address: " + std::string(address.substr(0, 200)));
  }
  std::string_view encoded = address.substr(start + kObjectsPrefix.size());
  encoded = encoded.substr(0, encoded.find('?'));
  return PercentDecode(encoded);
}

Result<std::string> StringMember(const nlohmann::json& body, const char* name) {
  // contains is checked first because the const operator[] needs the key to exist. A body that is
  // not an object gets the same message as one that lacks the member.
  if (!body.is_object() || !body.contains(name) || !body[name].is_string()) {
    return InvalidArgument(std::string("the request needs a string \"") + name + "\"");
  }
  return body[name].get<std::string>();
}

// The object a request body names: {"path"} or {"url"} (a download address).
Result<std::string> ObjectPathOf(const nlohmann::json& body) {
  // "url" wins when it is present. A body with both members uses the url, and a body with neither
  // fails, asking for "path".
  if (!body.is_object() || !body.contains("url")) return StringMember(body, "path");
  LV_ASSIGN_OR_RETURN(std::string address, StringMember(body, "url"));
  return PathOfAddress(address);
}

// Every answer of the download route: browsers never guess another type than the one sent,
// and a page opened from it runs no script and loads nothing, whatever the bytes hold.
ApiResponse Hardened(ApiResponse answer) {
  // Handle wraps every Download result here, so error answers carry these headers too.
  answer.headers.emplace_back("X-Content-Type-Options", "nosniff");
  answer.headers.emplace_back("Content-Security-Policy", "default-src 'none'; sandbox");
  return answer;
}

nlohmann::json ProgressJson(const files::UploadProgress& progress) {
  return nlohmann::json{{"uploadId", progress.id},
                        {"path", progress.path},
                        {"size", progress.size},
                        {"received", progress.received},
                        {"done", progress.object.has_value()}};
}

}  // namespace

// The worker pool's size and queue bound come from limits. The queue bound is what makes TryPost
// refuse.
FileRoutes::FileRoutes(files::ObjectStore& store, auth::CallerResolver resolver,
                       std::string public_url, files::GrantSigner grants, Clock& clock)
    : store_(store),
      resolver_(std::move(resolver)),
      public_url_(std::move(public_url)),
      grants_(grants),
      clock_(clock),
      workers_(limits::kDiskWorkerThreads, limits::kMaxQueuedDiskJobs) {}

bool FileRoutes::Handle(const ApiRequest& request, Responder& respond) {
  const std::string_view path = request.path;
  if (!path.starts_with("/files/v1/")) return false;
  if (path.starts_with(kObjectsPrefix)) {
    // The object path is decoded once, from everything after the prefix. GET downloads it; POST
    // uploads the whole body as that object.
    Result<std::string> object_path = PercentDecode(path.substr(kObjectsPrefix.size()));
    if (!object_path.ok()) {
      respond(ErrorResponse(object_path.status()));
    } else if (request.method == verb::get) {
      // Opening a download only reads, so it stays on the io thread and never queues behind
      // uploads.
      respond(Hardened(Download(request, *object_path)));
    } else if (request.method == verb::post) {
      Result<auth::Caller> caller = ResolveCaller(resolver_, request);
      if (!caller.ok()) {
        respond(ErrorResponse(caller.status()));
      } else {
        // The caller is resolved on this thread, so an unauthenticated upload is refused without
        // taking a queue slot. The lambda captures the request, caller and path by value, so the
        // job does not depend on Handle's locals.
        OnDiskWorker(respond, [this, request, caller = *caller, object_path = *object_path] {
          return Upload(request, caller, object_path);
        });
      }
    } else {
      respond(MethodNotAllowed(path, "GET, POST"));
    }
    return true;
  }
  const bool is_chunk = path.starts_with(kUploadsPrefix);
  const bool known = is_chunk || path == kUploadsPath || path == kDownloadUrlPath ||
                     path == kGrantUrlPath || path == kDeletePath;
  if (!known) return false;
  // GET is allowed only on a session id, where it queries progress. Every other route here is POST
  // only, and the 405 names the methods that fit the path.
  const bool query_upload = is_chunk && request.method == verb::get;
  if (request.method != verb::post && !query_upload) {
    respond(MethodNotAllowed(path, is_chunk ? "GET, POST" : "POST"));
    return true;
  }
  // The caller is resolved before any body is parsed, so an authentication error is answered ahead
  // of a malformed body.
  Result<auth::Caller> resolved = ResolveCaller(resolver_, request);
  if (!resolved.ok()) {
    respond(ErrorResponse(resolved.status()));
    return true;
  }
  const auth::Caller& caller = *resolved;
  if (is_chunk) {
    std::string id(path.substr(kUploadsPrefix.size()));
    if (query_upload) {
      OnDiskWorker(respond, [this, caller, id] { return QueryUpload(caller, id); });
    } else {
      OnDiskWorker(respond, [this, request, caller, id] { return SendChunk(request, caller, id); });
    }
  } else if (path == kUploadsPath) {
    OnDiskWorker(respond, [this, request, caller] { return StartUpload(request, caller); });
  } else if (path == kDownloadUrlPath) {
    // Address requests are answered on this thread, without the pool.
    respond(DownloadUrl(request, caller));
  } else if (path == kGrantUrlPath) {
    respond(GrantUrl(request, caller));
  } else {
    OnDiskWorker(respond, [this, request, caller] { return Delete(request, caller); });
  }
  return true;
}

// The request's views stay valid until it is answered: the session keeps the request until
// `respond` has run.
void FileRoutes::OnDiskWorker(Responder& respond, std::function<ApiResponse()> work) {
  // respond is copied into the job because Handle's reference does not outlive the call, and the
  // job answers from a worker thread. When the queue is full, the request is answered at once with
  // resource-exhausted and the work never runs.
  const bool queued = workers_.TryPost([respond, work = std::move(work)] { respond(work()); });
  if (!queued) {
    respond(ErrorResponse(
        Status(Code::kResourceExhausted, "too many file operations are waiting; retry shortly")));
  }
}

Result<files::OpenObject> FileRoutes::OpenRequested(const ApiRequest& request,
                                                    const std::string& path) {
  // A grant parameter takes precedence. When one is present, no token is consulted, and the reader
  // comes from the grant, verified against this exact path and the current time. A malformed query
  // parameter fails the download.
  LV_ASSIGN_OR_RETURN(std::optional<std::string> grant, QueryParameter(request.target, "grant"));
  if (grant) {
    LV_ASSIGN_OR_RETURN(std::string reader, grants_.Verify(*grant, path, clock_.Now()));
    return store_.OpenForReader(path, reader);
  }
  LV_ASSIGN_OR_RETURN(std::optional<std::string> token, QueryParameter(request.target, "token"));
  // Without an Authorization header the caller is nobody, and the token alone decides.
  LV_ASSIGN_OR_RETURN(auth::Caller reader, ResolveCaller(resolver_, request));
  // An absent token is passed as an empty string; the store decides with the token and the
  // resolved caller's uid.
  return store_.OpenForDownload(path, token.value_or(""), reader.uid);
}

ApiResponse FileRoutes::Download(const ApiRequest& request, const std::string& path) {
  Result<files::OpenObject> opened = OpenRequested(request, path);
  if (!opened.ok()) return ErrorResponse(opened.status());
  const files::ObjectInfo& info = opened->info;
  Result<std::optional<files::ByteRange>> range =
      files::ParseByteRange(request.Header(field::range), info.size);
  if (!range.ok()) {
    ApiResponse refusal = ErrorResponse(range.status());
    refusal.status = 416;
    refusal.headers.emplace_back("Accept-Ranges", "bytes");
    refusal.headers.emplace_back("Content-Range", "bytes */" + std::to_string(info.size));
    return refusal;
  }
  // An empty optional means the whole object, answered with 200; a parsed range is answered with
  // 206.
  const files::ByteRange slice = range->value_or(files::ByteRange{0, info.size});
  // The type that is sent and the attachment flag come from ServedTypeOf, computed from the stored
  // path and type, rather than from the stored type alone.
  files::ServedType served = files::ServedTypeOf(info.path, info.content_type);
  ApiResponse answer{.status = range->has_value() ? 206u : 200u,
                     .content_type = std::move(served.content_type)};
  // The ETag is the quoted SHA-256 of the content. "private, max-age=0" keeps shared caches from
  // storing the answer and makes browsers revalidate it.
  answer.headers = {{"ETag", "\"" + info.sha256 + "\""},
                    {"Accept-Ranges", "bytes"},
                    {"Cache-Control", "private, max-age=0"}};
  if (served.attachment) answer.headers.emplace_back("Content-Disposition", "attachment");
  if (range->has_value()) {
    // The end is inclusive: offset 100, length 50 and size 1000 give "bytes 100-149/1000".
    answer.headers.emplace_back("Content-Range",
                                "bytes " + std::to_string(slice.offset) + "-" +
                                    std::to_string(slice.offset + slice.length - 1) + "/" +
                                    std::to_string(info.size));
  }
  // The descriptor is released from the opened object into the slice, which covers only the chosen
  // range.
  answer.file =
      std::make_shared<const FileSlice>(opened->file.Release(), slice.offset, slice.length);
  return answer;
}

ApiResponse FileRoutes::Upload(const ApiRequest& request, const auth::Caller& caller,
                               const std::string& path) {
  // The whole object arrives in one request body. A refusal over the size limit becomes 413
  // through UploadError.
  Result<files::ObjectInfo> stored =
      store_.Put(caller, path, request.Header(field::content_type), request.body);
  if (!stored.ok()) return UploadError(stored.status());
  return Json(Describe(request, *stored));
}

ApiResponse FileRoutes::StartUpload(const ApiRequest& request, const auth::Caller& caller) {
  Result<nlohmann::json> body = ParseJson(request.body);
  if (!body.ok()) return ErrorResponse(body.status());
  Result<std::string> path = StringMember(*body, "path");
  if (!path.ok()) return ErrorResponse(path.status());
  // operator[] on the non-const object inserts null when "size" is missing, and null then fails
  // the unsigned check. So do negative numbers and floats such as 5.0.
  const nlohmann::json& size = (*body)["size"];
  if (!size.is_number_unsigned()) {
    return ErrorResponse(InvalidArgument("the request needs a non-negative integer \"size\""));
  }
  const std::string content_type = body->value("contentType", std::string());
  Result<files::UploadProgress> progress =
      store_.StartUpload(caller, *path, content_type, size.get<uint64_t>());
  // Within the size limit, resource-exhausted is the caller's upload quota: 429, not 413.
  if (!progress.ok() && size.get<uint64_t>() <= store_.max_upload_bytes()) {
    return ErrorResponse(progress.status());
  }
  if (!progress.ok()) return UploadError(progress.status());
  nlohmann::json answer = ProgressJson(*progress);
  // When the store reports the object as already complete, the answer also describes that object.
  if (progress->object) answer["object"] = Describe(request, *progress->object);
  return Json(answer);
}

ApiResponse FileRoutes::SendChunk(const ApiRequest& request, const auth::Caller& caller,
                                  std::string_view session_id) {
  Result<std::optional<std::string>> offset_text = QueryParameter(request.target, "offset");
  if (!offset_text.ok()) return ErrorResponse(offset_text.status());
  // The offset is required, and ParseOffset accepts only a plain decimal number.
  if (!offset_text->has_value()) {
    return ErrorResponse(InvalidArgument("a chunk needs its ?offset="));
  }
  Result<uint64_t> offset = ParseOffset(**offset_text);
  if (!offset.ok()) return ErrorResponse(offset.status());
  Result<files::UploadProgress> progress =
      store_.AppendChunk(caller, session_id, *offset, request.body);
  if (!progress.ok()) return UploadError(progress.status());
  nlohmann::json answer = ProgressJson(*progress);
  // The chunk that completes the upload also returns the stored object's description, download
  // address included.
  if (progress->object) answer["object"] = Describe(request, *progress->object);
  return Json(answer);
}

ApiResponse FileRoutes::QueryUpload(const auth::Caller& caller, std::string_view session_id) {
  Result<files::UploadProgress> progress = store_.QueryUpload(caller, session_id);
  return progress.ok() ? Json(ProgressJson(*progress)) : ErrorResponse(progress.status());
}

ApiResponse FileRoutes::DownloadUrl(const ApiRequest& request, const auth::Caller& caller) {
  Result<nlohmann::json> body = ParseJson(request.body);
  if (!body.ok()) return ErrorResponse(body.status());
  Result<std::string> path = StringMember(*body, "path");
  if (!path.ok()) return ErrorResponse(path.status());
  // The object is looked up through StatForWriter with the caller, whereas GrantUrl uses
  // StatForReader with the uid.
  Result<files::ObjectInfo> info = store_.StatForWriter(caller, *path);
  if (!info.ok()) return ErrorResponse(info.status());
  return Json(nlohmann::json{{"url", files::DownloadAddress(BaseOf(request), *info)}});
}

ApiResponse FileRoutes::GrantUrl(const ApiRequest& request, const auth::Caller& caller) {
  // A grant is issued to a uid, so a signed-out caller is refused before the body is read.
  if (!caller.signed_in()) {
    return ErrorResponse(Status(Code::kUnauthenticated, "sign in to ask for a granted address"));
  }
  Result<nlohmann::json> body = ParseJson(request.body);
  if (!body.ok()) return ErrorResponse(body.status());
  Result<std::string> path = ObjectPathOf(*body);
  if (!path.ok()) return ErrorResponse(path.status());
  Result<files::ObjectInfo> info = store_.StatForReader(*path, *caller.uid);
  if (!info.ok()) return ErrorResponse(info.status());
  // Expiry is counted in whole seconds. With now at 10500000 micros and a grant of G seconds, the
  // expiry is 10 + G.
  const int64_t expires_at = clock_.Now().micros / kMicrosPerSecond + limits::kObjectGrantSeconds;
  // The grant names info->path, the path the store reports, not the text of the request.
  const std::string grant = grants_.Issue(*caller.uid, info->path, expires_at);
  return Json(nlohmann::json{{"url", files::GrantedAddress(BaseOf(request), info->path, grant)},
                             {"expiresAt", FormatTime(Timestamp{expires_at * kMicrosPerSecond})}});
}

ApiResponse FileRoutes::Delete(const ApiRequest& request, const auth::Caller& caller) {
  Result<nlohmann::json> body = ParseJson(request.body);
  if (!body.ok()) return ErrorResponse(body.status());
  Result<std::string> path = ObjectPathOf(*body);
  if (!path.ok()) return ErrorResponse(path.status());
  // A successful delete is answered with an empty JSON object.
  if (Status deleted = store_.Delete(caller, *path); !deleted.ok()) return ErrorResponse(deleted);
  return Json(nlohmann::json::object());
}

nlohmann::json FileRoutes::Describe(const ApiRequest& request,
                                    const files::ObjectInfo& info) const {
  return nlohmann::json{{"path", info.path},
                        {"contentType", info.content_type},
                        {"size", info.size},
                        {"sha256", info.sha256},
                        {"uploader", info.uploader},
                        {"timeCreated", FormatTime(info.created)},
                        {"downloadUrl", files::DownloadAddress(BaseOf(request), info)}};
}

std::string FileRoutes::BaseOf(const ApiRequest& request) const {
  if (!public_url_.empty()) return public_url_;
  const std::string_view host = request.Header(field::host);
  return "http://" + std::string(host.empty() ? "127.0.0.1" : host);
}

}  // namespace lyravine::http

/*
 * Serves the files Resolve names for GET and HEAD. A refusal from Resolve, or a file that cannot
 * be opened or stat'ed, makes Handle return false, so the request is left to later handling. The
 * answer's type and headers come from AnswerFor, plus no-cache. The body is a slice of the open
 * descriptor that covers the whole file.
 */
#include "http/app_routes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "http/file_slice_body.h"

namespace lyravine::http {

using boost::beast::http::verb;

bool AppRoutes::Handle(const ApiRequest& request, Responder& respond) {
  if (request.method != verb::get && request.method != verb::head) return false;
  Result<std::filesystem::path> file = files_.Resolve(request.path);
  if (!file.ok()) return false;
  const int fd = ::open(file->c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0) {
    if (fd >= 0) ::close(fd);
    return false;
  }
  AppFileAnswer kind = AnswerFor(*file);
  ApiResponse answer{.content_type = std::move(kind.content_type),
                     .headers = std::move(kind.headers)};
  // The client is rebuilt in place during development, so browsers revalidate every file.
  answer.headers.emplace_back("Cache-Control", "no-cache");
  auto slice = std::make_shared<const FileSlice>(fd, 0, static_cast<uint64_t>(info.st_size));
  // A HEAD answer gets the same type and headers as a GET, but carries no file.
  if (request.method == verb::get) answer.file = std::move(slice);
  respond(std::move(answer));
  return true;
}

}  // namespace lyravine::http

/*
 * Writes each outgoing mail as a plain-text file in the outbox directory, creating the directory
 * when needed. A mail appears under its final name only once complete: it is written under a
 * hidden temporary name, synced, then renamed, so a reader scanning the directory never sees a
 * partial mail.
 */
#include "auth/outbox.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "core/random.h"

namespace lyravine::auth {

Status Outbox::Send(const Mail& mail) {
  std::error_code error;
  std::filesystem::create_directories(dir_, error);
  if (error) return Internal("cannot create " + dir_.string() + ": " + error.message());
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  // The microsecond time first makes names sort by creation time; the random id keeps two mails of
  // the same microsecond apart.
  const std::string name =
      std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(now).count()) + "-" +
      GenerateDocumentId() + ".eml";
  const std::filesystem::path temporary = dir_ / ("." + name + ".tmp");
  const std::string text =
      "To: " + mail.to + "\nSubject: " + mail.subject + "\n\n" + mail.body + "\n";
  // O_EXCL refuses an existing file rather than overwriting it; mode 0600 keeps the codes in the
  // body from other users.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return Internal("cannot create " + temporary.string() + ": " + std::strerror(errno));
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                       ::fsync(fd) == 0;
  ::close(fd);
  // A failed write or sync skips the rename and removes the temporary file, so no partial mail is
  // left behind.
  if (!written || ::rename(temporary.c_str(), (dir_ / name).c_str()) != 0) {
    ::unlink(temporary.c_str());
    return Internal("cannot write the mail " + name + ": " + std::strerror(errno));
  }
  log_("outbox: mail \"" + mail.subject + "\" to " + mail.to + " in " + name);
  return Status::Ok();
}

}  // namespace lyravine::auth

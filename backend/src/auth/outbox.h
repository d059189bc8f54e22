// Mails the service would send (verification codes). Without an SMTP relay each mail is written
// as a file under <data>/outbox/, where an operator or a test picks it up.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "core/status.h"

namespace lyravine::auth {

struct Mail {
  std::string to;
  std::string subject;
  std::string body;  // may hold secrets (codes): it goes to the file, never to the log
};

class Outbox {
 public:
  // `log` receives one line per mail, without its body.
  Outbox(std::filesystem::path dir, std::function<void(std::string_view)> log)
      : dir_(std::move(dir)), log_(std::move(log)) {}

  // Writes the mail to a new file (temporary name, fsync, rename) and logs it; internal on
  // I/O errors.
  Status Send(const Mail& mail);

 private:
  std::filesystem::path dir_;
  std::function<void(std::string_view)> log_;
};

}  // namespace lyravine::auth

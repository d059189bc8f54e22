// Settings of `lyravine-server serve`: flags first, then LYRAVINE_* environment variables, then
// defaults.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/limits.h"
#include "core/status.h"

namespace lyravine::cli {

struct ServeSettings {
  std::filesystem::path data_dir;
  std::string host = "127.0.0.1";
  uint16_t port = 8787;
  std::vector<std::string> allowed_origins;
  // Host names or addresses besides the loopback ones that requests may carry in their Host
  // header (--allowed-host, repeatable), with the public URL's host and a specific listen
  // address added; other requests are refused (DNS rebinding).
  std::vector<std::string> allowed_hosts;
  // Cost of the argon2id password hash (--password-hash-memory-mib, --password-hash-passes).
  uint32_t password_hash_memory_mib = 19;
  uint32_t password_hash_passes = 2;
  // Peers whose X-Forwarded-For is believed for the client address: the IP echo and the
  // throttles by address (--trusted-proxy, repeatable).
  std::vector<std::string> trusted_proxies;
  // Files: the largest upload in MiB (--max-upload-mib) and the base of download addresses
  // (--public-url; the request's Host when empty).
  uint32_t max_upload_mib = limits::kDefaultMaxUploadMib;
  std::string public_url;
  // --open-rules: every client may read and write every document. Only for tests and
  // benchmarks of the engine itself, and only on a loopback address.
  bool open_rules = false;
  // --app DIR: the built client's files, served at "/" (empty: not served).
  std::filesystem::path app_dir;
  // --vision-api-key: the key of the hosted image-check service. The service cannot reach it
  // from here, so the key only announces that forwarding was wanted; pictures are always
  // answered from the operator's records.
  std::string vision_api_key;
  bool help = false;  // --help: print the usage and do nothing else
};

// Looks up an environment variable; nullopt when unset.
using Environment = std::function<std::optional<std::string>(std::string_view name)>;

// The process's own environment.
std::optional<std::string> ProcessEnvironment(std::string_view name);

// Parses the arguments after "serve" by the table of settings (serve_setting_table.h): each
// setting from its flag, else from its environment variable, else its default. Unknown flags,
// missing values and malformed addresses are invalid-argument with a message for the user.
Result<ServeSettings> ParseServeSettings(const std::vector<std::string>& args,
                                         const Environment& environment);

// The "Options of serve" part of the usage: one entry per setting, with its variable.
std::string ServeOptionsHelp();

}  // namespace lyravine::cli

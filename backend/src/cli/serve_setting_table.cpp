/*
 * Defines each serve setting as one row of a constant table: its flag, value name, environment
 * variable, kind, help text, a function that checks one text value and stores it into
 * ServeSettings, and an optional function that stores a default. Each row function sees only its
 * own value, so rules between settings are left to the caller. ServeSettingTable hands out the
 * table as a span. Its row order fixes both the order of the help and the order in which values
 * are applied.
 */
#include "cli/serve_setting_table.h"

#include <array>
#include <charconv>
#include <string>

#include "core/limits.h"
#include "http/cors.h"
#include "http/host_allow_list.h"
#include "services/client_address.h"

namespace lyravine::cli {
namespace {

// Uploads above this many MiB would not be a stand-in for a local object store any more.
constexpr uint32_t kMaxUploadMibCeiling = 64 * 1024;

// A positive count no larger than `max`, for sizes and the password-hash cost.
Result<uint32_t> ParseCount(std::string_view flag, std::string_view text, uint32_t max) {
  uint32_t count = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  // Text with trailing characters ("5x" stops at 'x', so end misses the end), a sign or other
  // non-digit start, an overflow of uint32_t, zero, and anything above max are all refused. For
  // example, "70000" with max 65536 parses cleanly but fails count > max.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || count == 0 ||
      count > max) {
    // The message names the flag even when the text came from the environment variable, because
    // Apply passes variable text through the same function.
    return InvalidArgument(std::string(flag) + " expects a number from 1 to " +
                           std::to_string(max) + ", got \"" + std::string(text) + "\"");
  }
  return count;
}

// An empty value is refused rather than left to the default, so --data= or a set but empty
// LYRAVINE_DATA_DIR is an error, not the home-based directory.
Status SetDataDir(std::string_view text, ServeSettings& settings) {
  if (text.empty()) return InvalidArgument("the data directory may not be empty");
  settings.data_dir = text;
  return Status::Ok();
}

// Runs only when neither --data nor LYRAVINE_DATA_DIR was given. A set but empty XDG_DATA_HOME
// counts as unset and falls through to HOME, so HOME=/home/ada gives
// /home/ada/.local/share/lyravine.
Status DefaultDataDir(const Environment& environment, ServeSettings& settings) {
  if (auto xdg = environment("XDG_DATA_HOME"); xdg && !xdg->empty()) {
    settings.data_dir = std::filesystem::path(*xdg) / "lyravine";
    return Status::Ok();
  }
  if (auto home = environment("HOME"); home && !home->empty()) {
    settings.data_dir = std::filesystem::path(*home) / ".local" / "share" / "lyravine";
    return Status::Ok();
  }
  return InvalidArgument("neither XDG_DATA_HOME nor HOME is set; pass --data DIR");
}

// "HOST:PORT", or "[::1]:8787" for IPv6.
Status SetListenAddress(std::string_view text, ServeSettings& settings) {
  // The last colon splits host from port, so an IPv6 host keeps its inner colons: "[::1]:9000"
  // gives host "[::1]" and port text "9000". A colon at 0 means there is no host, as in ":80".
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) {
    return InvalidArgument("--listen expects HOST:PORT, got \"" + std::string(text) + "\"");
  }
  std::string_view host = text.substr(0, colon);
  // The brackets are dropped so settings.host holds the bare address, which is what the loopback
  // check and the allowed-hosts list compare against.
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  const std::string_view port_text = text.substr(colon + 1);
  // Port 0 passes, since the help says it picks a free port. An empty port, trailing characters,
  // and anything above 65535 are refused.
  unsigned port = 0;
  auto [end, error] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
  if (port_text.empty() || error != std::errc() || end != port_text.data() + port_text.size() ||
      port > 65535) {
    return InvalidArgument("--listen has an invalid port \"" + std::string(port_text) + "\"");
  }
  settings.host = std::string(host);
  settings.port = static_cast<uint16_t>(port);
  return Status::Ok();
}

// Any text is accepted with no check of its form, and each call appends.
Status AddAllowedOrigin(std::string_view text, ServeSettings& settings) {
  settings.allowed_origins.emplace_back(text);
  return Status::Ok();
}

// Runs only when neither flag nor variable was given, so a set but empty LYRAVINE_ALLOW_ORIGINS
// leaves the list empty.
Status DefaultAllowedOrigins(const Environment&, ServeSettings& settings) {
  settings.allowed_origins = http::DefaultAllowedOrigins();
  return Status::Ok();
}

// The tests expect "Music.Example:8080" to be stored as "music.example", and "a b" to reduce to an
// empty host, which is refused.
Status AddAllowedHost(std::string_view text, ServeSettings& settings) {
  std::string host = http::HostOfHeader(text);
  if (host.empty()) {
    return InvalidArgument("--allowed-host expects a host name or IP address, got \"" +
                           std::string(text) + "\"");
  }
  settings.allowed_hosts.push_back(std::move(host));
  return Status::Ok();
}

Status SetMaxUpload(std::string_view text, ServeSettings& settings) {
  // The ceiling is 64 * 1024 = 65536 MiB.
  LV_ASSIGN_OR_RETURN(settings.max_upload_mib,
                      ParseCount("--max-upload-mib", text, kMaxUploadMibCeiling));
  return Status::Ok();
}

Status SetPublicUrl(std::string_view text, ServeSettings& settings) {
  while (text.ends_with('/')) text.remove_suffix(1);
  if (!text.starts_with("http://") && !text.starts_with("https://")) {
    return InvalidArgument("--public-url expects http://HOST[:PORT], got \"" + std::string(text) +
                           "\"");
  }
  settings.public_url = std::string(text);
  return Status::Ok();
}

// An empty canonical form marks text that is not an IP address. The text as given, not its
// canonical form, is what gets stored.
Status AddTrustedProxy(std::string_view text, ServeSettings& settings) {
  if (services::CanonicalAddress(text).empty()) {
    return InvalidArgument("--trusted-proxy expects an IP address, got \"" + std::string(text) +
                           "\"");
  }
  settings.trusted_proxies.emplace_back(text);
  return Status::Ok();
}

Status SetHashMemory(std::string_view text, ServeSettings& settings) {
  LV_ASSIGN_OR_RETURN(
      settings.password_hash_memory_mib,
      ParseCount("--password-hash-memory-mib", text, limits::kMaxPasswordHashMemoryMib));
  return Status::Ok();
}

Status SetHashPasses(std::string_view text, ServeSettings& settings) {
  LV_ASSIGN_OR_RETURN(settings.password_hash_passes,
                      ParseCount("--password-hash-passes", text, limits::kMaxPasswordHashPasses));
  return Status::Ok();
}

Status SetAppDir(std::string_view text, ServeSettings& settings) {
  if (text.empty()) return InvalidArgument("--app may not be empty");
  settings.app_dir = text;
  return Status::Ok();
}

Status SetVisionApiKey(std::string_view text, ServeSettings& settings) {
  settings.vision_api_key = std::string(text);
  return Status::Ok();
}

// The value is ignored. Whether the switch may be on at all is checked later by CheckTogether,
// once the listen host is known.
Status SetOpenRules(std::string_view, ServeSettings& settings) {
  settings.open_rules = true;
  return Status::Ok();
}

using enum SettingKind;

// Rows without a fallback rely on the initial value of their ServeSettings member. The --help row
// has no apply function: ParseServeSettings returns as soon as it sees that flag, so it never
// applies a value to it.
constexpr std::array kSettings = {
    ServeSetting{"--data", "DIR", "LYRAVINE_DATA_DIR", kValue,
                 "data directory (default: $XDG_DATA_HOME/lyravine, else ~/.local/share/lyravine)",
                 SetDataDir, DefaultDataDir},
    ServeSetting{"--listen", "HOST:PORT", "LYRAVINE_LISTEN", kValue,
                 "address to listen on (default: 127.0.0.1:8787; port 0 picks a free one)",
                 SetListenAddress},
    ServeSetting{"--allow-origin", "ORIGIN", "LYRAVINE_ALLOW_ORIGINS", kList,
                 "a browser origin that may call the service; repeatable (default: "
                 "lyravine://app, http://127.0.0.1:5173, http://localhost:5173)",
                 AddAllowedOrigin, DefaultAllowedOrigins},
    ServeSetting{"--allowed-host", "HOST", "LYRAVINE_ALLOWED_HOSTS", kList,
                 "a name requests may carry in Host besides 127.0.0.1, ::1, localhost and the "
                 "--listen and --public-url hosts; others are refused (421); repeatable",
                 AddAllowedHost},
    ServeSetting{"--max-upload-mib", "N", "LYRAVINE_MAX_UPLOAD_MIB", kValue,
                 "largest file upload in MiB (default: 200)", SetMaxUpload},
    ServeSetting{"--public-url", "URL", "LYRAVINE_PUBLIC_URL", kValue,
                 "base of download addresses (default: the request's Host)", SetPublicUrl},
    ServeSetting{"--trusted-proxy", "ADDR", "LYRAVINE_TRUSTED_PROXIES", kList,
                 "a proxy whose X-Forwarded-For is believed for the client address (IP echo, "
                 "sign-in and sign-up throttles, counter limits); repeatable",
                 AddTrustedProxy},
    ServeSetting{"--password-hash-memory-mib", "N", "LYRAVINE_PASSWORD_HASH_MEMORY_MIB", kValue,
                 "memory cost of the argon2id password hash in MiB (default: 19)", SetHashMemory},
    ServeSetting{"--password-hash-passes", "N", "LYRAVINE_PASSWORD_HASH_PASSES", kValue,
                 "passes of the argon2id password hash (default: 2)", SetHashPasses},
    ServeSetting{"--app", "DIR", "LYRAVINE_APP_DIR", kValue,
                 "serve the built client's files from DIR at /", SetAppDir},
    ServeSetting{"--vision-api-key", "KEY", "LYRAVINE_VISION_API_KEY", kValue,
                 "key of the hosted image-check service, for forwarding; this build does not "
                 "forward and answers from the moderation records",
                 SetVisionApiKey},
    ServeSetting{"--open-rules", "", "LYRAVINE_OPEN_RULES", kSwitch,
                 "let every client read and write every document (tests and benchmarks of the "
                 "engine only; loopback addresses only)",
                 SetOpenRules},
    ServeSetting{"--help", "", "", kHelp, "print this help"},
};

}  // namespace

// The array has static storage, so the span stays valid and pointers into it can be subtracted, as
// ParseServeSettings does to find a row's index.
std::span<const ServeSetting> ServeSettingTable() { return kSettings; }

}  // namespace lyravine::cli

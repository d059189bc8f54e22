#include "cli/serve_settings.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "core/limits.h"
#include "http/cors.h"
#include "http/host_allow_list.h"
#include "services/client_address.h"

namespace lyravine::cli {
namespace {

constexpr std::string_view kDataDirVariable = "LYRAVINE_DATA_DIR";
constexpr std::string_view kListenVariable = "LYRAVINE_LISTEN";
constexpr std::string_view kAllowOriginsVariable = "LYRAVINE_ALLOW_ORIGINS";
constexpr std::string_view kAllowedHostsVariable = "LYRAVINE_ALLOWED_HOSTS";
constexpr std::string_view kTrustedProxiesVariable = "LYRAVINE_TRUSTED_PROXIES";
constexpr std::string_view kHashMemoryVariable = "LYRAVINE_PASSWORD_HASH_MEMORY_MIB";
constexpr std::string_view kHashPassesVariable = "LYRAVINE_PASSWORD_HASH_PASSES";
constexpr std::string_view kMaxUploadVariable = "LYRAVINE_MAX_UPLOAD_MIB";
constexpr std::string_view kPublicUrlVariable = "LYRAVINE_PUBLIC_URL";
constexpr std::string_view kOpenRulesVariable = "LYRAVINE_OPEN_RULES";
constexpr std::string_view kAppDirVariable = "LYRAVINE_APP_DIR";
constexpr std::string_view kVisionApiKeyVariable = "LYRAVINE_VISION_API_KEY";

bool IsLoopback(std::string_view host) {
  return host == "127.0.0.1" || host == "::1" || host == "localhost";
}
// Uploads above this many MiB would not be a stand-in for a local object store any more.
constexpr uint32_t kMaxUploadMibCeiling = 64 * 1024;

std::vector<std::string> SplitCommas(std::string_view text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    if (comma > start) parts.emplace_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  return parts;
}

// A positive count no larger than `max`, for the password-hash cost.
Result<uint32_t> ParseCount(std::string_view name, std::string_view text, uint32_t max) {
  uint32_t count = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || count == 0 ||
      count > max) {
    return InvalidArgument(std::string(name) + " expects a number from 1 to " +
                           std::to_string(max) + ", got \"" + std::string(text) + "\"");
  }
  return count;
}

// Adds to settings.allowed_hosts the hosts that name this service by its own settings: the
// public URL's and the listen address, unless it is a wildcard.
void AddOwnHosts(ServeSettings& settings) {
  if (!settings.public_url.empty()) {
    std::string_view authority = settings.public_url;
    authority.remove_prefix(authority.find("//") + 2);
    authority = authority.substr(0, authority.find('/'));
    if (std::string host = http::HostOfHeader(authority); !host.empty()) {
      settings.allowed_hosts.push_back(std::move(host));
    }
  }
  if (settings.host != "0.0.0.0" && settings.host != "::") {
    settings.allowed_hosts.push_back(settings.host);
  }
}

Result<std::filesystem::path> DefaultDataDir(const Environment& environment) {
  if (auto xdg = environment("XDG_DATA_HOME"); xdg && !xdg->empty()) {
    return std::filesystem::path(*xdg) / "lyravine";
  }
  if (auto home = environment("HOME"); home && !home->empty()) {
    return std::filesystem::path(*home) / ".local" / "share" / "lyravine";
  }
  return InvalidArgument("neither XDG_DATA_HOME nor HOME is set; pass --data DIR");
}

}  // namespace

std::optional<std::string> ProcessEnvironment(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

Status ParseListenAddress(std::string_view text, ServeSettings& settings) {
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) {
    return InvalidArgument("--listen expects HOST:PORT, got \"" + std::string(text) + "\"");
  }
  std::string_view host = text.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  const std::string_view port_text = text.substr(colon + 1);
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

Result<ServeSettings> ParseServeSettings(const std::vector<std::string>& args,
                                         const Environment& environment) {
  ServeSettings settings;
  std::optional<std::string> data_dir;
  std::optional<std::string> listen;
  std::optional<std::string> hash_memory;
  std::optional<std::string> hash_passes;
  std::optional<std::string> max_upload;
  std::optional<std::string> public_url;
  std::optional<std::string> app_dir;
  std::optional<std::string> vision_api_key;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string flag = args[i];
    std::optional<std::string> value;
    if (const std::size_t equals = flag.find('='); flag.starts_with("--") && equals != flag.npos) {
      value = flag.substr(equals + 1);
      flag.resize(equals);
    }
    if (flag == "--help" || flag == "-h") {
      settings.help = true;
      return settings;
    }
    if (flag == "--open-rules" && !value) {
      settings.open_rules = true;
      continue;
    }
    if (flag != "--data" && flag != "--listen" && flag != "--allow-origin" &&
        flag != "--password-hash-memory-mib" && flag != "--password-hash-passes" &&
        flag != "--trusted-proxy" && flag != "--max-upload-mib" && flag != "--public-url" &&
        flag != "--app" && flag != "--vision-api-key" && flag != "--allowed-host") {
      return InvalidArgument("unknown option \"" + flag + "\"");
    }
    if (!value) {
      if (i + 1 >= args.size()) return InvalidArgument(flag + " needs a value");
      value = args[++i];
    }
    if (flag == "--data") {
      data_dir = *value;
    } else if (flag == "--listen") {
      listen = *value;
    } else if (flag == "--password-hash-memory-mib") {
      hash_memory = *value;
    } else if (flag == "--password-hash-passes") {
      hash_passes = *value;
    } else if (flag == "--max-upload-mib") {
      max_upload = *value;
    } else if (flag == "--public-url") {
      public_url = *value;
    } else if (flag == "--app") {
      app_dir = *value;
    } else if (flag == "--vision-api-key") {
      vision_api_key = *value;
    } else if (flag == "--trusted-proxy") {
      settings.trusted_proxies.push_back(*value);
    } else if (flag == "--allowed-host") {
      settings.allowed_hosts.push_back(*value);
    } else {
      settings.allowed_origins.push_back(*value);
    }
  }
  if (!data_dir) data_dir = environment(kDataDirVariable);
  if (data_dir) {
    if (data_dir->empty()) return InvalidArgument("the data directory may not be empty");
    settings.data_dir = *data_dir;
  } else {
    LV_ASSIGN_OR_RETURN(settings.data_dir, DefaultDataDir(environment));
  }
  if (!hash_memory) hash_memory = environment(kHashMemoryVariable);
  if (hash_memory) {
    LV_ASSIGN_OR_RETURN(
        settings.password_hash_memory_mib,
        ParseCount("--password-hash-memory-mib", *hash_memory, limits::kMaxPasswordHashMemoryMib));
  }
  if (!hash_passes) hash_passes = environment(kHashPassesVariable);
  if (hash_passes) {
    LV_ASSIGN_OR_RETURN(
        settings.password_hash_passes,
        ParseCount("--password-hash-passes", *hash_passes, limits::kMaxPasswordHashPasses));
  }
  if (!max_upload) max_upload = environment(kMaxUploadVariable);
  if (max_upload) {
    LV_ASSIGN_OR_RETURN(settings.max_upload_mib,
                        ParseCount("--max-upload-mib", *max_upload, kMaxUploadMibCeiling));
  }
  if (!public_url) public_url = environment(kPublicUrlVariable);
  if (public_url) {
    while (public_url->ends_with('/')) public_url->pop_back();
    if (!public_url->starts_with("http://") && !public_url->starts_with("https://")) {
      return InvalidArgument("--public-url expects http://HOST[:PORT], got \"" + *public_url +
                             "\"");
    }
    settings.public_url = *public_url;
  }
  if (!app_dir) app_dir = environment(kAppDirVariable);
  if (app_dir) {
    if (app_dir->empty()) return InvalidArgument("--app may not be empty");
    settings.app_dir = *app_dir;
  }
  if (!vision_api_key) vision_api_key = environment(kVisionApiKeyVariable);
  if (vision_api_key) settings.vision_api_key = *vision_api_key;
  if (!listen) listen = environment(kListenVariable);
  if (listen) LV_RETURN_IF_ERROR(ParseListenAddress(*listen, settings));
  if (!settings.open_rules) settings.open_rules = environment(kOpenRulesVariable) == "1";
  if (settings.open_rules && !IsLoopback(settings.host)) {
    return InvalidArgument("--open-rules is only allowed on a loopback address, not " +
                           settings.host);
  }
  if (settings.trusted_proxies.empty()) {
    if (auto proxies = environment(kTrustedProxiesVariable)) {
      settings.trusted_proxies = SplitCommas(*proxies);
    }
  }
  for (const std::string& proxy : settings.trusted_proxies) {
    if (services::CanonicalAddress(proxy).empty()) {
      return InvalidArgument("--trusted-proxy expects an IP address, got \"" + proxy + "\"");
    }
  }
  if (settings.allowed_hosts.empty()) {
    if (auto hosts = environment(kAllowedHostsVariable))
      settings.allowed_hosts = SplitCommas(*hosts);
  }
  for (std::string& host : settings.allowed_hosts) {
    std::string plain = http::HostOfHeader(host);
    if (plain.empty()) {
      return InvalidArgument("--allowed-host expects a host name or IP address, got \"" + host +
                             "\"");
    }
    host = std::move(plain);
  }
  AddOwnHosts(settings);
  if (settings.allowed_origins.empty()) {
    if (auto origins = environment(kAllowOriginsVariable)) {
      settings.allowed_origins = SplitCommas(*origins);
    } else {
      settings.allowed_origins = http::DefaultAllowedOrigins();
    }
  }
  return settings;
}

}  // namespace lyravine::cli

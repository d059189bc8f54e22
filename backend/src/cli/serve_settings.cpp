#include "cli/serve_settings.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "http/cors.h"

namespace lyravine::cli {
namespace {

constexpr std::string_view kDataDirVariable = "LYRAVINE_DATA_DIR";
constexpr std::string_view kListenVariable = "LYRAVINE_LISTEN";
constexpr std::string_view kAllowOriginsVariable = "LYRAVINE_ALLOW_ORIGINS";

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
    if (flag != "--data" && flag != "--listen" && flag != "--allow-origin") {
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
  if (!listen) listen = environment(kListenVariable);
  if (listen) LV_RETURN_IF_ERROR(ParseListenAddress(*listen, settings));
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

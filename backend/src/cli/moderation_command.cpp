#include "cli/moderation_command.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "cli/serve_settings.h"
#include "docs/database.h"
#include "files/sha256.h"
#include "services/image_format.h"
#include "services/moderation_records.h"

namespace lyravine::cli {
namespace {

constexpr int kFailure = 1;
constexpr int kUsageError = 2;

constexpr std::string_view kUsage =
    "usage: lyravine-server moderation add FILE [--adult L] [--violence L] [--racy L] "
    "[--medical L] [--spoof L] [--labels A,B,...] | list | rm FILE|SHA256 [--data DIR]\n"
    "       (L: VERY_UNLIKELY, UNLIKELY, POSSIBLE, LIKELY, VERY_LIKELY or UNKNOWN)\n";

// The options of `add`, each with the category it sets.
constexpr std::array<std::pair<std::string_view, services::Likelihood services::SafeSearch::*>, 5>
    kCategoryFlags = {{{"--adult", &services::SafeSearch::adult},
                       {"--violence", &services::SafeSearch::violence},
                       {"--racy", &services::SafeSearch::racy},
                       {"--medical", &services::SafeSearch::medical},
                       {"--spoof", &services::SafeSearch::spoof}}};

bool IsCategoryFlag(std::string_view flag) {
  return std::any_of(kCategoryFlags.begin(), kCategoryFlags.end(),
                     [flag](const auto& entry) { return entry.first == flag; });
}

struct ModerationArgs {
  std::vector<std::string> words;             // the action and its operand
  std::map<std::string, std::string> values;  // option → value
};

// Splits "--flag VALUE" and "--flag=VALUE" from the words; nullopt for an unknown option or a
// missing value.
std::optional<ModerationArgs> SplitArgs(const std::vector<std::string>& args) {
  ModerationArgs split;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string flag = args[i];
    if (!flag.starts_with("--")) {
      split.words.push_back(flag);
      continue;
    }
    std::optional<std::string> value;
    if (const std::size_t equals = flag.find('='); equals != std::string::npos) {
      value = flag.substr(equals + 1);
      flag.resize(equals);
    }
    if (flag != "--data" && flag != "--labels" && !IsCategoryFlag(flag)) {
      return std::nullopt;
    }
    if (!value) {
      if (i + 1 >= args.size()) return std::nullopt;
      value = args[++i];
    }
    split.values[flag] = *value;
  }
  return split;
}

std::vector<std::string> SplitLabels(std::string_view text) {
  std::vector<std::string> labels;
  std::stringstream stream{std::string(text)};
  for (std::string label; std::getline(stream, label, ',');) {
    const std::size_t first = label.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    labels.push_back(label.substr(first, label.find_last_not_of(' ') - first + 1));
  }
  return labels;
}

Result<std::string> ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return NotFound("cannot read " + name);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void Print(const services::ModerationRecord& record) {
  const services::SafeSearch& verdict = record.safe_search;
  const nlohmann::json line = {{"sha256", record.sha256},
                               {"fileName", record.file_name},
                               {"adult", services::LikelihoodName(verdict.adult)},
                               {"spoof", services::LikelihoodName(verdict.spoof)},
                               {"medical", services::LikelihoodName(verdict.medical)},
                               {"violence", services::LikelihoodName(verdict.violence)},
                               {"racy", services::LikelihoodName(verdict.racy)},
                               {"labels", record.labels}};
  std::printf("%s\n", line.dump().c_str());
}

Status Add(services::ModerationRecords& records, const ModerationArgs& args) {
  const std::string& file = args.words[1];
  LV_ASSIGN_OR_RETURN(std::string bytes, ReadFile(file));
  Result<services::ImageInfo> image = services::InspectImage(bytes);
  if (!image.ok()) return InvalidArgument(file + ": " + image.status().message());
  services::ModerationRecord record{.sha256 = files::Sha256Hex(bytes),
                                    .file_name = std::filesystem::path(file).filename().string()};
  for (const auto& [flag, member] : kCategoryFlags) {
    const auto value = args.values.find(std::string(flag));
    if (value == args.values.end()) continue;
    std::string name = value->second;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    LV_ASSIGN_OR_RETURN(record.safe_search.*member, services::ParseLikelihood(name));
  }
  if (const auto labels = args.values.find("--labels"); labels != args.values.end()) {
    record.labels = SplitLabels(labels->second);
  }
  LV_RETURN_IF_ERROR(records.Put(record));
  Print(record);
  return Status::Ok();
}

// `rm` takes the picture itself or, once the file is gone, the fingerprint `list` printed.
Status Remove(services::ModerationRecords& records, const std::string& operand) {
  Result<std::string> bytes = ReadFile(operand);
  return records.Remove(bytes.ok() ? files::Sha256Hex(*bytes) : operand);
}

Status Run(services::ModerationRecords& records, const ModerationArgs& args) {
  const std::string& action = args.words[0];
  if (action == "add") return Add(records, args);
  if (action == "rm") return Remove(records, args.words[1]);
  LV_ASSIGN_OR_RETURN(std::vector<services::ModerationRecord> all, records.List());
  for (const services::ModerationRecord& record : all) Print(record);
  return Status::Ok();
}

bool IsValid(const ModerationArgs& args) {
  const std::string action = args.words.empty() ? "" : args.words[0];
  const bool only_data =
      args.values.empty() || (args.values.size() == 1 && args.values.contains("--data"));
  if (action == "add") return args.words.size() == 2;
  if (action == "list") return args.words.size() == 1 && only_data;
  if (action == "rm") return args.words.size() == 2 && only_data;
  return false;
}

}  // namespace

int RunModerationCommand(const std::vector<std::string>& args) {
  std::optional<ModerationArgs> split = SplitArgs(args);
  if (!split || !IsValid(*split)) {
    std::fwrite(kUsage.data(), 1, kUsage.size(), stderr);
    return kUsageError;
  }
  std::vector<std::string> data;
  if (const auto dir = split->values.find("--data"); dir != split->values.end()) {
    data = {"--data", dir->second};
  }
  auto fail = [](const Status& status) {
    std::fprintf(stderr, "lyravine-server moderation: %s\n", status.ToString().c_str());
    return kFailure;
  };
  Result<ServeSettings> settings = ParseServeSettings(data, ProcessEnvironment);
  if (!settings.ok()) return fail(settings.status());
  Result<std::unique_ptr<docs::Database>> opened =
      docs::Database::Open(docs::DatabaseOptions{settings->data_dir, nullptr});
  if (!opened.ok()) return fail(opened.status());
  services::ModerationRecords records(**opened);
  const Status status = Run(records, *split);
  (*opened)->Shutdown();
  return status.ok() ? 0 : fail(status);
}

}  // namespace lyravine::cli

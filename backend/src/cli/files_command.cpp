/*
 * Puts, fetches, removes and lists stored objects from the command line. It opens the document
 * database and then the object store on the data directory chosen by the serve settings rules.
 * RunFilesCommand splits the options from the action words, checks the operand count for the
 * action, and opens both stores. It then calls Run, which acts with service caller rights, and
 * prints the JSON answer. The object store lives in an inner scope, so it is destroyed before the
 * database is shut down.
 */
#include "cli/files_command.h"

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "auth/caller.h"
#include "cli/serve_settings.h"
#include "docs/database.h"
#include "files/object_store.h"
#include "http/target.h"

namespace lyravine::cli {
namespace {

constexpr int kFailure = 1;
constexpr int kUsageError = 2;
constexpr std::string_view kUsage =
    "usage: lyravine-server files put PATH FILE [--content-type TYPE] | get PATH OUT | "
    "rm PATH|URL | ls [--data DIR]\n";
// In a download address, the text after this marker is the percent-encoded object path.
constexpr std::string_view kAddressMarker = "/files/v1/o/";

struct FilesArgs {
  std::vector<std::string> words;     // the action and its operands
  std::vector<std::string> settings;  // "--data DIR", passed on to the serve settings rules
  std::string content_type;
};

// --data=DIR is not recognised here: it becomes an action word, so the operand count no longer
// matches and the command fails with a usage error. --data and --content-type each need a
// following value, and a repeated option replaces the earlier one.
std::optional<FilesArgs> SplitArgs(const std::vector<std::string>& args) {
  FilesArgs split;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const bool takes_value = args[i] == "--data" || args[i] == "--content-type";
    if (takes_value && i + 1 >= args.size()) return std::nullopt;
    if (args[i] == "--data") {
      split.settings = {"--data", args[++i]};
    } else if (args[i] == "--content-type") {
      split.content_type = args[++i];
    } else {
      split.words.push_back(args[i]);
    }
  }
  return split;
}

nlohmann::json Describe(const files::ObjectInfo& info) {
  return nlohmann::json{{"path", info.path},         {"contentType", info.content_type},
                        {"size", info.size},         {"sha256", info.sha256},
                        {"uploader", info.uploader}, {"token", info.token}};
}

// An object path, or the path inside a download address.
Result<std::string> PathOrAddress(const std::string& text) {
  const std::size_t marker = text.find(kAddressMarker);
  if (marker == std::string::npos) return text;
  const std::string encoded = text.substr(marker + kAddressMarker.size());
  return http::PercentDecode(encoded.substr(0, encoded.find('?')));
}

Result<nlohmann::json> Run(files::ObjectStore& store, const FilesArgs& args) {
  const std::vector<std::string>& words = args.words;
  const auth::Caller service = auth::Caller::Service();
  if (words[0] == "put") {
    // The local file is read whole into memory in binary mode. Without --content-type, an empty
    // content type is passed to Put as it is.
    std::ifstream in(words[2], std::ios::binary);
    if (!in) return InvalidArgument("cannot read " + words[2]);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    LV_ASSIGN_OR_RETURN(files::ObjectInfo info,
                        store.Put(service, words[1], args.content_type, bytes.str()));
    return Describe(info);
  }
  if (words[0] == "get") {
    LV_ASSIGN_OR_RETURN(files::ObjectInfo info, store.Stat(words[1]));
    std::error_code error;
    // get copies the stored bytes file located through the object's info straight to OUT,
    // overwriting any existing file.
    std::filesystem::copy_file(store.BytesPath(info), words[2],
                               std::filesystem::copy_options::overwrite_existing, error);
    if (error) return Internal("cannot write " + words[2] + ": " + error.message());
    return Describe(info);
  }
  if (words[0] == "rm") {
    LV_ASSIGN_OR_RETURN(std::string path, PathOrAddress(words[1]));
    LV_RETURN_IF_ERROR(store.Delete(service, path));
    return nlohmann::json::object();
  }
  // Only ls reaches this point, because RunFilesCommand admits no other action.
  LV_ASSIGN_OR_RETURN(std::vector<files::ObjectInfo> objects, store.List());
  nlohmann::json list = nlohmann::json::array();
  for (const files::ObjectInfo& info : objects) list.push_back(Describe(info));
  return list;
}

int Fail(const Status& status) {
  std::fprintf(stderr, "lyravine-server files: %s\n", status.ToString().c_str());
  return kFailure;
}

}  // namespace

int RunFilesCommand(const std::vector<std::string>& args) {
  std::optional<FilesArgs> split = SplitArgs(args);
  const std::size_t operands = split && !split->words.empty() ? split->words.size() - 1 : 0;
  const std::string action = split && !split->words.empty() ? split->words[0] : "";
  const bool valid = ((action == "put" || action == "get") && operands == 2) ||
                     (action == "rm" && operands == 1) || (action == "ls" && operands == 0);
  if (!valid) {
    std::fwrite(kUsage.data(), 1, kUsage.size(), stderr);
    return kUsageError;
  }
  Result<ServeSettings> settings = ParseServeSettings(split->settings, ProcessEnvironment);
  if (!settings.ok()) return Fail(settings.status());
  Result<std::unique_ptr<docs::Database>> opened =
      docs::Database::Open(docs::DatabaseOptions{settings->data_dir, nullptr});
  if (!opened.ok()) return Fail(opened.status());
  // Starts as an internal error so that it holds a value before the store scope. Inside that scope
  // it is always overwritten.
  Result<nlohmann::json> answer = Status(Code::kInternal, "");
  {
    // The upload limit is max_upload_mib in bytes; for example, 50 gives 52428800. Widening to
    // uint64_t before multiplying keeps the product from overflowing a narrower integer.
    Result<std::unique_ptr<files::ObjectStore>> store = files::ObjectStore::Open(
        **opened, files::ObjectStoreOptions{settings->data_dir,
                                            uint64_t{settings->max_upload_mib} * 1024 * 1024});
    answer = store.ok() ? Run(**store, *split) : Result<nlohmann::json>(store.status());
  }
  (*opened)->Shutdown();
  if (!answer.ok()) return Fail(answer.status());
  std::printf("%s\n", answer->dump().c_str());
  return 0;
}

}  // namespace lyravine::cli

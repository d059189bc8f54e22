/*
 * Runs one get, set, delete or query against the document database, opened directly on the data
 * directory instead of through a server. The arguments are split into action words and a --data
 * option, and the operand count for the action is checked. The serve settings rules then pick the
 * directory. Run performs the action and returns JSON text, which is printed only after the
 * database has been shut down.
 */
#include "cli/docs_command.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>

#include "cli/serve_settings.h"
#include "core/value_codec.h"
#include "docs/database.h"
#include "http/query_codec.h"
#include "http/response_codec.h"

namespace lyravine::cli {
namespace {

constexpr int kFailure = 1;
constexpr int kUsageError = 2;

constexpr std::string_view kUsage =
    "usage: lyravine-server docs get PATH | set PATH JSON | delete PATH | query JSON "
    "[--data DIR]\n";

struct DocsArgs {
  std::vector<std::string> words;  // the action and its operands
  std::vector<std::string> data;   // "--data DIR", passed on to the serve settings rules
};

// --data may appear anywhere, and the last one wins. Every other word, including unknown options,
// goes into words. A trailing --data with no value gives nullopt, which RunDocsCommand reports as
// a usage error.
std::optional<DocsArgs> SplitArgs(const std::vector<std::string>& args) {
  DocsArgs split;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--data") {
      if (i + 1 >= args.size()) return std::nullopt;
      split.data = {"--data", args[++i]};
    } else if (args[i].starts_with("--data=")) {
      split.data = {args[i]};
    } else {
      split.words.push_back(args[i]);
    }
  }
  return split;
}

int Fail(const Status& status) {
  std::fprintf(stderr, "lyravine-server docs: %s\n", status.ToString().c_str());
  return kFailure;
}

// Relies on RunDocsCommand's checks: words[1] always exists, and words[2] exists for set. Any
// action other than get and query takes the write path, where everything except "set" becomes a
// delete.
Result<std::string> Run(docs::Database& database, const std::vector<std::string>& words) {
  const std::string& action = words[0];
  if (action == "get") {
    LV_ASSIGN_OR_RETURN(ResourcePath path, ResourcePath::ParseDocument(words[1]));
    LV_ASSIGN_OR_RETURN(docs::DocumentRead read, database.Get(path));
    std::string out;
    http::AppendDocumentRead(out, read);
    return out;
  }
  if (action == "query") {
    LV_ASSIGN_OR_RETURN(nlohmann::json json, ParseJson(words[1]));
    LV_ASSIGN_OR_RETURN(query::Query query, http::DecodeQuery(json, "query"));
    LV_ASSIGN_OR_RETURN(std::vector<Document> documents, database.RunQuery(query));
    return http::EncodeDocuments(documents);
  }
  docs::Write write;
  LV_ASSIGN_OR_RETURN(write.path, ResourcePath::ParseDocument(words[1]));
  if (action == "set") {
    LV_ASSIGN_OR_RETURN(write.fields, DecodeFieldsText(words[2]));
  } else {
    write.kind = docs::Write::Kind::kDelete;
  }
  // The single write is committed as a one-element batch. A bad path or bad fields returns before
  // anything is committed.
  LV_ASSIGN_OR_RETURN(docs::CommitResult committed, database.Commit({std::move(write)}));
  return http::EncodeCommitResult(committed);
}

}  // namespace

int RunDocsCommand(const std::vector<std::string>& args) {
  std::optional<DocsArgs> split = SplitArgs(args);
  // The operand count excludes the action itself, so "get PATH" has one operand and "set PATH
  // JSON" has two.
  const std::size_t operands = split && !split->words.empty() ? split->words.size() - 1 : 0;
  const std::string action = split && !split->words.empty() ? split->words[0] : "";
  const bool valid =
      ((action == "get" || action == "delete" || action == "query") && operands == 1) ||
      (action == "set" && operands == 2);
  if (!valid) {
    std::fwrite(kUsage.data(), 1, kUsage.size(), stderr);
    return kUsageError;
  }
  Result<ServeSettings> settings = ParseServeSettings(split->data, ProcessEnvironment);
  if (!settings.ok()) return Fail(settings.status());
  Result<std::unique_ptr<docs::Database>> opened =
      docs::Database::Open(docs::DatabaseOptions{settings->data_dir, nullptr});
  if (!opened.ok()) return Fail(opened.status());
  Result<std::string> answer = Run(**opened, split->words);
  (*opened)->Shutdown();
  if (!answer.ok()) return Fail(answer.status());
  std::printf("%s\n", answer->c_str());
  return 0;
}

}  // namespace lyravine::cli

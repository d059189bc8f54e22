// Test support for the rules tables: a real database in a temporary directory, seeded with
// service rights, and a runner that answers "allowed" or the refusal's code for one request
// made by one caller. Writes are checked and then rolled back, so every row of a table sees
// the same seeded state.
#pragma once

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/value_codec.h"
#include "docs/database.h"
#include "rules/client_documents.h"
#include "rules/lyravine_rules.h"
#include "temp_dir.h"

namespace lyravine::rules::testing {

inline constexpr std::string_view kAllowed = "allowed";
inline constexpr std::string_view kDenied = "permission-denied";

inline ResourcePath P(std::string_view text) { return ResourcePath::Parse(text).value(); }
inline FieldPath F(std::string_view text) { return FieldPath::Parse(text).value(); }
inline Map Fields(std::string_view json) { return DecodeFieldsText(json).value(); }
inline Value V(std::string_view json) { return DecodeValue(ParseJson(json).value()).value(); }

// `json` with one field replaced (or added) by the typed JSON `value`.
inline std::string With(std::string_view json, std::string_view field, std::string_view value) {
  Map fields = Fields(json);
  fields[std::string(field)] = V(value);
  return EncodeFields(fields);
}

// Writes. `json` holds typed JSON fields (see core/value_codec.h).
inline docs::Write Set(std::string_view path, std::string_view json) {
  return docs::Write{.kind = docs::Write::Kind::kSet, .path = P(path), .fields = Fields(json)};
}
inline docs::Write Merge(std::string_view path, std::string_view json) {
  docs::Write write = Set(path, json);
  write.merge = docs::Write::Merge::kAll;
  return write;
}
// An update; the keys of `json` are dotted field paths ("counts.2").
inline docs::Write Update(std::string_view path, std::string_view json = "{}") {
  docs::Write write{.kind = docs::Write::Kind::kUpdate, .path = P(path)};
  for (const auto& [field, value] : Fields(json)) write.updates.emplace_back(F(field), value);
  return write;
}
inline docs::Write Delete(std::string_view path) {
  return docs::Write{.kind = docs::Write::Kind::kDelete, .path = P(path)};
}
inline docs::Write Transform(docs::Write write, std::string_view field,
                             docs::FieldTransform::Kind kind, Value operand = {}) {
  write.transforms.push_back({F(field), kind, std::move(operand)});
  return write;
}
inline docs::Write ServerTime(docs::Write write, std::string_view field) {
  return Transform(std::move(write), field, docs::FieldTransform::Kind::kServerTimestamp);
}
// Shorthands for an update that only applies one transform.
inline docs::Write Increment(std::string_view path, std::string_view field, int64_t by) {
  return Transform(Update(path), field, docs::FieldTransform::Kind::kIncrement, Value(by));
}
inline docs::Write ArrayUnion(std::string_view path, std::string_view field,
                              std::string_view json_array) {
  return Transform(Update(path), field, docs::FieldTransform::Kind::kArrayUnion, V(json_array));
}
inline docs::Write ArrayRemove(std::string_view path, std::string_view field,
                               std::string_view json_array) {
  return Transform(Update(path), field, docs::FieldTransform::Kind::kArrayRemove, V(json_array));
}

// Requests.
struct GetRequest {
  std::string path;
};
struct ListRequest {
  query::Query query;
};
struct CommitRequest {
  std::vector<docs::Write> writes;
};
using Request = std::variant<GetRequest, ListRequest, CommitRequest>;

inline Request Get(std::string_view path) { return GetRequest{std::string(path)}; }
// Every document of a collection.
inline Request List(std::string_view collection) {
  query::Query query;
  query.collection = P(collection);
  return ListRequest{std::move(query)};
}
// Documents of a collection whose `field` equals `json_value`.
inline Request ListWhere(std::string_view collection, std::string_view field,
                         std::string_view json_value) {
  query::Query query;
  query.collection = P(collection);
  query.filters.push_back(query::Filter{F(field), query::Operator::kEqual, V(json_value)});
  return ListRequest{std::move(query)};
}
inline Request Commit(std::vector<docs::Write> writes) { return CommitRequest{std::move(writes)}; }
inline Request Create(std::string_view path, std::string_view json) {
  return Commit({Set(path, json)});
}
inline Request Change(std::string_view path, std::string_view json) {
  return Commit({Update(path, json)});
}
inline Request Remove(std::string_view path) { return Commit({Delete(path)}); }

// One row: who asks ("" for nobody; a user signs in with "<who>@example.com"), what, and the
// expected answer (kAllowed or kDenied).
struct RuleCase {
  std::string_view who;
  Request request;
  std::string_view expect;
  std::string_view note = "";
};

class RuleCaseRunner {
 public:
  // Opens a fresh database; `seed` maps document paths to typed JSON fields, written with
  // service rights.
  explicit RuleCaseRunner(std::string_view seed);

  // "allowed", or the code name of the refusal ("permission-denied", "not-found", ...).
  std::string Run(const RuleCase& row);

  // Checks every row and reports each mismatch with its row.
  void ExpectAll(const std::vector<RuleCase>& rows);

  // Commits `writes` for real as `who`, through the rules, for tests of a sequence of steps.
  Status CommitAs(std::string_view who, std::vector<docs::Write> writes);

  docs::Database& database() { return *database_; }

 private:
  static auth::Caller CallerFor(std::string_view who);
  static AccessRules LoadRules();

  ::lyravine::testing::TempDir dir_;
  std::unique_ptr<docs::Database> database_;
  AccessRules rules_;
  ClientDocuments documents_;
};

// What a row asks, for failure messages.
inline std::string Describe(const RuleCase& row) {
  std::string text = "who=\"" + std::string(row.who) + "\" ";
  if (const auto* get = std::get_if<GetRequest>(&row.request)) {
    text += "get " + get->path;
  } else if (const auto* list = std::get_if<ListRequest>(&row.request)) {
    text += "list " + list->query.collection.ToString();
    if (!list->query.filters.empty()) text += " where " + list->query.filters[0].field.ToString();
  } else {
    for (const docs::Write& write : std::get<CommitRequest>(row.request).writes) {
      static constexpr std::string_view kKinds[] = {"set ", "update ", "delete ", "verify "};
      text += std::string(kKinds[static_cast<int>(write.kind)]) + write.path.ToString() + "; ";
    }
  }
  if (!row.note.empty()) text += " (" + std::string(row.note) + ")";
  return text;
}

inline AccessRules RuleCaseRunner::LoadRules() {
  Result<RuleTable> table = LyravineRules();
  EXPECT_TRUE(table.ok()) << table.status().message();
  return AccessRules(table.ok() ? std::move(table).value() : RuleTable());
}

inline auth::Caller RuleCaseRunner::CallerFor(std::string_view who) {
  auth::Caller caller;
  if (!who.empty()) {
    caller.uid = std::string(who);
    caller.email = std::string(who) + "@example.com";
  }
  return caller;
}

inline RuleCaseRunner::RuleCaseRunner(std::string_view seed)
    : database_(docs::Database::Open({.data_dir = dir_.path()}).value()),
      rules_(LoadRules()),
      documents_(*database_, rules_) {
  Result<nlohmann::json> json = ParseJson(seed);
  EXPECT_TRUE(json.ok() && json->is_object()) << "the seed is not a JSON object";
  if (!json.ok() || !json->is_object()) return;
  std::vector<docs::Write> writes;
  for (const auto& [path, fields] : json->items()) {
    Result<Map> decoded = DecodeFields(fields);
    EXPECT_TRUE(decoded.ok()) << path << ": " << decoded.status().message();
    if (!decoded.ok()) continue;
    writes.push_back(
        docs::Write{.kind = docs::Write::Kind::kSet, .path = P(path), .fields = *decoded});
  }
  Result<docs::CommitResult> seeded = database_->Commit(std::move(writes));
  EXPECT_TRUE(seeded.ok()) << seeded.status().message();
}

inline std::string RuleCaseRunner::Run(const RuleCase& row) {
  const auth::Caller caller = CallerFor(row.who);
  Status status;
  if (const auto* get = std::get_if<GetRequest>(&row.request)) {
    status = documents_.Get(caller, P(get->path)).status();
  } else if (const auto* list = std::get_if<ListRequest>(&row.request)) {
    status = documents_.RunQuery(caller, list->query).status();
  } else {
    // The rules decide, then the commit is undone, so the seed stays as it was.
    static const std::string kDryRun = "dry run";
    const AccessRules& rules = rules_;
    std::vector<docs::Write> writes = std::get<CommitRequest>(row.request).writes;
    std::promise<Status> answer;
    database_->CommitGuardedAsync(
        std::move(writes),
        [&rules, &caller](const docs::CommitCheck& check) {
          Status allowed = rules.CheckCommit(caller, check);
          return allowed.ok() ? Status(Code::kAborted, kDryRun) : allowed;
        },
        [&answer](const Result<docs::CommitResult>& result) {
          answer.set_value(result.ok() ? Status(Code::kInternal, "the dry run was committed")
                                       : result.status());
        });
    status = answer.get_future().get();
    if (status.code() == Code::kAborted && status.message() == kDryRun) status = Status();
  }
  return status.ok() ? std::string(kAllowed) : std::string(CodeName(status.code()));
}

inline Status RuleCaseRunner::CommitAs(std::string_view who, std::vector<docs::Write> writes) {
  std::promise<Status> answer;
  std::future<Status> result = answer.get_future();
  documents_.CommitAsync(
      CallerFor(who), std::move(writes),
      [&answer](const Result<docs::CommitResult>& done) { answer.set_value(done.status()); });
  return result.get();
}

inline void RuleCaseRunner::ExpectAll(const std::vector<RuleCase>& rows) {
  for (const RuleCase& row : rows) EXPECT_EQ(Run(row), row.expect) << Describe(row);
}

}  // namespace lyravine::rules::testing

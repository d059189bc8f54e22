/*
 * Builds a user's `genres` as the de-duplicated union of their community profiles' genre lists and
 * stores it in the user record. ProfileGenresUnion trims each entry and skips empty entries and
 * case-only repeats. RefreshProfileGenres reads the record and every category's profile in one
 * GetAll, compares the union with the stored field, and commits an update guarded by the record's
 * read version, reading again after a conflict. The trigger added here runs that refresh for the
 * uid in the written profile's path.
 */
#include "community/profile_genres.h"

#include <optional>
#include <set>
#include <string>
#include <utility>

#include "community/community_categories.h"
#include "core/limits.h"
#include "core/utf8.h"

namespace lyravine::community {
namespace {

// Keeps the bytes from the first to the last code point that is not trim space, so inner spaces
// stay: for "  Pop " begin ends at 2 and end at 5, giving "Pop". A byte sequence NextCodePoint
// cannot decode counts as content. Empty or all-space text leaves begin at the size and end at 0,
// so the result is empty.
std::string Trimmed(std::string_view text) {
  std::size_t begin = text.size();
  std::size_t end = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    const std::optional<char32_t> point = NextCodePoint(text, i);
    if (point && IsTrimSpace(*point)) continue;
    if (begin == text.size()) begin = start;
    end = i;
  }
  return begin < end ? std::string(text.substr(begin, end - begin)) : std::string();
}

// Null when the profile has no `genres` or it is not a list, so the caller skips that profile.
const Value* GenresOf(const Map& profile) {
  const auto found = profile.find("genres");
  return found == profile.end() || !found->second.is_array() ? nullptr : &found->second;
}

Status OnProfileWritten(const functions::TriggerEvent& event, functions::FunctionContext& context) {
  // The path pattern given in AddProfileGenresTrigger supplies `uid`, so at() finds it.
  return RefreshProfileGenres(context.database, event.params.at("uid"));
}

}  // namespace

Array ProfileGenresUnion(const std::vector<const Map*>& profiles) {
  Array genres;
  // A failed insert means a case-only repeat of an earlier genre, which is skipped so that the
  // first spelling stays.
  std::set<std::string> seen;  // lower-cased
  for (const Map* profile : profiles) {
    const Value* listed = GenresOf(*profile);
    if (listed == nullptr) continue;
    for (const Value& genre : listed->array()) {
      if (!genre.is_string()) continue;
      std::string trimmed = Trimmed(genre.string());
      if (trimmed.empty() || !seen.insert(LowerCased(trimmed)).second) continue;
      genres.emplace_back(std::move(trimmed));
    }
  }
  return genres;
}

Status RefreshProfileGenres(docs::Database& database, std::string_view uid) {
  const std::string user_path = "users/" + std::string(uid);
  std::vector<ResourcePath> paths;
  LV_ASSIGN_OR_RETURN(ResourcePath user, ResourcePath::ParseDocument(user_path));
  paths.push_back(user);
  // The order of the paths fixes the order of the union: reads[0] is the user record, and the rest
  // follow kCommunityCategories.
  for (const CommunityCategory& category : kCommunityCategories) {
    LV_ASSIGN_OR_RETURN(ResourcePath profile,
                        ResourcePath::ParseDocument("communities/" + std::string(category.key) +
                                                    "/users/" + std::string(uid)));
    paths.push_back(std::move(profile));
  }
  for (int attempt = 0; attempt < limits::kMaxServiceCommitAttempts; ++attempt) {
    // The record and every profile from one snapshot.
    LV_ASSIGN_OR_RETURN(std::vector<docs::DocumentRead> reads, database.GetAll(paths));
    // Without a user record there is nothing to update, and no record is created.
    if (!reads[0].document) return Status::Ok();
    std::vector<const Map*> profiles;
    for (std::size_t i = 1; i < reads.size(); ++i) {
      if (reads[i].document) profiles.push_back(&reads[i].document->fields);
    }
    Value genres(ProfileGenresUnion(profiles));
    const Map& record = reads[0].document->fields;
    const auto stored = record.find("genres");
    const bool unchanged =
        stored == record.end() ? genres.array().empty() : stored->second == genres;
    if (unchanged) return Status::Ok();
    docs::Write update;
    update.kind = docs::Write::Kind::kUpdate;
    update.path = user;
    update.updates.emplace_back(FieldPath({"genres"}), std::move(genres));
    // The commit is refused when the record changed after the read; kAborted loops back to read
    // again, while any other error is returned at once.
    update.precondition.version = reads[0].version;
    Result<docs::CommitResult> committed = database.Commit({std::move(update)});
    if (committed.ok()) return Status::Ok();
    if (committed.status().code() != Code::kAborted) return committed.status();
  }
  return Status(Code::kAborted, user_path + " kept changing; genres not written");
}

Status AddProfileGenresTrigger(functions::TriggerDispatcher& triggers) {
  return triggers.Add("communityProfileGenres", "communities/{category}/users/{uid}",
                      OnProfileWritten);
}

}  // namespace lyravine::community

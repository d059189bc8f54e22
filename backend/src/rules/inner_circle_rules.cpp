// The Inner Circle: an artist's premium hub under users/{artistId}. Everything in it is read by
// the artist and by the artist's premium fans only; the artist writes the hub's content, fans
// write their own ballots and reactions together with the counters those move.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "core/utf8.h"
#include "rules/lyravine_rules.h"
#include "rules/predicates.h"
#include "rules/value_checks.h"

namespace lyravine::rules {
namespace {

// The reaction kinds a diary post counts.
constexpr std::string_view kReactionKinds[] = {"🔥", "🎧", "🖤", "✨"};

// An artist keeps at most this many drop documents, active or not, each with 1 to this many
// pictures.
constexpr int64_t kMaxDrops = 4;
constexpr std::size_t kMaxDropPictures = 4;

// A vote asks a question of at least this many characters (trimmed), with 2 to 6 answers.
constexpr std::size_t kMinQuestionLength = 3;
constexpr std::size_t kMinAnswers = 2;
constexpr std::size_t kMaxAnswers = 6;

const Document* AsPointer(const std::optional<Document>& document) {
  return document ? &*document : nullptr;
}

// The length of `text` trimmed, in the UTF-16 units the client counts its lengths in.
std::size_t TrimmedLength(std::string_view text) {
  std::size_t length = 0;
  std::size_t pending_space = 0;  // spaces after the last other character, dropped at the end
  for (std::size_t i = 0; i < text.size();) {
    const std::optional<char32_t> point = NextCodePoint(text, i);
    const std::size_t units = point && *point >= 0x10000 ? 2 : 1;
    if (point && IsTrimSpace(*point)) {
      if (length > 0) pending_space += units;
      continue;
    }
    length += pending_space + units;
    pending_space = 0;
  }
  return length;
}

// The order link opens in the visitor's browser, so it is empty or a web address.
bool IsOrderLink(const Value* value) {
  if (value == nullptr || !value->is_string()) return false;
  const std::string_view link = value->string();
  const std::size_t separator = link.find("://");
  if (link.empty()) return true;
  if (separator == std::string_view::npos || separator + 3 == link.size()) return false;
  const std::string scheme = LowerCased(link.substr(0, separator));
  return scheme == "http" || scheme == "https";
}

// A price in euros: a number, finite and not negative.
bool IsPrice(const Value* value) {
  return value != nullptr && value->is_number() && std::isfinite(value->number()) &&
         value->number() >= 0;
}

bool IsReactionKind(std::string_view kind) {
  return std::find(std::begin(kReactionKinds), std::end(kReactionKinds), kind) !=
         std::end(kReactionKinds);
}

std::string HubPath(const RuleInput& in) { return "users/" + in.param("artistId"); }

// The artist, or a premium fan of the artist.
bool InInnerCircle(const RuleInput& in) {
  return in.CallerIs("artistId") ||
         (in.signed_in() && IsPremiumFan(in.lookup, in.param("artistId"), in.uid()));
}

// A premium fan who is not the artist: the people who vote and react.
bool IsPremiumVisitor(const RuleInput& in) {
  return in.signed_in() && !in.CallerIs("artistId") &&
         IsPremiumFan(in.lookup, in.param("artistId"), in.uid());
}

// A person's own record inside the hub (ballot, reaction), readable while they may enter.
bool ReadsOwnHubRecord(const RuleInput& in) { return in.CallerIs("uid") && InInnerCircle(in); }

// Changes to a map of counters, by key; a missing key counts as 0.
using CounterSteps = std::map<std::string, int64_t, std::less<>>;

// True when every counter of the map `field` moved by its step in `steps` (others by 0).
bool CountersMoved(const Document* before, const Document* after, std::string_view field,
                   const CounterSteps& steps) {
  static const Map kEmpty;
  const Value* old_value = FieldOf(before, field);
  const Value* new_value = FieldOf(after, field);
  if ((old_value != nullptr && !old_value->is_map()) || new_value == nullptr ||
      !new_value->is_map()) {
    return false;
  }
  const Map& old_counts = old_value != nullptr ? old_value->map() : kEmpty;
  const Map& new_counts = new_value->map();
  std::set<std::string, std::less<>> keys;
  for (const auto& [key, count] : old_counts) keys.insert(key);
  for (const auto& [key, count] : new_counts) keys.insert(key);
  for (const auto& [key, count] : steps) keys.insert(key);
  return std::all_of(keys.begin(), keys.end(), [&](const std::string& key) {
    auto old_it = old_counts.find(key);
    auto new_it = new_counts.find(key);
    int64_t old_count = 0;
    int64_t new_count = 0;
    if (old_it != old_counts.end()) {
      if (!old_it->second.is_integer()) return false;
      old_count = old_it->second.integer();
    }
    if (new_it != new_counts.end()) {
      if (!new_it->second.is_integer()) return false;
      new_count = new_it->second.integer();
    }
    auto step = steps.find(key);
    return new_count - old_count == (step == steps.end() ? 0 : step->second);
  });
}

// True when the integer top-level `field` moved by `delta` (a missing field counts as 0).
bool CounterMoved(const Document* before, const Document* after, std::string_view field,
                  int64_t delta) {
  const Value* old_value = FieldOf(before, field);
  const Value* new_value = FieldOf(after, field);
  if ((old_value != nullptr && !old_value->is_integer()) ||
      (new_value != nullptr && !new_value->is_integer())) {
    return false;
  }
  int64_t old_count = old_value != nullptr ? old_value->integer() : 0;
  int64_t new_count = new_value != nullptr ? new_value->integer() : 0;
  return new_count - old_count == delta;
}

// The hub configuration: the artist personalises it by merging, so fields are never dropped.
bool WritesHubConfig(const RuleInput& in) {
  if (!in.CallerIs("artistId") ||
      !in.OnlyChanged({"accentColorHex", "headerImageURL", "backgroundColor", "updatedAt"})) {
    return false;
  }
  bool keeps_fields =
      in.before == nullptr ||
      std::all_of(in.before->fields.begin(), in.before->fields.end(),
                  [&](const auto& field) { return in.after->fields.contains(field.first); });
  const Value* updated = in.Field("updatedAt");
  return keeps_fields && IsTextOrAbsent(in.Field("accentColorHex")) &&
         IsTextOrAbsent(in.Field("headerImageURL")) &&
         IsTextOrAbsent(in.Field("backgroundColor")) &&
         (updated == nullptr || IsTimestamp(updated));
}

// True when the artist holds at most kMaxDrops drop documents once the commit stands, counted
// as the writer leaves the store, so two uploads at once cannot both take the last place.
bool WithinDropLimit(const RuleInput& in) {
  Result<ResourcePath> drops = ResourcePath::ParseCollection(HubPath(in) + "/premiumDrops");
  if (!drops.ok()) return false;
  const std::optional<int64_t> count = in.lookup.CountAfter(*drops, kMaxDrops + 1);
  return count && *count <= kMaxDrops;
}

// A drop is published whole by the artist, active and owned by them, under its own id, with 1
// to 4 pictures, a price and an order link the detail page can open.
bool CreatesDrop(const RuleInput& in) {
  const Value* pictures = in.Field("imageURLs");
  return in.CallerIs("artistId") && FieldIsCaller(in, "ownerUID") &&
         in.OnlyChanged({"id", "title", "description", "imageURLs", "price", "orderLink", "date",
                         "isActive", "ownerUID"}) &&
         IsText(in.Field("id"), in.param("dropId")) && IsTrue(in.Field("isActive")) &&
         IsTextValue(in.Field("title")) && IsTextValue(in.Field("description")) &&
         IsListOfText(pictures, kMaxDropPictures) && !pictures->array().empty() &&
         IsPrice(in.Field("price")) && IsOrderLink(in.Field("orderLink")) &&
         IsTimestamp(in.Field("date")) && WithinDropLimit(in);
}

bool RemovesDrop(const RuleInput& in) {
  return in.CallerIs("artistId") && FieldIsCaller(in, "ownerUID");
}

std::string VotePath(const RuleInput& in) {
  return HubPath(in) + "/premiumVotes/" + in.param("voteId");
}

// True when the ballot change and the vote change are one counted choice: a first ballot adds
// one to its answer and to the total, a changed one moves one count from the old answer to the
// new. A choice lands only on an open vote and on one of its answers.
bool BallotCountedInVote(const docs::ChangedDocument& vote, const docs::ChangedDocument& ballot) {
  const Document* vote_before = AsPointer(vote.before);
  if (vote_before == nullptr || !vote.after || !ballot.after) return false;
  const Value* options = FieldOf(vote_before, "options");
  const Value* chosen = FieldOf(AsPointer(ballot.after), "selectedIndex");
  if (!IsTrue(FieldOf(vote_before, "isActive")) || options == nullptr || !options->is_array() ||
      chosen == nullptr || !chosen->is_integer() || chosen->integer() < 0 ||
      chosen->integer() >= static_cast<int64_t>(options->array().size())) {
    return false;
  }
  CounterSteps steps{{std::to_string(chosen->integer()), 1}};
  int64_t total_step = 1;
  if (ballot.before) {
    const Value* old_choice = FieldOf(AsPointer(ballot.before), "selectedIndex");
    if (old_choice == nullptr || !old_choice->is_integer() || *old_choice == *chosen) return false;
    steps[std::to_string(old_choice->integer())] = -1;
    total_step = 0;
  }
  return CountersMoved(vote_before, AsPointer(vote.after), "counts", steps) &&
         CounterMoved(vote_before, AsPointer(vote.after), "totalVotes", total_step);
}

// A vote starts open with its question, two to six answers that are not blank and every count
// at 0.
bool CreatesVote(const RuleInput& in) {
  if (!in.CallerIs("artistId") || !FieldIsCaller(in, "createdBy") ||
      !in.OnlyChanged(
          {"question", "options", "createdAt", "isActive", "totalVotes", "counts", "createdBy"})) {
    return false;
  }
  const Value* options = in.Field("options");
  const Value* counts = in.Field("counts");
  if (!IsListOfText(options, kMaxAnswers) || options->array().size() < kMinAnswers ||
      counts == nullptr || !counts->is_map() || counts->map().size() != options->array().size()) {
    return false;
  }
  for (std::size_t i = 0; i < options->array().size(); ++i) {
    auto count = counts->map().find(std::to_string(i));
    if (TrimmedLength(options->array()[i].string()) == 0 || count == counts->map().end() ||
        count->second != Value(0)) {
      return false;
    }
  }
  const Value* question = in.Field("question");
  const Value* total = in.Field("totalVotes");
  return IsTextValue(question) && TrimmedLength(question->string()) >= kMinQuestionLength &&
         IsTrue(in.Field("isActive")) && total != nullptr && total->is_integer() &&
         total->integer() == 0 && IsTimestamp(in.Field("createdAt"));
}

// The artist closes a vote for good.
bool ClosesVote(const RuleInput& in) {
  return in.CallerIs("artistId") && in.OnlyChanged({"isActive"}) &&
         IsFalse(in.AfterField("isActive"));
}

// A premium fan's choice moves the counts, with their own ballot in the same transaction.
bool CountsChoice(const RuleInput& in) {
  if (!IsPremiumVisitor(in) || !in.OnlyChanged({"counts", "totalVotes"})) return false;
  const docs::ChangedDocument* vote = in.InCommit(in.path);
  const docs::ChangedDocument* ballot =
      in.InCommit(VotePath(in) + "/votes/" + std::string(in.uid()));
  return vote != nullptr && ballot != nullptr && BallotCountedInVote(*vote, *ballot);
}

// A premium fan writes their own ballot, counted in the vote by the same transaction.
bool WritesOwnBallot(const RuleInput& in) {
  if (!in.CallerIs("uid") || !IsPremiumVisitor(in) ||
      !in.OnlyChanged({"selectedIndex", "votedAt"}) || !IsTimestamp(in.Field("votedAt"))) {
    return false;
  }
  const docs::ChangedDocument* vote = in.InCommit(VotePath(in));
  const docs::ChangedDocument* ballot = in.InCommit(in.path);
  return vote != nullptr && ballot != nullptr && BallotCountedInVote(*vote, *ballot);
}

std::string PostPath(const RuleInput& in) {
  return HubPath(in) + "/studioDiaries/" + in.param("postId");
}

// The kinds of a reaction record's `selected`; nullopt when it is not a list of distinct kinds.
std::optional<std::set<std::string, std::less<>>> SelectedKinds(const Document* reaction) {
  std::set<std::string, std::less<>> kinds;
  const Value* selected = FieldOf(reaction, "selected");
  if (selected == nullptr) return kinds;
  if (!selected->is_array()) return std::nullopt;
  for (const Value& kind : selected->array()) {
    if (!kind.is_string() || !IsReactionKind(kind.string()) ||
        !kinds.insert(kind.string()).second) {
      return std::nullopt;
    }
  }
  return kinds;
}

// True when the reaction record turned exactly one kind on or off and the post's count of that
// kind moved by one the same way, every other count untouched.
bool ReactionCountedInPost(const docs::ChangedDocument& post,
                           const docs::ChangedDocument& reaction) {
  if (!post.before || !post.after || !reaction.after) return false;
  auto before = SelectedKinds(AsPointer(reaction.before));
  auto after = SelectedKinds(AsPointer(reaction.after));
  if (!before || !after) return false;
  CounterSteps steps;
  for (const std::string& kind : *after) {
    if (!before->contains(kind)) steps[kind] = 1;
  }
  for (const std::string& kind : *before) {
    if (!after->contains(kind)) steps[kind] = -1;
  }
  return steps.size() == 1 &&
         CountersMoved(AsPointer(post.before), AsPointer(post.after), "reactionCounts", steps);
}

// A post is published whole by the artist with all four counts at 0.
bool CreatesPost(const RuleInput& in) {
  if (!in.CallerIs("artistId") || !FieldIsCaller(in, "authorId") ||
      !in.OnlyChanged({"type", "createdAt", "authorId", "caption", "text", "mediaURL", "thumbURL",
                       "duration", "mimeType", "reactionCounts"})) {
    return false;
  }
  const Value* type = in.Field("type");
  const Value* counts = in.Field("reactionCounts");
  if (!(IsText(type, "text") || IsText(type, "image") || IsText(type, "video") ||
        IsText(type, "voice")) ||
      counts == nullptr || !counts->is_map() || counts->map().size() != std::size(kReactionKinds)) {
    return false;
  }
  return std::all_of(std::begin(kReactionKinds), std::end(kReactionKinds),
                     [&](std::string_view kind) {
                       auto count = counts->map().find(kind);
                       return count != counts->map().end() && count->second == Value(0);
                     });
}

bool CallerIsAuthor(const RuleInput& in, const Document* post) {
  return TextField(post, "authorId") == in.uid();
}

// A premium fan's reaction moves one count, with their own reaction record in the same batch.
bool CountsReaction(const RuleInput& in) {
  if (!IsPremiumVisitor(in) || CallerIsAuthor(in, in.before) ||
      !in.OnlyChanged({"reactionCounts"})) {
    return false;
  }
  const docs::ChangedDocument* post = in.InCommit(in.path);
  const docs::ChangedDocument* reaction =
      in.InCommit(PostPath(in) + "/reactions/" + std::string(in.uid()));
  return post != nullptr && reaction != nullptr && ReactionCountedInPost(*post, *reaction);
}

// A premium fan toggles a kind in their own reaction record, counted in the post by the batch.
bool WritesOwnReaction(const RuleInput& in) {
  if (!in.CallerIs("uid") || !IsPremiumVisitor(in) || !in.OnlyChanged({"selected"})) {
    return false;
  }
  const docs::ChangedDocument* post = in.InCommit(PostPath(in));
  const docs::ChangedDocument* reaction = in.InCommit(in.path);
  return post != nullptr && reaction != nullptr && !CallerIsAuthor(in, AsPointer(post->before)) &&
         ReactionCountedInPost(*post, *reaction);
}

}  // namespace

void AddInnerCircleRules(RuleTable& table) {
  // The public summary of a hub, for the profile card: kept by the service, read by anyone.
  table.Add({.pattern = "innerCircleSummaries/{artistId}", .read = Anyone()});
  // Hub configuration: the artist personalises it; the artist and premium fans see it.
  table.Add({.pattern = "users/{artistId}/premiumHub/config",
             .read = InInnerCircle,
             .create = WritesHubConfig,
             .update = WritesHubConfig});
  // Drops: the artist publishes and deletes them; the artist and premium fans browse them.
  table.Add({.pattern = "users/{artistId}/premiumDrops/{dropId}",
             .read = InInnerCircle,
             .list = InInnerCircle,
             .create = CreatesDrop,
             .remove = RemovesDrop});
  // Exclusive songs: kept by the service; the artist and premium fans play them.
  table.Add({.pattern = "users/{artistId}/premiumSongs/{songId}",
             .read = InInnerCircle,
             .list = InInnerCircle});
  // Votes: the artist creates and closes them; premium fans move the counts with their ballot.
  table.Add({.pattern = "users/{artistId}/premiumVotes/{voteId}",
             .read = InInnerCircle,
             .list = InInnerCircle,
             .create = CreatesVote,
             .update = [](const RuleInput& in) { return ClosesVote(in) || CountsChoice(in); }});
  // Ballots: each premium fan's own, written in the counting transaction and read by them.
  table.Add({.pattern = "users/{artistId}/premiumVotes/{voteId}/votes/{uid}",
             .read = ReadsOwnHubRecord,
             .create = WritesOwnBallot,
             .update = WritesOwnBallot});
  // Diary posts: the artist publishes them; premium fans move the reaction counts.
  table.Add({.pattern = "users/{artistId}/studioDiaries/{postId}",
             .read = InInnerCircle,
             .list = InInnerCircle,
             .create = CreatesPost,
             .update = CountsReaction});
  // Reactions: each premium fan's own selection, written in the batch that moves the counts.
  table.Add({.pattern = "users/{artistId}/studioDiaries/{postId}/reactions/{uid}",
             .read = ReadsOwnHubRecord,
             .create = WritesOwnReaction,
             .update = WritesOwnReaction});
}

}  // namespace lyravine::rules

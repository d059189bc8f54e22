// Access rules of the community area: community profiles, swipes and matches, the two copies of
// every conversation, and the beats marketplace.
#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

#include "rules/lyravine_rules.h"
#include "rules/predicates.h"
#include "rules/value_checks.h"

namespace lyravine::rules {
namespace {

// A swipe category and the profile fields only its profiles carry ("" fills unused slots).
struct CommunityCategory {
  std::string_view key;
  std::array<std::string_view, 2> extra_fields;
};

constexpr std::array<CommunityCategory, 6> kCategories = {{
    {"singers", {"languages", ""}},
    {"producers", {"credits", ""}},
    {"engineers", {"credits", ""}},
    {"managers", {"manages", ""}},
    {"writers", {"credits", "languages"}},
    {"instrumentalists", {"", ""}},
}};

constexpr std::array<std::string_view, 20> kBeatGenres = {
    "Acoustic", "Alternative", "Blues",   "Classical", "Country", "Dance", "DnB",
    "Funk",     "Electronic",  "Hip-Hop", "House",     "Indie",   "Jazz",  "Lounge",
    "Metal",    "Pop",         "R&B",     "Reggae",    "Rock",    "Soul"};

const CommunityCategory* FindCategory(std::string_view key) {
  auto it = std::find_if(kCategories.begin(), kCategories.end(),
                         [&](const CommunityCategory& category) { return category.key == key; });
  return it == kCategories.end() ? nullptr : &*it;
}

bool IsBeatGenre(std::string_view genre) {
  return std::find(kBeatGenres.begin(), kBeatGenres.end(), genre) != kBeatGenres.end();
}

// True when every field of `document` is one of `allowed`.
bool HasOnlyFields(const Document* document, std::initializer_list<std::string_view> allowed) {
  if (document == nullptr) return false;
  return std::all_of(document->fields.begin(), document->fields.end(), [&](const auto& field) {
    return std::find(allowed.begin(), allowed.end(), field.first) != allowed.end();
  });
}

// A top-level field of `document`; nullptr when either is missing.
// Community profiles -------------------------------------------------------------------------

// The common fields of a profile plus the extra ones of its category; others are absent.
bool ProfileFieldsFit(const CommunityCategory& category, const Document& profile) {
  static constexpr std::array<std::string_view, 7> kCommon = {
      "uid", "communityRole", "name", "birthdate", "location", "genres", "profileImageURL"};
  return std::all_of(profile.fields.begin(), profile.fields.end(), [&](const auto& field) {
    const std::string& name = field.first;
    return std::find(kCommon.begin(), kCommon.end(), name) != kCommon.end() ||
           std::find(category.extra_fields.begin(), category.extra_fields.end(), name) !=
               category.extra_fields.end();
  });
}

// The profile form overwrites the own profile of a category, which names its owner and category.
bool WritesOwnProfile(const RuleInput& in) {
  const CommunityCategory* category = FindCategory(in.param("category"));
  return category != nullptr && in.CallerIs("uid") && FieldIsCaller(in, "uid") &&
         IsText(in.Field("communityRole"), category->key) && ProfileFieldsFit(*category, *in.after);
}

// Swipes and matches -------------------------------------------------------------------------

// A swipe of the owner on another user: only the verdict.
bool WritesOwnSwipe(const RuleInput& in) {
  return FindCategory(in.param("category")) != nullptr && in.CallerIs("uid") &&
         in.param("otherUid") != in.uid() && HasOnlyFields(in.after, {"liked"}) &&
         in.AfterField("liked") != nullptr && in.AfterField("liked")->is_boolean();
}

// True when `from` liked `to` in `category`; `after` asks the state the commit would leave, so
// that the writer's own like may travel in the same commit as the match.
bool Liked(Lookup& lookup, std::string_view category, std::string_view from, std::string_view to,
           bool after) {
  const std::string path = "communities/" + std::string(category) + "/users/" + std::string(from) +
                           "/swipes/" + std::string(to);
  const Document* swipe =
      after ? lookup.GetAfter(std::string_view(path)) : lookup.Get(std::string_view(path));
  return IsTrue(FieldOf(swipe, "liked"));
}

// A match record held by `uid` about `otherUid`, written by either of the two: both liked each
// other in `category`, the peer before this commit, and the record names the other user and the
// category. Both clients of a mutual like may write all four records, so either may overwrite.
bool WritesMatch(const RuleInput& in, std::string_view category) {
  const std::string& holder = in.param("uid");
  const std::string& other = in.param("otherUid");
  if (!in.signed_in() || holder == other || FindCategory(category) == nullptr) return false;
  if (in.uid() != holder && in.uid() != other) return false;
  const std::string_view peer =
      in.uid() == holder ? std::string_view(other) : std::string_view(holder);
  return HasOnlyFields(in.after, {"matchDate", "uid", "category"}) &&
         in.AfterField("matchDate") != nullptr && in.AfterField("matchDate")->is_timestamp() &&
         IsText(in.AfterField("uid"), other) && IsText(in.AfterField("category"), category) &&
         Liked(in.lookup, category, in.uid(), peer, /*after=*/true) &&
         Liked(in.lookup, category, peer, in.uid(), /*after=*/false);
}

bool WritesCommunityMatch(const RuleInput& in) { return WritesMatch(in, in.param("category")); }

bool WritesUserMatch(const RuleInput& in) {
  return WritesMatch(in, TextField(in.after, "category"));
}

// Chats --------------------------------------------------------------------------------------

bool ChatFieldTypesFit(const RuleInput& in) {
  return IsTextOrAbsent(in.AfterField("lastMessage")) &&
         IsTimestampOrAbsent(in.AfterField("lastMessageDate")) &&
         IsBooleanOrAbsent(in.AfterField("hasSeen")) &&
         IsBooleanOrAbsent(in.AfterField("isTyping")) &&
         IsBooleanOrAbsent(in.AfterField("isRecording"));
}

// The owner keeps the own record: the send steps, the typing and recording flags, and marking
// the conversation read.
bool OwnerWritesChat(const RuleInput& in) {
  return in.CallerIs("uid") &&
         in.OnlyChanged({"lastMessage", "lastMessageDate", "hasSeen", "isTyping", "isRecording"}) &&
         ChatFieldTypesFit(in);
}

// The other participant only as a send does: the empty merge that makes the record exist, then
// the last message, its time and the unread mark.
bool PeerWritesChat(const RuleInput& in) {
  return in.CallerIs("otherUid") && in.OnlyChanged({"lastMessage", "lastMessageDate", "hasSeen"}) &&
         ChatFieldTypesFit(in) &&
         (!in.changed.contains("hasSeen") || IsFalse(in.AfterField("hasSeen")));
}

bool IsParticipant(const RuleInput& in) { return in.CallerIs("uid") || in.CallerIs("otherUid"); }

// Conversations open from matches: the two participants hold a match record about each other
// (either side's copy proves the mutual like).
bool Matched(const RuleInput& in) {
  const std::string& holder = in.param("uid");
  const std::string& other = in.param("otherUid");
  return in.lookup.GetAfter("users/" + holder + "/matches/" + other) != nullptr ||
         in.lookup.GetAfter("users/" + other + "/matches/" + holder) != nullptr;
}

// A chat record comes into being only between matched users; later writes keep to its fields.
bool CreatesChat(const RuleInput& in) {
  return (OwnerWritesChat(in) || PeerWritesChat(in)) && Matched(in);
}

// Either participant stores the own messages in either copy; a message names its sender and its id.
bool WritesOwnMessage(const RuleInput& in) {
  const Value* audio_url = in.AfterField("audioURL");
  return IsParticipant(in) && Matched(in) && FieldIsCaller(in, "senderID") &&
         IsText(in.AfterField("id"), in.param("messageId")) &&
         HasOnlyFields(in.after,
                       {"senderID", "message", "timestamp", "id", "isAudioMessage", "audioURL"}) &&
         IsTextOrAbsent(in.AfterField("message")) &&
         IsTimestampOrAbsent(in.AfterField("timestamp")) &&
         IsBooleanOrAbsent(in.AfterField("isAudioMessage")) &&
         (audio_url == nullptr || audio_url->is_null() || audio_url->is_string());
}

// Overwriting a message (a repeated send) stays with its sender.
bool RewritesOwnMessage(const RuleInput& in) {
  return WritesOwnMessage(in) && IsText(in.BeforeField("senderID"), in.uid());
}

// Beats --------------------------------------------------------------------------------------

// A new copy of a beat by its uploader: it names the uploader and the beat, carries no likes yet
// and no plays, which the service counts.
bool CreatesBeatCopy(const RuleInput& in) {
  const Value* likes = in.AfterField("likes");
  const Value* streams = in.AfterField("streams");
  return FieldIsCaller(in, "uid") && FieldIsCaller(in, "producerID") &&
         IsText(in.AfterField("beatID"), in.param("beatId")) &&
         HasOnlyFields(in.after, {"producer", "title", "title_lower", "genres", "tags",
                                  "copyrights_declared", "samples_used", "date_added", "beatURL",
                                  "coverURL", "beatID", "producerID", "uid", "likes", "streams"}) &&
         (likes == nullptr || (likes->is_array() && likes->array().empty())) &&
         (streams == nullptr || (streams->is_integer() && streams->integer() == 0));
}

bool CreatesProducerCopy(const RuleInput& in) { return in.CallerIs("uid") && CreatesBeatCopy(in); }

// A genre copy lives only under a genre of the list that the beat itself names.
bool CreatesGenreCopy(const RuleInput& in) {
  const std::string& genre = in.param("genre");
  return IsBeatGenre(genre) && ListHolds(in.AfterField("genres"), genre) && CreatesBeatCopy(in);
}

// Only the uploader deletes a copy of a beat.
bool RemovesOwnBeatCopy(const RuleInput& in) { return FieldIsCaller(in, "uid"); }

// Liking and unliking: any signed-in user adds or removes only their own id in `likes`.
bool TogglesOwnLike(const RuleInput& in) {
  const Value* likes = in.AfterField("likes");
  return in.signed_in() && in.OnlyChanged({"likes"}) && (likes == nullptr || likes->is_array()) &&
         ArrayTogglesOnly(in, "likes", Value(std::string(in.uid())));
}

bool WritesOwnLikeMarker(const RuleInput& in) {
  const Value* date = in.AfterField("likedDate");
  return in.CallerIs("uid") && HasOnlyFields(in.after, {"likedDate"}) && date != nullptr &&
         date->is_timestamp();
}

// Deleting a beat clears the like markers of every user who liked it, after (or together with)
// its copies; so a marker goes with its owner, with the beat's producer, or once the beat is gone.
bool RemovesLikeMarker(const RuleInput& in) {
  if (in.CallerIs("uid")) return true;
  if (!in.signed_in()) return false;
  const Document* beat = in.lookup.GetAfter("beats/beats/beats/" + in.param("beatId"));
  return beat == nullptr || TextField(beat, "uid") == in.uid();
}

// The producer's entry exists only to be there; it holds no fields.
bool WritesOwnProducerEntry(const RuleInput& in) {
  return in.CallerIs("uid") && in.after != nullptr && in.after->fields.empty();
}

// A Gold member asks a producer for one of the producer's beats, under their own id, with the name
// and e-mail address of their own user record.
bool SendsBeatRequest(const RuleInput& in) {
  const std::string& producer = in.param("producerId");
  if (!in.CallerIs("senderUid") || producer == in.uid()) return false;
  const Document* user = in.lookup.GetAfter("users/" + std::string(in.uid()));
  const Document* beat =
      in.lookup.Get("beats/user_beats/users/" + producer + "/beats/" + in.param("beatId"));
  return beat != nullptr && IsTrue(FieldOf(user, "isGoldMember")) &&
         HasOnlyFields(in.after, {"email", "name", "requestDate", "beatID", "producerID",
                                  "producer", "senderUID", "requestID"}) &&
         FieldIsCaller(in, "senderUID") && FieldIsCaller(in, "requestID") &&
         IsText(in.AfterField("producerID"), producer) &&
         IsText(in.AfterField("beatID"), in.param("beatId")) &&
         TextField(in.after, "email") == TextField(user, "email") &&
         TextField(in.after, "name") == TextField(user, "name");
}

}  // namespace

void AddCommunityRules(RuleTable& table) {
  // Community profiles: every signed-in user browses a category; the owner writes and removes.
  table.Add({.pattern = "communities/{category}/users/{uid}",
             .read = SignedIn(),
             .list = SignedIn(),
             .create = WritesOwnProfile,
             .update = WritesOwnProfile,
             .remove = CallerIs("uid")});
  // Swipes: the owner writes and lists them; the other user reads the one swipe about them.
  table.Add({.pattern = "communities/{category}/users/{uid}/swipes/{otherUid}",
             .read = AnyOf(CallerIs("uid"), CallerIs("otherUid")),
             .list = CallerIs("uid"),
             .create = WritesOwnSwipe,
             .update = WritesOwnSwipe});
  // Community copies of a match: kept for the record, written by either side of a mutual like.
  table.Add({.pattern = "communities/{category}/users/{uid}/matches/{otherUid}",
             .read = CallerIs("uid"),
             .list = CallerIs("uid"),
             .create = WritesCommunityMatch,
             .update = WritesCommunityMatch});
  // Matches the matches view lists: read by their holder, written by either side of a mutual like.
  table.Add({.pattern = "users/{uid}/matches/{otherUid}",
             .read = CallerIs("uid"),
             .list = CallerIs("uid"),
             .create = WritesUserMatch,
             .update = WritesUserMatch});
  // Chat records: both participants read both; the owner writes and deletes, the other
  // participant only as a send does.
  table.Add({.pattern = "users/{uid}/chats/{otherUid}",
             .read = AnyOf(CallerIs("uid"), CallerIs("otherUid")),
             .list = CallerIs("uid"),
             .create = CreatesChat,
             .update = AnyOf(OwnerWritesChat, PeerWritesChat),
             .remove = CallerIs("uid")});
  // Messages: both participants read both copies and store their own messages in both; the
  // owner of a copy deletes it ("Delete All").
  table.Add({.pattern = "users/{uid}/chats/{otherUid}/chat/{messageId}",
             .read = AnyOf(CallerIs("uid"), CallerIs("otherUid")),
             .list = AnyOf(CallerIs("uid"), CallerIs("otherUid")),
             .create = WritesOwnMessage,
             .update = RewritesOwnMessage,
             .remove = CallerIs("uid")});
  // The producer's entry: made empty by the producer's first upload.
  table.Add({.pattern = "beats/user_beats/users/{uid}",
             .read = CallerIs("uid"),
             .create = WritesOwnProducerEntry,
             .update = WritesOwnProducerEntry});
  // The producer's copies ("My Beats"): the producer's alone, apart from likes.
  table.Add({.pattern = "beats/user_beats/users/{uid}/beats/{beatId}",
             .read = CallerIs("uid"),
             .list = CallerIs("uid"),
             .create = CreatesProducerCopy,
             .update = TogglesOwnLike,
             .remove = CallerIs("uid")});
  // Requests: a Gold member writes their own; the producer reads them.
  table.Add({.pattern = "beats/user_beats/users/{producerId}/beats/{beatId}/requests/{senderUid}",
             .read = AnyOf(CallerIs("producerId"), CallerIs("senderUid")),
             .list = CallerIs("producerId"),
             .create = SendsBeatRequest,
             .update = SendsBeatRequest});
  // Like markers ("Favorites"): the user's own; cleared by the producer when a beat goes.
  table.Add({.pattern = "beats/user_likes/users/{uid}/beats/{beatId}",
             .read = CallerIs("uid"),
             .list = CallerIs("uid"),
             .create = WritesOwnLikeMarker,
             .update = WritesOwnLikeMarker,
             .remove = RemovesLikeMarker});
  // Central copies, read by everyone signed in; the uploader creates and deletes, likers toggle.
  // Added before the genre copies, whose pattern would also match the genre "beats".
  table.Add({.pattern = "beats/beats/beats/{beatId}",
             .read = SignedIn(),
             .list = SignedIn(),
             .create = CreatesBeatCopy,
             .update = TogglesOwnLike,
             .remove = RemovesOwnBeatCopy});
  // Genre copies, the same as the central copy, under the genres the beat names.
  table.Add({.pattern = "beats/{genre}/beats/{beatId}",
             .read = SignedIn(),
             .list = SignedIn(),
             .create = CreatesGenreCopy,
             .update = TogglesOwnLike,
             .remove = RemovesOwnBeatCopy});
}

}  // namespace lyravine::rules

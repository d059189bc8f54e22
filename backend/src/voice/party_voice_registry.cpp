/*
 * Follows the voice-related records of parties that have loaded state. Load registers a
 * PartyVoiceState under the mutex, then fills it from the store. The commit observer applies each
 * change to a party path, a token path or a participant path to that party's state. The observer
 * then calls the change callback once per changed party. The mutex guards the map and the
 * callback, and the callback runs while it is held.
 */
#include "voice/party_voice_registry.h"

#include <optional>
#include <set>
#include <string_view>
#include <vector>

namespace lyravine::voice {
namespace {

constexpr std::string_view kParties = "listeningParties";
constexpr std::string_view kParticipants = "participants";
constexpr std::string_view kPartyVoice = "__partyVoice";

// The party, and the record of it, that a changed path names; nullopt for any other path.
struct PartyRecord {
  std::string party_id;
  PartyVoiceState::Record record = PartyVoiceState::Record::kParty;
  std::string uid;
};

// Three path shapes are matched: listeningParties/{party}, __partyVoice/{party}, and
// listeningParties/{party}/participants/{uid}.
std::optional<PartyRecord> RecordAt(const ResourcePath& path) {
  const std::vector<std::string>& segments = path.segments();
  if (segments.size() == 2 && segments[0] == kParties) {
    return PartyRecord{segments[1], PartyVoiceState::Record::kParty, ""};
  }
  if (segments.size() == 2 && segments[0] == kPartyVoice) {
    return PartyRecord{segments[1], PartyVoiceState::Record::kVoiceToken, ""};
  }
  if (segments.size() == 4 && segments[0] == kParties && segments[2] == kParticipants) {
    return PartyRecord{segments[1], PartyVoiceState::Record::kParticipant, segments[3]};
  }
  return std::nullopt;
}

// The error of ParseDocument is passed through, so a party id that does not make a valid document
// path fails Load.
Result<ResourcePath> PathOf(std::string_view collection, const std::string& party_id) {
  return ResourcePath::ParseDocument(std::string(collection) + "/" + party_id);
}

}  // namespace

std::shared_ptr<PartyVoiceRegistry> PartyVoiceRegistry::Create(docs::Database& database) {
  // The constructor is private, so every registry comes from here, wrapped in a shared_ptr.
  std::shared_ptr<PartyVoiceRegistry> registry(new PartyVoiceRegistry(database));
  // The observer holds its own shared_ptr, so the registry stays alive while the database can
  // still call it.
  database.AddCommitObserver(
      [registry](const std::shared_ptr<const docs::CommittedChanges>& commit) {
        registry->Observe(*commit);
      });
  return registry;
}

void PartyVoiceRegistry::SetOnChanged(OnChanged on_changed) {
  std::lock_guard lock(mutex_);
  on_changed_ = std::move(on_changed);
}

Result<std::shared_ptr<PartyVoiceState>> PartyVoiceRegistry::Load(const std::string& party_id) {
  std::shared_ptr<PartyVoiceState> state;
  {
    std::lock_guard lock(mutex_);
    const auto found = parties_.find(party_id);
    // A followed party returns its current state without reading the store.
    if (found != parties_.end()) return found->second;
    // Followed before it is read: a commit that lands during the reads is taken by the
    // observer, and the reads then keep only what is newer.
    state = std::make_shared<PartyVoiceState>(party_id);
    parties_.emplace(party_id, state);
  }
  const auto read = [&]() -> Status {
    LV_ASSIGN_OR_RETURN(ResourcePath party_path, PathOf(kParties, party_id));
    LV_ASSIGN_OR_RETURN(ResourcePath token_path, PathOf(kPartyVoice, party_id));
    LV_ASSIGN_OR_RETURN(std::vector<docs::DocumentRead> reads,
                        database_.GetAll({party_path, token_path}));
    LV_ASSIGN_OR_RETURN(std::vector<Document> participants,
                        database_.List(party_path.Child(std::string(kParticipants))));
    // reads[0] and reads[1] are taken as the party and the token, in the order their paths were
    // passed to GetAll. Each is applied with its own read version.
    state->Apply(PartyVoiceState::Record::kParty, "", reads[0].document, reads[0].version);
    state->Apply(PartyVoiceState::Record::kVoiceToken, "", reads[1].document, reads[1].version);
    for (const Document& participant : participants) {
      state->Apply(PartyVoiceState::Record::kParticipant, participant.path.id(), participant,
                   participant.version);
    }
    return Status::Ok();
  };
  if (Status loaded = read(); !loaded.ok()) {
    // Forgetting on failure lets a later Load try the reads again.
    Forget(party_id);
    return loaded;
  }
  return state;
}

void PartyVoiceRegistry::Forget(const std::string& party_id) {
  std::lock_guard lock(mutex_);
  parties_.erase(party_id);
}

void PartyVoiceRegistry::Observe(const docs::CommittedChanges& commit) {
  std::set<std::string> changed;
  std::lock_guard lock(mutex_);
  // This exits early when no party is followed, which is the common commit.
  if (parties_.empty()) return;
  for (const docs::ChangedDocument& change : commit.documents) {
    std::optional<PartyRecord> at = RecordAt(change.path);
    if (!at) continue;
    const auto found = parties_.find(at->party_id);
    if (found == parties_.end()) continue;
    // Every change in one commit is applied with that commit's version.
    found->second->Apply(at->record, at->uid, change.after, commit.version);
    // The set sends each party to the callback once per commit, however many of its records
    // changed.
    changed.insert(at->party_id);
  }
  // Under the lock, so that no call starts after SetOnChanged cleared the callback.
  if (!on_changed_) return;
  for (const std::string& party_id : changed) on_changed_(party_id);
}

}  // namespace lyravine::voice

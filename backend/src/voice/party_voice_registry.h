// The parties whose voice channels have connections, each with its PartyVoiceState. A party's
// state is read from the store once, when its first connection joins; from then on the store's
// commit observer keeps it current on the writer thread, before the commit is answered, so a
// mute is in force for every frame read after its commit returned.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "core/status.h"
#include "docs/database.h"
#include "voice/party_voice_state.h"

namespace lyravine::voice {

class PartyVoiceRegistry {
 public:
  // Told, on the database's writer thread, of a followed party whose state a commit changed;
  // must not block.
  using OnChanged = std::function<void(const std::string& party_id)>;

  // A registry that observes `database`'s commits from now on. The observer shares the
  // registry, so it stays safe however long the database lives; `database` must outlive the
  // registry's Load calls.
  static std::shared_ptr<PartyVoiceRegistry> Create(docs::Database& database);

  // Sets the callback; an empty one ends the calls. No call of an earlier callback runs after
  // this returns.
  void SetOnChanged(OnChanged on_changed);

  // The state of `party_id`: the followed one, or read from the store and followed from now
  // on. The error of a failed read (nothing is followed then).
  Result<std::shared_ptr<PartyVoiceState>> Load(const std::string& party_id);
  // Stops following `party_id`; holders keep the state as it was.
  void Forget(const std::string& party_id);

 private:
  explicit PartyVoiceRegistry(docs::Database& database) : database_(database) {}

  void Observe(const docs::CommittedChanges& commit);

  docs::Database& database_;
  std::mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<PartyVoiceState>> parties_;  // mutex_
  OnChanged on_changed_;                                                       // mutex_
};

}  // namespace lyravine::voice

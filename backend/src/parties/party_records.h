// The party record as the service reads it, the callable's `partyId`, and the paths of the
// records around a party:
//
//   listeningParties/{id}                       the party (clients create and play it)
//   listeningParties/{id}/participants/{uid}    one per person in the live party
//   listeningParties/{id}/reminders/{uid}       a guest asked to hear when the party starts
//   users/{uid}/purchasedParties/{id}           a ticket, written by the payment service
//   users/{uid}/participatedInParties/{id}      the person took part
//   __partyVoice/{id}                           the voice token the relay trusts (reserved)
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/resource_path.h"
#include "core/status.h"
#include "core/value.h"
#include "docs/database.h"

namespace lyravine::parties {

inline constexpr std::string_view kParties = "listeningParties";
inline constexpr std::string_view kPartyVoice = "__partyVoice";

// The audience limit of a party that names none: the creation form's smallest choice.
inline constexpr int64_t kDefaultPeopleMax = 100;

// `partyId` of a callable's data; invalid-argument, with a message that starts with "partyId",
// when it is missing, not text, empty, over 1,500 bytes, holds "/" or is no valid id.
Result<std::string> PartyIdOf(const Value& data);

Result<ResourcePath> PartyPath(std::string_view party_id);
Result<ResourcePath> ParticipantPath(std::string_view party_id, std::string_view uid);
Result<ResourcePath> RemindersPath(std::string_view party_id);
Result<ResourcePath> TicketPath(std::string_view uid, std::string_view party_id);
Result<ResourcePath> ParticipationPath(std::string_view uid, std::string_view party_id);
Result<ResourcePath> PartyVoicePath(std::string_view party_id);

// A party as read, with the version its commits are conditioned on.
class Party {
 public:
  explicit Party(docs::DocumentRead read) : read_(std::move(read)) {}

  bool exists() const { return read_.document.has_value(); }
  const docs::DocumentRead& read() const { return read_; }
  const std::string& id() const { return read_.path.id(); }

  std::string status() const;  // "" when missing or not text
  std::string artist() const;  // `artistID`
  std::string title() const;
  // The artist or one of `coHostIDs`.
  bool IsHostSide(std::string_view uid) const;
  // "scheduled" or "live": the states in which tickets are sold.
  bool Upcoming() const;
  int64_t participant_count() const;  // 0 when missing
  int64_t people_max() const;         // kDefaultPeopleMax when missing or not an integer
  // The ticket price in whole cents, round(price × 100): 0 for a free party (no price, not a
  // number, or under half a cent); nullopt for a price no checkout can charge (infinite, or
  // over a million euros), which still makes the party a paid one.
  std::optional<int64_t> price_cents() const;
  // A ticket is needed to join.
  bool paid() const { return price_cents() != 0; }

 private:
  const Value* Field(std::string_view name) const;

  docs::DocumentRead read_;
};

// Reads the party; not-found "This party does not exist." when there is none.
Result<Party> ReadParty(docs::Database& database, std::string_view party_id);

}  // namespace lyravine::parties

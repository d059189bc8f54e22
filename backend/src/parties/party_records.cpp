/*
 * Builds the paths of the records around a party and reads the party record. Each path is joined
 * text that is parsed as a ResourcePath, after every id in it passes ValidateId. ReadParty keeps
 * the whole document read, version included, inside Party, so later commits can be conditioned on
 * it. Each Party accessor looks up one field of that read and falls back to a default when the
 * field is missing or of another type.
 */
#include "parties/party_records.h"

#include <algorithm>
#include <cmath>

#include "payments/ticket_records.h"

namespace lyravine::parties {
namespace {

// A ticket of more than a million euros is taken as a broken record, never charged.
constexpr double kMaxPriceCents = 100000000.0;

// Parsing decides whether the joined text has the segment count of a document; RemindersPath
// parses a collection instead.
Result<ResourcePath> Document(const std::string& text) { return ResourcePath::ParseDocument(text); }

std::string Join(std::string_view a, std::string_view b) {
  return std::string(a) + "/" + std::string(b);
}

}  // namespace

// Data that is not a map and a map without "partyId" give the same "missing" error; ValidateId's
// message gets the prefix so that every error here starts with "partyId".
Result<std::string> PartyIdOf(const Value& data) {
  const Value* id = nullptr;
  if (data.is_map()) {
    const auto found = data.map().find("partyId");
    if (found != data.map().end()) id = &found->second;
  }
  if (id == nullptr) return InvalidArgument("partyId: missing");
  if (!id->is_string()) return InvalidArgument("partyId: must be text");
  if (Status valid = ValidateId(id->string()); !valid.ok()) {
    return InvalidArgument("partyId: " + valid.message());
  }
  return id->string();
}

Result<ResourcePath> PartyPath(std::string_view party_id) {
  LV_RETURN_IF_ERROR(ValidateId(party_id));
  return Document(Join(kParties, party_id));
}

Result<ResourcePath> ParticipantPath(std::string_view party_id, std::string_view uid) {
  LV_RETURN_IF_ERROR(ValidateId(party_id));
  LV_RETURN_IF_ERROR(ValidateId(uid));
  return Document(Join(Join(Join(kParties, party_id), "participants"), uid));
}

Result<ResourcePath> RemindersPath(std::string_view party_id) {
  LV_RETURN_IF_ERROR(ValidateId(party_id));
  return ResourcePath::ParseCollection(Join(Join(kParties, party_id), "reminders"));
}

// Delegated to the payments area so that the ticket checked here is the record the payment service
// writes; its id checks are left to that function.
Result<ResourcePath> TicketPath(std::string_view uid, std::string_view party_id) {
  return payments::TicketRecordPath(uid, party_id);
}

Result<ResourcePath> ParticipationPath(std::string_view uid, std::string_view party_id) {
  LV_RETURN_IF_ERROR(ValidateId(uid));
  LV_RETURN_IF_ERROR(ValidateId(party_id));
  return Document(Join(Join(Join("users", uid), "participatedInParties"), party_id));
}

Result<ResourcePath> PartyVoicePath(std::string_view party_id) {
  LV_RETURN_IF_ERROR(ValidateId(party_id));
  return Document(Join(kPartyVoice, party_id));
}

// A read without a document (the party is absent) makes every field missing, so each accessor
// returns its default.
const Value* Party::Field(std::string_view name) const {
  if (!read_.document) return nullptr;
  const auto found = read_.document->fields.find(name);
  return found == read_.document->fields.end() ? nullptr : &found->second;
}

std::string Party::status() const {
  const Value* value = Field("status");
  return value != nullptr && value->is_string() ? value->string() : std::string();
}

std::string Party::artist() const {
  const Value* value = Field("artistID");
  return value != nullptr && value->is_string() ? value->string() : std::string();
}

std::string Party::title() const {
  const Value* value = Field("title");
  return value != nullptr && value->is_string() ? value->string() : std::string();
}

// An empty uid is refused first because artist() returns "" when `artistID` is missing or not
// text, and "" would otherwise match.
bool Party::IsHostSide(std::string_view uid) const {
  if (uid.empty()) return false;
  if (artist() == uid) return true;
  const Value* cohosts = Field("coHostIDs");
  if (cohosts == nullptr || !cohosts->is_array()) return false;
  return std::any_of(cohosts->array().begin(), cohosts->array().end(),
                     [uid](const Value& id) { return id.is_string() && id.string() == uid; });
}

bool Party::Upcoming() const {
  const std::string state = status();
  return state == "scheduled" || state == "live";
}

// Only an integer counts; a count stored as a floating-point number reads as 0.
int64_t Party::participant_count() const {
  const Value* value = Field("participantCount");
  return value != nullptr && value->is_integer() ? value->integer() : 0;
}

int64_t Party::people_max() const {
  const Value* value = Field("peopleMax");
  return value != nullptr && value->is_integer() ? value->integer() : kDefaultPeopleMax;
}

std::optional<int64_t> Party::price_cents() const {
  const Value* value = Field("price");
  // Price is in whole units, turned into cents by rounding: 4.99 gives 499, 2.5 gives 250, and
  // 0.004 rounds to 0, which is free.
  if (value == nullptr || !value->is_number() || value->is_nan()) return 0;
  const double cents = std::round(value->number() * 100.0);
  // A zero or negative price is a free party.
  if (cents <= 0) return 0;
  // Infinity, or more than 100,000,000 cents, gives nullopt; paid() compares against 0, so such a
  // party still needs a ticket.
  if (!std::isfinite(cents) || cents > kMaxPriceCents) return std::nullopt;
  return static_cast<int64_t>(cents);
}

// An invalid id fails in PartyPath before any read; not-found is only for a valid id with no
// document.
Result<Party> ReadParty(docs::Database& database, std::string_view party_id) {
  LV_ASSIGN_OR_RETURN(ResourcePath path, PartyPath(party_id));
  LV_ASSIGN_OR_RETURN(docs::DocumentRead read, database.Get(path));
  if (!read.document) return NotFound("This party does not exist.");
  return Party(std::move(read));
}

}  // namespace lyravine::parties

/*
 * Admits a user to a live party with optimistic retries. Each attempt rereads the party, then the
 * guest's participant, ticket and user records, decides, and commits three writes: the participant
 * record, the raised participant count and the user's participation record. The count write is
 * conditioned on the party version just read, so a concurrent change fails the commit and a
 * retryable failure starts a new attempt. Host-side users and existing participants succeed
 * without any write.
 */
#include "parties/party_join.h"

#include "core/limits.h"
#include "parties/party_records.h"
#include "payments/payment_records.h"

namespace lyravine::parties {
namespace {

// What the admission decision reads besides the party, from one snapshot.
struct GuestReads {
  docs::DocumentRead participant;
  docs::DocumentRead ticket;
  docs::DocumentRead user;
};

Result<GuestReads> ReadGuest(docs::Database& database, const std::string& uid,
                             const std::string& party_id) {
  LV_ASSIGN_OR_RETURN(ResourcePath participant, ParticipantPath(party_id, uid));
  LV_ASSIGN_OR_RETURN(ResourcePath ticket, TicketPath(uid, party_id));
  LV_ASSIGN_OR_RETURN(ResourcePath user, payments::UserPath(uid));
  LV_ASSIGN_OR_RETURN(std::vector<docs::DocumentRead> reads,
                      database.GetAll({participant, ticket, user}));
  // GetAll's results are taken in the order the paths were passed.
  return GuestReads{std::move(reads[0]), std::move(reads[1]), std::move(reads[2])};
}

// The name the moderation lists show: the stage's own name, else the profile name, else the
// handle; empty when the user record has none of them.
std::string DisplayNameOf(const docs::DocumentRead& user) {
  for (std::string_view field : {"displayName", "name", "username"}) {
    if (std::string name = payments::TextOf(user, field); !name.empty()) return name;
  }
  return "";
}

Result<std::vector<docs::Write>> AdmitWrites(const Party& party, const GuestReads& guest,
                                             const std::string& uid) {
  // New participants start as fans who cannot speak, hand down; displayName is left out when the
  // user record has none.
  Map fields{{"role", "fan"}, {"canSpeak", false}, {"handRaised", false}};
  if (std::string name = DisplayNameOf(guest.user); !name.empty()) {
    fields.emplace("displayName", std::move(name));
  }
  docs::Write participant = payments::SetIfVersion(guest.participant.path, std::move(fields), 0);
  payments::StampCommitTime(participant, "joinedAt");

  // The count is the read count plus one, conditioned on the read version, so two guests admitted
  // from the same read cannot both commit.
  docs::Write count = payments::UpdateIfVersion(
      party.read().path, Map{{"participantCount", party.participant_count() + 1}},
      party.read().version);

  LV_ASSIGN_OR_RETURN(ResourcePath participation_path, ParticipationPath(uid, party.id()));
  docs::Write participation = payments::SetIfVersion(participation_path, Map{}, 0);
  // The precondition is cleared so a participation record left from an earlier join is overwritten
  // instead of failing the commit.
  participation.precondition = {};
  payments::StampCommitTime(participation, "joinedAt");
  return std::vector<docs::Write>{std::move(participant), std::move(count),
                                  std::move(participation)};
}

}  // namespace

Status JoinParty(docs::Database& database, const std::string& uid, const std::string& party_id) {
  for (int attempt = 0; attempt < limits::kMaxServiceCommitAttempts; ++attempt) {
    LV_ASSIGN_OR_RETURN(Party party, ReadParty(database, party_id));
    if (party.status() != "live") return FailedPrecondition("This party is not live.");
    // The host side counts as present without a participant record.
    if (party.IsHostSide(uid)) return Status::Ok();
    LV_ASSIGN_OR_RETURN(GuestReads guest, ReadGuest(database, uid, party_id));
    // A second join succeeds without writing again.
    if (guest.participant.document) return Status::Ok();
    if (party.paid() && !guest.ticket.document) {
      return FailedPrecondition("You need a ticket for this party.");
    }
    // With peopleMax 100 and a count of 100, the next guest is refused.
    if (party.participant_count() >= party.people_max()) {
      return FailedPrecondition("This party is full.");
    }
    LV_ASSIGN_OR_RETURN(std::vector<docs::Write> writes, AdmitWrites(party, guest, uid));
    Result<docs::CommitResult> committed = database.Commit(std::move(writes));
    if (committed.ok()) return Status::Ok();
    // Failures that are not retryable end the call at once; retryable ones loop back to reread.
    if (!payments::Retryable(committed.status())) return committed.status();
  }
  // Reached only when every attempt ended in a retryable failure.
  return Status(Code::kAborted, "the party kept changing; try again");
}

}  // namespace lyravine::parties

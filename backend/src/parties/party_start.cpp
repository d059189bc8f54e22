/*
 * Starts a party. StartParty reads the party, checks that the caller is its artist and that the
 * party is scheduled, then commits the two writes StartWrites builds: the party update,
 * conditioned on the version read, and the relay's voice record. A retryable commit failure
 * repeats the read and the checks, up to kMaxServiceCommitAttempts times.
 */
#include "parties/party_start.h"

#include "core/limits.h"
#include "core/random.h"
#include "parties/party_records.h"
#include "payments/payment_records.h"

namespace lyravine::parties {
namespace {

// The party turned live with `token`, and the relay's record of the token.
Result<std::vector<docs::Write>> StartWrites(const Party& party, const std::string& token,
                                             Timestamp now) {
  // An update of two field paths leaves the party's other fields, including the other `voice`
  // fields, as they are; the version precondition makes the commit fail if the party changed since
  // it was read.
  docs::Write live;
  live.kind = docs::Write::Kind::kUpdate;
  live.path = party.read().path;
  live.updates.emplace_back(FieldPath({"status"}), Value("live"));
  live.updates.emplace_back(FieldPath({"voice", "token"}), Value(token));
  live.precondition.version = party.read().version;
  LV_ASSIGN_OR_RETURN(ResourcePath voice_path, PartyVoicePath(party.id()));
  docs::Write voice;
  voice.path = voice_path;
  voice.fields = Map{{"token", token},
                     {"partyId", party.id()},
                     {"issuedAt", now},
                     {"expiresAt", Timestamp{now.micros + kVoiceTokenLifetimeMicros}}};
  return std::vector<docs::Write>{std::move(live), std::move(voice)};
}

}  // namespace

Status StartParty(docs::Database& database, Clock& clock, const std::string& uid,
                  const std::string& party_id) {
  // Each attempt reads again, so a party that went live or ended meanwhile is answered by the
  // status checks: live is a success that writes nothing.
  for (int attempt = 0; attempt < limits::kMaxServiceCommitAttempts; ++attempt) {
    LV_ASSIGN_OR_RETURN(Party party, ReadParty(database, party_id));
    if (party.artist() != uid) {
      return Status(Code::kPermissionDenied, "Only the host can start this party.");
    }
    const std::string status = party.status();
    if (status == "live") return Status::Ok();
    if (status != "scheduled") return FailedPrecondition("This party is over.");
    LV_ASSIGN_OR_RETURN(std::vector<docs::Write> writes,
                        StartWrites(party, GenerateAlphanumericId(kVoiceTokenChars), clock.Now()));
    Result<docs::CommitResult> committed = database.Commit(std::move(writes));
    if (committed.ok()) return Status::Ok();
    // A non-retryable failure is returned as it is; only when every attempt was retryable is the
    // answer aborted.
    if (!payments::Retryable(committed.status())) return committed.status();
  }
  return Status(Code::kAborted, "the party kept changing; try again");
}

}  // namespace lyravine::parties

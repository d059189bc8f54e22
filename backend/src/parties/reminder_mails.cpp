/*
 * Mails reminder holders when a party goes live. The trigger runs on every write to a party
 * document, lets through only the move from "scheduled" to "live", and builds a Party from the
 * event's after-state. MailReminderHolders lists the reminder records and reads the host's user
 * record once for the display name. It then reads each holder's account and sends one mail, going
 * on past failures and answering the first of them.
 */
#include "parties/reminder_mails.h"

#include "auth/account_records.h"
#include "payments/payment_records.h"

namespace lyravine::parties {
namespace {

auth::Mail ReminderMail(const std::string& to, const std::string& host, const std::string& title) {
  return auth::Mail{
      .to = to,
      .subject = "\"" + title + "\" is live now",
      .body = host + " has started the listening party \"" + title +
              "\" on Lyravine. Open Lyravine and choose Listening Parties to join.\n\n"
              "You get this mail because you asked to be reminded of this party."};
}

// An absent document, as on creation or deletion, reads as "", so neither side of the transition
// can match it.
std::string StatusOf(const std::optional<Document>& party) {
  if (!party) return "";
  const auto status = party->fields.find("status");
  return status != party->fields.end() && status->second.is_string() ? status->second.string() : "";
}

}  // namespace

Status MailReminderHolders(docs::Database& database, auth::Outbox& outbox, const Party& party,
                           const std::function<void(std::string_view)>& log) {
  LV_ASSIGN_OR_RETURN(ResourcePath reminders, RemindersPath(party.id()));
  LV_ASSIGN_OR_RETURN(std::vector<Document> holders, database.List(reminders));
  // With no holders, the host record is never read.
  if (holders.empty()) return Status::Ok();
  LV_ASSIGN_OR_RETURN(ResourcePath host_path, payments::UserPath(party.artist()));
  LV_ASSIGN_OR_RETURN(docs::DocumentRead host, database.Get(host_path));
  const std::string host_name = payments::DisplayName(host);
  Status first_failure = Status::Ok();
  for (const Document& holder : holders) {
    // The holder's uid is the id of their reminder document.
    Result<docs::DocumentRead> record = database.Get(auth::AccountPath(holder.path.id()));
    Status sent = record.status();
    if (record.ok()) {
      Result<auth::Account> account = auth::ActiveAccount(record->document);
      if (!account.ok()) continue;  // deleted or disabled: nobody to tell
      sent = outbox.Send(ReminderMail(account->email, host_name, party.title()));
    }
    // A failed account read and a failed send are both logged and kept; an inactive account was
    // skipped above without either.
    if (sent.ok()) continue;
    log("party " + party.id() + ": reminder mail to " + holder.path.id() +
        " failed: " + sent.ToString());
    if (first_failure.ok()) first_failure = sent;
  }
  return first_failure;
}

Status AddReminderMailTrigger(functions::TriggerDispatcher& triggers, auth::Outbox& outbox,
                              std::function<void(std::string_view)> log) {
  return triggers.Add(
      "partyReminderMails", "listeningParties/{partyId}",
      [&outbox, log = std::move(log)](const functions::TriggerEvent& event,
                                      functions::FunctionContext& context) -> Status {
        // A party created as live, or written again while live, sends nothing, so mails go out
        // once for each move to "live".
        if (StatusOf(event.before) != "scheduled" || StatusOf(event.after) != "live") {
          return Status::Ok();
        }
        const Party party(docs::DocumentRead{event.path, event.after, event.version});
        return MailReminderHolders(context.database, outbox, party, log);
      });
}

}  // namespace lyravine::parties

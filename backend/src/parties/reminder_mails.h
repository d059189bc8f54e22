// The notice a reminder asked for: when a party goes live, every holder of a reminder record
// (listeningParties/{id}/reminders/{uid}) gets one mail through the service's outbox, to the
// address of their account. Holders whose account is gone or disabled get none. A trigger on
// the move from "scheduled" to "live" (which only the start callable makes) sends them, so
// that writing many mails never holds up the callables.
#pragma once

#include <functional>
#include <string_view>

#include "auth/outbox.h"
#include "core/status.h"
#include "docs/database.h"
#include "functions/trigger_dispatcher.h"
#include "parties/party_records.h"

namespace lyravine::parties {

// Mails each reminder holder of `party` once. A failed mail does not stop the others; the
// first failure is answered after all were tried, and each is passed to `log`.
Status MailReminderHolders(docs::Database& database, auth::Outbox& outbox, const Party& party,
                           const std::function<void(std::string_view)>& log);

// Adds the trigger that mails the reminder holders of a party once it moves from "scheduled"
// to "live". `outbox` must outlive the dispatcher.
Status AddReminderMailTrigger(functions::TriggerDispatcher& triggers, auth::Outbox& outbox,
                              std::function<void(std::string_view)> log);

}  // namespace lyravine::parties

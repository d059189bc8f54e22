/*
 * Registers two delete triggers, one on each support record path, whose handlers both turn the
 * removal of a record into a CancelSubscription call for the pair, passing the deleted path as the
 * removed record.
 */
#include "payments/support_trigger.h"

#include <string>
#include <utility>

namespace lyravine::payments {
namespace {

functions::TriggerHandler OnRemoval(std::shared_ptr<PaymentProvider> provider,
                                    std::string fan_param, std::string artist_param) {
  return [provider = std::move(provider), fan_param = std::move(fan_param),
          artist_param = std::move(artist_param)](const functions::TriggerEvent& event,
                                                  functions::FunctionContext&) -> Status {
    // Only deletions go on: a create has no before, and an update still has an after.
    if (event.after || !event.before) return Status::Ok();
    const std::string& fan = event.params.at(fan_param);
    const std::string& artist = event.params.at(artist_param);
    // The self support record of an artist has no subscription and no counterpart.
    if (fan == artist) return Status::Ok();
    return provider->CancelSubscription(
        {.fan_uid = fan, .artist_uid = artist, .removed_record = event.path});
  };
}

}  // namespace

Status AddSupportRemovalTriggers(functions::TriggerDispatcher& triggers,
                                 const std::shared_ptr<PaymentProvider>& provider) {
  // Both patterns name their wildcards fan and artist, so the same parameter names serve both,
  // though their order in the path differs.
  LV_RETURN_IF_ERROR(triggers.Add("paymentsFanRemoved", "users/{artist}/fans/{fan}",
                                  OnRemoval(provider, "fan", "artist")));
  return triggers.Add("paymentsFanOfRemoved", "users/{fan}/fan_of/{artist}",
                      OnRemoval(provider, "fan", "artist"));
}

}  // namespace lyravine::payments

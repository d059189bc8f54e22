/*
 * Registers the three party callables of the client. ForParty wraps each handler in the shared
 * checks: the caller must be signed in and the data must carry a party id, and only then does the
 * handler receive the caller's uid and that id. Registration stops at the first failure, and names
 * registered before it stay registered.
 */
#include "parties/party_callables.h"

#include <string>
#include <utility>

#include "parties/party_checkout.h"
#include "parties/party_join.h"
#include "parties/party_records.h"
#include "parties/party_start.h"

namespace lyravine::parties {
namespace {

using Handler = std::function<Result<Value>(const std::string& uid, const std::string& party_id,
                                            const functions::CallContext& call,
                                            functions::FunctionContext& context)>;

// Wraps `handler` so that it runs only for a signed-in caller with a valid `partyId`.
functions::CallableHandler ForParty(std::string name, Handler handler) {
  // The name is captured for the error message, so each callable reports its own name.
  return [name = std::move(name), handler = std::move(handler)](
             const auth::Caller& caller, const Value& data, const functions::CallContext& call,
             functions::FunctionContext& context) -> Result<Value> {
    if (!caller.signed_in()) {
      return Status(Code::kUnauthenticated, name + " needs a signed-in caller");
    }
    // An error from PartyIdOf is returned as it is, before the handler runs.
    LV_ASSIGN_OR_RETURN(std::string party_id, PartyIdOf(data));
    // Dereferencing uid relies on the signed_in() check just above.
    return handler(*caller.uid, party_id, call, context);
  };
}

// Wraps a checkout address in the {url} map the client receives.
Value UrlResult(std::string url) { return Value(Map{{"url", std::move(url)}}); }

}  // namespace

Status RegisterPartyCallables(functions::CallableRegistry& callables,
                              std::shared_ptr<payments::PaymentProvider> provider) {
  LV_RETURN_IF_ERROR(callables.Register(
      "startListeningPartyV2",
      ForParty(
          "startListeningPartyV2",
          [](const std::string& uid, const std::string& party_id, const functions::CallContext&,
             functions::FunctionContext& context) -> Result<Value> {
            // Errors from StartParty pass through; success returns null to the client.
            LV_RETURN_IF_ERROR(StartParty(context.database, context.clock, uid, party_id));
            return Value(nullptr);
          })));
  LV_RETURN_IF_ERROR(callables.Register(
      "joinListeningPartyV2",
      ForParty(
          "joinListeningPartyV2",
          [](const std::string& uid, const std::string& party_id, const functions::CallContext&,
             functions::FunctionContext& context) -> Result<Value> {
            LV_RETURN_IF_ERROR(JoinParty(context.database, uid, party_id));
            return Value(nullptr);
          })));
  return callables.Register(
      "createPartyCheckoutSessionV2",
      ForParty(
          "createPartyCheckoutSessionV2",
          [provider = std::move(provider)](const std::string& uid, const std::string& party_id,
                                           const functions::CallContext& call,
                                           functions::FunctionContext& context) -> Result<Value> {
            LV_ASSIGN_OR_RETURN(std::string url, OpenTicketCheckout(context.database, *provider,
                                                                    uid, party_id, call));
            return UrlResult(std::move(url));
          }));
}

}  // namespace lyravine::parties

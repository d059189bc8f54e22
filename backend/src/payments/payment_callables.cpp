/*
 * Registers the client's payment callables. SignedIn wraps each one, so it refuses anonymous
 * callers and receives the caller's uid. The subscription checkouts read artistUid, check the
 * product rules against the database, and only then ask the provider for a checkout page address,
 * returned as {url}. Gold checkout ignores the request data and checks only the current
 * membership. The remaining callables pass the uid to the provider; cancelling support also
 * refuses the caller's own uid. Registration stops at the first name that fails to register.
 */
#include "payments/payment_callables.h"

#include <string>
#include <utility>

#include "payments/gold_membership.h"
#include "payments/payment_records.h"
#include "payments/support_pair.h"

namespace lyravine::payments {
namespace {

using Handler = std::function<Result<Value>(const std::string& uid, const Value& data,
                                            const functions::CallContext& call,
                                            functions::FunctionContext& context)>;

// Wraps `handler` so that it runs only for a signed-in caller.
functions::CallableHandler SignedIn(std::string name, Handler handler) {
  // The name is kept for the error message, and caller.uid is dereferenced only after signed_in
  // holds.
  return [name = std::move(name), handler = std::move(handler)](
             const auth::Caller& caller, const Value& data, const functions::CallContext& call,
             functions::FunctionContext& context) -> Result<Value> {
    if (!caller.signed_in()) {
      return Status(Code::kUnauthenticated, name + " needs a signed-in caller");
    }
    return handler(*caller.uid, data, call, context);
  };
}

// data must be a map holding artistUid as text that passes ValidateId. Each failure names the
// field; a number, for example, gives "artistUid: must be text".
Result<std::string> ArtistUidOf(const Value& data) {
  const Value* artist = nullptr;
  if (data.is_map()) {
    const auto found = data.map().find("artistUid");
    if (found != data.map().end()) artist = &found->second;
  }
  if (artist == nullptr) return InvalidArgument("artistUid: missing");
  if (!artist->is_string()) return InvalidArgument("artistUid: must be text");
  if (Status valid = ValidateId(artist->string()); !valid.ok()) {
    return InvalidArgument("artistUid: " + valid.message());
  }
  return artist->string();
}

Value UrlResult(std::string url) { return Value(Map{{"url", std::move(url)}}); }

// The product's rules for a new checkout: only an existing artist who is not the caller, and
// only a tier the caller does not hold yet.
Status CheckCheckout(docs::Database& database, const std::string& fan, const std::string& artist,
                     Tier tier) {
  // The self check comes first, so supporting oneself never reads the database.
  if (fan == artist) return FailedPrecondition("You cannot support yourself.");
  LV_ASSIGN_OR_RETURN(ResourcePath artist_path, UserPath(artist));
  LV_ASSIGN_OR_RETURN(docs::DocumentRead artist_record, database.Get(artist_path));
  if (!artist_record.document) return NotFound("This artist does not exist.");
  const auto is_artist = artist_record.document->fields.find("isArtist");
  // isArtist must be exactly the boolean true; a missing field or any other value is refused.
  if (is_artist == artist_record.document->fields.end() || is_artist->second != Value(true)) {
    return FailedPrecondition("Only artists can be supported.");
  }
  LV_ASSIGN_OR_RETURN(SupportPair pair, ReadSupportPair(database, fan, artist));
  // Covers decides whether the tier already held includes the one asked for. The message names the
  // held tier: "premium fan." for kPremium, "fan." for any other tier.
  if (const std::optional<Tier> held = pair.supported_tier(); held && Covers(*held, tier)) {
    return FailedPrecondition("You already support " + DisplayName(artist_record) + " as a " +
                              (*held == Tier::kPremium ? "premium fan." : "fan."));
  }
  return Status::Ok();
}

Handler Checkout(std::shared_ptr<PaymentProvider> provider, Tier tier) {
  return [provider = std::move(provider), tier](
             const std::string& uid, const Value& data, const functions::CallContext& call,
             functions::FunctionContext& context) -> Result<Value> {
    LV_ASSIGN_OR_RETURN(std::string artist, ArtistUidOf(data));
    // The rules run before the provider is asked, so a refused checkout opens no session.
    LV_RETURN_IF_ERROR(CheckCheckout(context.database, uid, artist, tier));
    LV_ASSIGN_OR_RETURN(std::string url,
                        provider->StartCheckout({.fan_uid = uid,
                                                 .artist_uid = artist,
                                                 .tier = tier,
                                                 .return_origin = call.return_origin,
                                                 .service_url = call.service_url}));
    return UrlResult(std::move(url));
  };
}

// Gold is bought once: a member (or one whose subscription still runs) is told so.
Handler GoldCheckout(std::shared_ptr<PaymentProvider> provider) {
  // The request data is not read at all.
  return [provider = std::move(provider)](const std::string& uid, const Value&,
                                          const functions::CallContext& call,
                                          functions::FunctionContext& context) -> Result<Value> {
    LV_ASSIGN_OR_RETURN(GoldMembership membership, ReadGoldMembership(context.database, uid));
    if (membership.member()) return FailedPrecondition("You are already a Gold member.");
    LV_ASSIGN_OR_RETURN(std::string url,
                        provider->StartCheckout({.fan_uid = uid,
                                                 .artist_uid = "",
                                                 .tier = Tier::kGold,
                                                 .return_origin = call.return_origin,
                                                 .service_url = call.service_url}));
    return UrlResult(std::move(url));
  };
}

}  // namespace

Status RegisterPaymentCallables(functions::CallableRegistry& callables,
                                const std::shared_ptr<PaymentProvider>& provider) {
  LV_RETURN_IF_ERROR(
      callables.Register("createCheckoutSessionV2",
                         SignedIn("createCheckoutSessionV2", Checkout(provider, Tier::kFan))));
  LV_RETURN_IF_ERROR(callables.Register(
      "createPremiumCheckoutSessionV2",
      SignedIn("createPremiumCheckoutSessionV2", Checkout(provider, Tier::kPremium))));
  LV_RETURN_IF_ERROR(callables.Register(
      "cancelSubscriptionV2",
      SignedIn("cancelSubscriptionV2",
               [provider](const std::string& uid, const Value& data, const functions::CallContext&,
                          functions::FunctionContext&) -> Result<Value> {
                 LV_ASSIGN_OR_RETURN(std::string artist, ArtistUidOf(data));
                 // Self-cancel is refused before the provider is called; no removed_record is set
                 // on this path.
                 if (artist == uid) {
                   return FailedPrecondition("You cannot cancel support of yourself.");
                 }
                 LV_RETURN_IF_ERROR(
                     provider->CancelSubscription({.fan_uid = uid, .artist_uid = artist}));
                 // Callables with nothing to return answer null.
                 return Value(nullptr);
               })));
  LV_RETURN_IF_ERROR(
      callables.Register("createGoldCheckoutSessionV1",
                         SignedIn("createGoldCheckoutSessionV1", GoldCheckout(provider))));
  LV_RETURN_IF_ERROR(callables.Register(
      "cancelGoldMembershipV1",
      SignedIn("cancelGoldMembershipV1",
               [provider](const std::string& uid, const Value&, const functions::CallContext&,
                          functions::FunctionContext&) -> Result<Value> {
                 LV_RETURN_IF_ERROR(provider->CancelGoldMembership(uid));
                 return Value(nullptr);
               })));
  LV_RETURN_IF_ERROR(callables.Register(
      "createStripeAccountV2",
      SignedIn("createStripeAccountV2",
               [provider](const std::string& uid, const Value&, const functions::CallContext& call,
                          functions::FunctionContext&) -> Result<Value> {
                 // The onboarding and dashboard addresses are built on the call's service_url.
                 LV_ASSIGN_OR_RETURN(std::string url,
                                     provider->StartPayoutOnboarding(uid, call.service_url));
                 return UrlResult(std::move(url));
               })));
  LV_RETURN_IF_ERROR(callables.Register(
      "getStripeDashboardLinkV2",
      SignedIn("getStripeDashboardLinkV2",
               [provider](const std::string& uid, const Value&, const functions::CallContext& call,
                          functions::FunctionContext&) -> Result<Value> {
                 LV_ASSIGN_OR_RETURN(std::string url,
                                     provider->DashboardLink(uid, call.service_url));
                 return UrlResult(std::move(url));
               })));
  // The status of the last registration is returned as it is.
  return callables.Register(
      "deleteStripeDataV2",
      SignedIn("deleteStripeDataV2",
               [provider](const std::string& uid, const Value&, const functions::CallContext&,
                          functions::FunctionContext&) -> Result<Value> {
                 LV_RETURN_IF_ERROR(provider->DeleteCustomerData(uid));
                 return Value(nullptr);
               }));
}

}  // namespace lyravine::payments

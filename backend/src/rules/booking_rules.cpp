// Access rules of booking requests: a user sends one to an artist who accepts them, as two
// copies (the artist's received one and the sender's sent one); only the artist decides.
#include <algorithm>
#include <iterator>
#include <string_view>

#include "rules/catalogue_checks.h"
#include "rules/lyravine_rules.h"
#include "rules/predicates.h"
#include "rules/value_checks.h"

namespace lyravine::rules {
namespace {

// A request lands in the artist's list: its fields have the types that list reads.
bool BookingFieldsFit(const RuleInput& in) {
  static constexpr std::string_view kTextFields[] = {"bookingID", "senderUID", "artistUID",
                                                     "location",  "date",      "type",
                                                     "phone",     "email",     "additionalInfo"};
  return in.OnlyChanged({"bookingID", "senderUID", "artistUID", "location", "date", "type", "phone",
                         "email", "additionalInfo", "timestamp"}) &&
         std::all_of(std::begin(kTextFields), std::end(kTextFields),
                     [&](std::string_view field) { return IsTextOrAbsent(in.Field(field)); }) &&
         IsTimestampOrAbsent(in.Field("timestamp"));
}

// The sender writes both copies.
bool IsNewBookingRequest(const RuleInput& in) {
  return in.signed_in() && FieldIsCaller(in, "senderUID") &&
         FieldIsParam(in, "bookingID", "bookingId") && BookingFieldsFit(in);
}

bool SendsBookingRequest(const RuleInput& in) {
  if (!IsNewBookingRequest(in) || !FieldIsParam(in, "artistUID", "uid")) return false;
  const Document* artist = in.lookup.Get(JoinPath({"users", in.param("uid")}));
  return IsTrue(FieldOf(artist, "allowsBookingRequests"));
}

bool DecidesBookingRequest(const RuleInput& in) {
  const Value* accepted = in.Field("accepted");
  return in.CallerIs("uid") && in.OnlyChanged({"accepted"}) && accepted != nullptr &&
         accepted->is_number() &&
         (accepted->number() == 0 || accepted->number() == 1 || accepted->number() == 2);
}

bool RemovesReceivedBookingRequest(const RuleInput& in) {
  return in.CallerIs("uid") || FieldIsCaller(in, "senderUID");
}

bool KeepsSentCopy(const RuleInput& in) {
  std::string_view artist = TextField(in.after, "artistUID");
  if (!in.CallerIs("uid") || !IsNewBookingRequest(in) || !IsId(artist)) return false;
  const Document* received = in.lookup.GetAfter(
      JoinPath({"users", artist, "received_booking_requests", in.param("bookingId")}));
  return received != nullptr && TextField(received, "senderUID") == in.uid();
}

bool RemovesSentBookingRequest(const RuleInput& in) {
  return in.CallerIs("uid") || FieldIsCaller(in, "artistUID");
}

}  // namespace

void AddBookingRules(RuleTable& table) {
  // Received booking requests: sent by a user to an artist who accepts them, decided and read
  // by the artist; either side deletes.
  table.Add({.pattern = "users/{uid}/received_booking_requests/{bookingId}",
             .read = CallerIs("uid"),
             .list = CallerIs("uid"),
             .create = SendsBookingRequest,
             .update = DecidesBookingRequest,
             .remove = RemovesReceivedBookingRequest});
  // The sender's copy: read by the sender; the artist deletes it when deciding.
  table.Add({.pattern = "users/{uid}/sent_booking_requests/{bookingId}",
             .read = CallerIs("uid"),
             .list = CallerIs("uid"),
             .create = KeepsSentCopy,
             .remove = RemovesSentBookingRequest});
}

}  // namespace lyravine::rules

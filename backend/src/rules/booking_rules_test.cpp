/*
 * Checks the booking request rules against the catalogue seed, where ava takes booking requests,
 * carol refuses them, and bob already has request b1 to ava in both copies. The cases send a new
 * request as both copies in one commit and reject mismatched ids, senders, extra fields and field
 * types. They let ava decide b1 with 0, 1 or 2, and check which side may read and delete each
 * copy.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "rules/catalogue_rule_cases.h"

namespace lyravine::rules {
namespace {

using namespace ::lyravine::rules::testing;  // NOLINT(google-build-using-namespace)

// Builds a request body whose bookingID, senderUID and artistUID come from the arguments, so that
// each case can break one of the rule's matches at a time.
std::string NewBooking(std::string_view id, std::string_view sender, std::string_view artist,
                       std::string_view extra = "") {
  std::string json = R"({"bookingID": ")" + std::string(id) + R"(", "senderUID": ")" +
                     std::string(sender) + R"(", "artistUID": ")" + std::string(artist) +
                     R"(", "location": "Berlin", "date": "3.3.2027", "phone": "1"})";
  if (extra.empty()) return json;
  // Drops the closing brace so that extra lands inside the object: an extra of accepted 1 yields a
  // body ending in phone 1 and then accepted 1, which BookingFieldsFit rejects because accepted is
  // not a request field.
  json.pop_back();
  return json + ", " + std::string(extra) + "}";
}

TEST(BookingRulesTest, AllowsExactlyTheBookingFlows) {
  RuleCaseRunner runner(kCatalogueSeed);
  // One body serves both copies. KeepsSentCopy accepts bob's sent copy only when the received copy
  // at ava's path, in the state the commit leaves, names bob as sender, so the sent copy written
  // alone is denied.
  const std::string b9_to_ava = NewBooking("b9", "bob", "ava");
  // Carol is denied because her record has allowsBookingRequests false, b8 because bookingID must
  // match the path segment, and accepted 3 because only 0, 1 and 2 pass. Bob may remove ava's
  // received copy because its senderUID is bob.
  runner.ExpectAll({
      // Booking requests: sent as two copies, decided by the artist.
      {"ava", List("users/ava/received_booking_requests"), kAllowed},
      {"bob", List("users/ava/received_booking_requests"), kDenied},
      {"bob", Get("users/ava/received_booking_requests/b1"), kDenied},
      {"", Get("users/ava/received_booking_requests/b1"), kDenied},
      {"bob",
       Commit({Set("users/ava/received_booking_requests/b9", b9_to_ava),
               Set("users/bob/sent_booking_requests/b9", b9_to_ava)}),
       kAllowed, "send"},
      {"bob", Create("users/carol/received_booking_requests/b9", NewBooking("b9", "bob", "carol")),
       kDenied, "carol takes no bookings"},
      {"bob", Create("users/ava/received_booking_requests/b9", NewBooking("b9", "alice", "ava")),
       kDenied},
      {"bob", Create("users/ava/received_booking_requests/b9", NewBooking("b8", "bob", "ava")),
       kDenied},
      {"bob",
       Create("users/ava/received_booking_requests/b9",
              NewBooking("b9", "bob", "ava", R"("accepted": 1)")),
       kDenied},
      {"", Create("users/ava/received_booking_requests/b9", b9_to_ava), kDenied},
      {"bob",
       Create("users/ava/received_booking_requests/b9",
              NewBooking("b9", "bob", "ava", R"("type": {"a": [1, 2]})")),
       kDenied, "not text"},
      {"bob",
       Create("users/ava/received_booking_requests/b9",
              NewBooking("b9", "bob", "ava", R"("html": "<b>")")),
       kDenied, "not a request field"},
      {"bob", Create("users/bob/sent_booking_requests/b9", b9_to_ava), kDenied, "no artist copy"},
      {"alice",
       Commit({Set("users/ava/received_booking_requests/b9", b9_to_ava),
               Set("users/bob/sent_booking_requests/b9", b9_to_ava)}),
       kDenied},
      {"ava", Change("users/ava/received_booking_requests/b1", R"({"accepted": 1})"), kAllowed},
      {"ava", Change("users/ava/received_booking_requests/b1", R"({"accepted": 0})"), kAllowed},
      {"ava", Change("users/ava/received_booking_requests/b1", R"({"accepted": 3})"), kDenied},
      {"ava", Change("users/ava/received_booking_requests/b1", R"({"phone": "2"})"), kDenied},
      {"bob", Change("users/ava/received_booking_requests/b1", R"({"accepted": 1})"), kDenied},
      {"ava",
       Commit({Update("users/ava/received_booking_requests/b1", R"({"accepted": 2})"),
               Delete("users/bob/sent_booking_requests/b1")}),
       kAllowed, "decline"},
      {"bob", Remove("users/ava/received_booking_requests/b1"), kAllowed, "sender's deletion"},
      {"ava", Remove("users/ava/received_booking_requests/b1"), kAllowed},
      {"alice", Remove("users/ava/received_booking_requests/b1"), kDenied},
      {"bob", Get("users/bob/sent_booking_requests/b1"), kAllowed},
      {"ava", Get("users/bob/sent_booking_requests/b1"), kDenied},
      {"bob", Change("users/bob/sent_booking_requests/b1", R"({"phone": "2"})"), kDenied},
      {"bob", Remove("users/bob/sent_booking_requests/b1"), kAllowed},
      {"ava", Remove("users/bob/sent_booking_requests/b1"), kAllowed},
      {"alice", Remove("users/bob/sent_booking_requests/b1"), kDenied},
  });
}

}  // namespace
}  // namespace lyravine::rules

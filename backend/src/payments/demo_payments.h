// The payments of `seed --demo`: each demo support is a checkout opened and paid with the good
// test card through the same provider calls the pages use, so that it has its subscription,
// ledger entry, support records and "new fan" notification, and cancel and the dashboard work
// on it. Both artists finish payout onboarding. Demo Gold members pay a Gold checkout the same
// way.
#pragma once

#include <string>
#include <vector>

#include "core/clock.h"
#include "core/status.h"
#include "docs/database.h"
#include "payments/tier.h"

namespace lyravine::payments {

struct DemoSupport {
  std::string fan;
  std::string fan_name;  // the name on the test card
  std::string artist;
  Tier tier = Tier::kFan;
};

// An artist who finished payout onboarding under the account holder's name.
struct DemoPayee {
  std::string artist;
  std::string name;
};

struct DemoPaymentsCast {
  std::vector<DemoSupport> supports;  // paid in this order; a later premium one upgrades
  std::vector<DemoPayee> payees;      // payout accounts with onboarding finished
  std::string public_url;             // the base of the pages' addresses
};

// Writes the demo payments with service rights; the seed runs no triggers, and none is needed.
Status SeedDemoPayments(docs::Database& database, Clock& clock, const DemoPaymentsCast& cast);

// Makes `uid` a Gold member the way a paid Gold checkout does (session, ledger entry,
// subscription, saved card, `isGoldMember` true), so that cancel and renewal work on it.
// Failed-precondition when `uid` is Gold already.
Status GrantGoldForDemo(docs::Database& database, const std::string& uid, Clock& clock);

}  // namespace lyravine::payments

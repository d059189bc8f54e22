// The payments of `seed --demo`: each demo support is a checkout opened and paid with the good
// test card through the same provider calls the pages use, so that it has its subscription,
// ledger entry, support records and "new fan" notification, and cancel and the dashboard work
// on it. Both artists finish payout onboarding.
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

}  // namespace lyravine::payments

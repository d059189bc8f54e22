#include "cli/demo_seed.h"

#include <algorithm>
#include <array>

#include "catalogue/demo_catalogue.h"
#include "catalogue/demo_user_record.h"
#include "charts/demo_charts.h"
#include "community/demo_community.h"
#include "concerts/demo_concerts.h"
#include "core/random.h"
#include "docs/set_write.h"
#include "innerCircle/demo_inner_circle.h"
#include "notifications/demo_news.h"
#include "parties/demo_parties.h"
#include "payments/demo_payments.h"
#include "profiles/demo_profiles.h"

namespace lyravine::cli {
namespace {

// Long enough for any password rule a demo might meet, short enough to type.
constexpr std::size_t kDemoPasswordLength = 12;

struct SeedContext {
  docs::Database& database;
  auth::AccountService& accounts;
  files::ObjectStore& objects;
  Clock& clock;
  const std::string& public_url;
  DemoSeed& seed;
  const std::string& password;  // empty: a random one per account
};

Status CommitAll(docs::Database& database, std::vector<docs::Write> writes) {
  return database.Commit(std::move(writes)).status();
}

Status SeedAccounts(SeedContext& context) {
  context.seed.people = {
      {.role = "listener",
       .email = "listener@demo.lyravine",
       .name = "Lena Listener",
       .username = "lena"},
      {.role = "artist",
       .email = "artist1@demo.lyravine",
       .name = "Nova Reyes",
       .username = "novareyes",
       .artist_name = "Nova Reyes",
       .genre = "Pop"},
      {.role = "artist",
       .email = "artist2@demo.lyravine",
       .name = "Theo Brandt",
       .username = "theobeats",
       .artist_name = "Theo B",
       .genre = "Hip-Hop"},
      // Supporters of both artists, fans and premium fans (payments/demo_payments.h).
      {.role = "listener",
       .email = "mia@demo.lyravine",
       .name = "Mia Fischer",
       .username = "miafischer"},
      {.role = "listener",
       .email = "jonas@demo.lyravine",
       .name = "Jonas Weber",
       .username = "jonasw"},
      {.role = "listener",
       .email = "aylin@demo.lyravine",
       .name = "Aylin Demir",
       .username = "aylind"},
      {.role = "listener", .email = "sam@demo.lyravine", .name = "Sam Carter", .username = "samc"},
  };
  for (DemoPerson& person : context.seed.people) {
    person.password =
        context.password.empty() ? GenerateAlphanumericId(kDemoPasswordLength) : context.password;
    LV_ASSIGN_OR_RETURN(auth::Account account,
                        context.accounts.CreateAccount(person.email, person.password));
    person.uid = account.uid;
  }
  return Status::Ok();
}

Status SeedUserRecords(SeedContext& context) {
  std::vector<docs::Write> writes;
  for (const DemoPerson& person : context.seed.people) {
    LV_ASSIGN_OR_RETURN(docs::Write write,
                        catalogue::DemoUserRecordWrite({.uid = person.uid,
                                                        .email = person.email,
                                                        .name = person.name,
                                                        .username = person.username,
                                                        .is_artist = person.role == "artist",
                                                        .artist_name = person.artist_name,
                                                        .genre = person.genre}));
    writes.push_back(std::move(write));
  }
  return CommitAll(context.database, std::move(writes));
}

// Artists support themselves, so that they hear their own songs in full.
Status SeedSelfSupport(SeedContext& context) {
  std::vector<docs::Write> writes;
  const Timestamp now = context.clock.Now();
  for (const DemoPerson& person : context.seed.people) {
    if (person.role != "artist") continue;
    LV_ASSIGN_OR_RETURN(docs::Write write,
                        docs::SetWrite("users/" + person.uid + "/fan_of/" + person.uid,
                                       Map{{"artistID", person.uid}, {"became_fan_at", now}}));
    writes.push_back(std::move(write));
  }
  return CommitAll(context.database, std::move(writes));
}

// One code for each answer registration gives to an affiliate code that exists.
Status SeedAffiliateCodes(SeedContext& context) {
  context.seed.affiliate_codes = {
      {"DEMO-VALID", true, 5, "accepted"},
      {"DEMO-DISABLED", false, 5, "Affiliate code disabled"},
      {"DEMO-USED-UP", true, 0, "Code fully used"},
  };
  std::vector<docs::Write> writes;
  for (const DemoAffiliateCode& code : context.seed.affiliate_codes) {
    LV_ASSIGN_OR_RETURN(
        docs::Write write,
        docs::SetWrite("affiliateCodes/" + code.code,
                       Map{{"canBeUsed", code.can_be_used}, {"openAmountOfUses", code.open_uses}}));
    writes.push_back(std::move(write));
  }
  return CommitAll(context.database, std::move(writes));
}

Status SeedCatalogue(SeedContext& context) {
  catalogue::DemoCatalogueCast cast;
  for (const DemoPerson& person : context.seed.people) {
    cast.everyone.push_back(person.uid);
    if (person.role == "artist") cast.artists.push_back({person.uid, person.artist_name});
    if (person.role == "listener" && cast.listener.empty()) cast.listener = person.uid;
  }
  return catalogue::SeedDemoCatalogue(context.database, context.objects, context.clock, cast,
                                      context.public_url);
}

const DemoPerson& PersonByEmail(const SeedContext& context, std::string_view email) {
  return *std::find_if(context.seed.people.begin(), context.seed.people.end(),
                       [email](const DemoPerson& person) { return person.email == email; });
}

// The listener is a fan of Theo B only, so that Theo's songs play in full and Nova's as
// previews; the other listeners are fans and premium fans of both. Both artists can be paid.
Status SeedPayments(SeedContext& context) {
  const DemoPerson& nova = PersonByEmail(context, "artist1@demo.lyravine");
  const DemoPerson& theo = PersonByEmail(context, "artist2@demo.lyravine");
  payments::DemoPaymentsCast cast{.payees = {{theo.uid, theo.name}, {nova.uid, nova.name}},
                                  .public_url = context.public_url};
  const auto support = [&](std::string_view email, const DemoPerson& artist, payments::Tier tier) {
    const DemoPerson& fan = PersonByEmail(context, email);
    cast.supports.push_back({fan.uid, fan.name, artist.uid, tier});
  };
  support("listener@demo.lyravine", theo, payments::Tier::kFan);
  support("mia@demo.lyravine", theo, payments::Tier::kPremium);
  support("mia@demo.lyravine", nova, payments::Tier::kFan);
  support("jonas@demo.lyravine", theo, payments::Tier::kFan);
  support("jonas@demo.lyravine", nova, payments::Tier::kPremium);
  support("aylin@demo.lyravine", nova, payments::Tier::kFan);
  support("aylin@demo.lyravine", nova, payments::Tier::kPremium);
  support("aylin@demo.lyravine", theo, payments::Tier::kFan);
  support("sam@demo.lyravine", theo, payments::Tier::kPremium);
  return payments::SeedDemoPayments(context.database, context.clock, cast);
}

// Follows, notifications of every kind and broadcasts, once songs and supporters exist.
Status SeedNews(SeedContext& context) {
  notifications::DemoNewsCast cast;
  for (const DemoPerson& person : context.seed.people) {
    (person.role == "artist" ? cast.artists : cast.listeners).push_back(person.uid);
  }
  return notifications::SeedDemoNews(context.database, context.clock, cast);
}

profiles::DemoProfilesCast ProfilesCast(const SeedContext& context) {
  profiles::DemoProfilesCast cast{.listener = PersonByEmail(context, "listener@demo.lyravine").uid,
                                  .nova = PersonByEmail(context, "artist1@demo.lyravine").uid,
                                  .theo = PersonByEmail(context, "artist2@demo.lyravine").uid,
                                  .public_url = context.public_url};
  for (const DemoPerson& person : context.seed.people) {
    if (person.role == "listener" && person.uid != cast.listener) cast.others.push_back(person.uid);
  }
  return cast;
}

// Pins, links, tours, booking requests and merch of the artists' pages.
Status SeedArtistPages(SeedContext& context) {
  return profiles::SeedDemoArtistPages(context.database, context.objects, context.clock,
                                       ProfilesCast(context));
}

// The listener's playlists and favourites, and a public playlist of Nova's.
Status SeedPlaylists(SeedContext& context) {
  return profiles::SeedDemoPlaylists(context.database, context.clock, ProfilesCast(context));
}

// Concerts for the nearby search, last: they are spread over every artist the areas before
// made, and every tour date in the store becomes a concert.
Status SeedConcerts(SeedContext& context) {
  return concerts::SeedConcerts(context.database, context.objects, context.clock,
                                context.public_url);
}

// Three weeks of counts over every released song, run through the chart job: charts of this
// week and the week before.
Status SeedCharts(SeedContext& context) {
  return charts::SeedDemoCharts(context.database, context.clock);
}

// Community people, profiles, a match with a chat, and beats, some of them Theo B's.
Status SeedCommunity(SeedContext& context) {
  const DemoPerson& listener = PersonByEmail(context, "listener@demo.lyravine");
  const DemoPerson& theo = PersonByEmail(context, "artist2@demo.lyravine");
  return community::SeedCommunity(context.database, context.objects, context.clock,
                                  {.listener = listener.uid,
                                   .listener_name = listener.name,
                                   .theo = theo.uid,
                                   .theo_artist_name = theo.artist_name,
                                   .public_url = context.public_url});
}

// Nova Reyes' listening parties: a paid one ahead and a free one live, once her songs exist.
Status SeedParties(SeedContext& context) {
  return parties::SeedDemoParties(context.database, context.clock);
}

// Nova Reyes' Inner Circle, open to her premium fans Jonas and Aylin (SeedPayments).
Status SeedInnerCircle(SeedContext& context) {
  const DemoPerson& nova = PersonByEmail(context, "artist1@demo.lyravine");
  return inner_circle::SeedDemoInnerCircle(
      context.database, context.objects, context.clock,
      {.nova = nova.uid,
       .nova_name = nova.artist_name,
       .premium_fans = {PersonByEmail(context, "jonas@demo.lyravine").uid,
                        PersonByEmail(context, "aylin@demo.lyravine").uid},
       .public_url = context.public_url});
}

// The areas in the order they run; an area may use what the ones before it made.
using SeedArea = Status (*)(SeedContext&);
constexpr std::array<SeedArea, 14> kAreas = {
    SeedAccounts, SeedUserRecords, SeedSelfSupport, SeedAffiliateCodes, SeedCatalogue,
    SeedPayments, SeedNews,        SeedArtistPages, SeedPlaylists,      SeedConcerts,
    SeedCharts,   SeedCommunity,   SeedParties,     SeedInnerCircle};

}  // namespace

Result<DemoSeed> SeedDemo(const DemoTarget& target, const std::string& password) {
  LV_ASSIGN_OR_RETURN(std::vector<auth::Account> existing, target.accounts.ListAccounts());
  if (!existing.empty()) {
    return FailedPrecondition("the store already has " + std::to_string(existing.size()) +
                              " account(s); demo data goes only into an empty store");
  }
  DemoSeed seed;
  SeedContext context{target.database, target.accounts,   target.objects,
                      target.clock,    target.public_url, seed,
                      password};
  for (SeedArea area : kAreas) LV_RETURN_IF_ERROR(area(context));
  return seed;
}

}  // namespace lyravine::cli

#include "cli/demo_seed.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "catalogue/demo_catalogue.h"
#include "core/random.h"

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

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

Result<docs::Write> SetWrite(const std::string& path, Map fields) {
  docs::Write write;
  LV_ASSIGN_OR_RETURN(write.path, ResourcePath::ParseDocument(path));
  write.fields = std::move(fields);
  return write;
}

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

// The user record exactly as registration writes it, without a profile picture.
Status SeedUserRecords(SeedContext& context) {
  std::vector<docs::Write> writes;
  for (const DemoPerson& person : context.seed.people) {
    LV_ASSIGN_OR_RETURN(
        docs::Write write,
        SetWrite("users/" + person.uid, Map{{"uid", person.uid},
                                            {"email", person.email},
                                            {"name", person.name},
                                            {"name_lower", Lower(person.name)},
                                            {"username", person.username},
                                            {"username_lower", Lower(person.username)},
                                            {"isArtist", person.role == "artist"},
                                            {"artistName", person.artist_name},
                                            {"artistName_lower", Lower(person.artist_name)},
                                            {"genre", person.genre},
                                            {"pushEnabled", true},
                                            {"allowsBookingRequests", false},
                                            {"affiliateCode", nullptr}}));
    docs::FieldTransform stamp;
    stamp.kind = docs::FieldTransform::Kind::kServerTimestamp;
    LV_ASSIGN_OR_RETURN(stamp.field, FieldPath::Parse("createdAt"));
    write.transforms.push_back(std::move(stamp));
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
                        SetWrite("users/" + person.uid + "/fan_of/" + person.uid,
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
    LV_ASSIGN_OR_RETURN(docs::Write write, SetWrite("affiliateCodes/" + code.code,
                                                    Map{{"canBeUsed", code.can_be_used},
                                                        {"openAmountOfUses", code.open_uses}}));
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

// The areas in the order they run; an area may use what the ones before it made.
using SeedArea = Status (*)(SeedContext&);
constexpr std::array<SeedArea, 5> kAreas = {SeedAccounts, SeedUserRecords, SeedSelfSupport,
                                            SeedAffiliateCodes, SeedCatalogue};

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

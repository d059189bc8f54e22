#include "community/demo_community.h"

#include <string>

#include "catalogue/user_library.h"
#include "community/demo_community_cast.h"
#include "community/demo_community_writer.h"
#include "community/profile_genres.h"
#include "core/random.h"
#include "payments/demo_payments.h"

namespace lyravine::community {
namespace {

constexpr std::size_t kUidLength = 28;  // as the accounts' uids

}  // namespace

Status SeedCommunity(docs::Database& database, files::ObjectStore& objects, Clock& clock,
                     const DemoCommunityCast& cast) {
  DemoCommunityWriter writer(objects, cast.public_url, clock.Now());
  writer.AddMember(kListenerHandle, {.uid = cast.listener, .name = cast.listener_name});
  writer.AddMember(kTheoHandle, {.uid = cast.theo, .name = cast.theo_artist_name});
  for (const DemoCommunityPerson& person : DemoCommunityPeople()) {
    writer.AddMember(person.handle,
                     {.uid = GenerateAlphanumericId(kUidLength),
                      .name = std::string(person.name),
                      .email = std::string(person.handle) + "@community.demo.lyravine"});
  }
  LV_RETURN_IF_ERROR(AddDemoPeople(writer));
  LV_RETURN_IF_ERROR(AddDemoMatchAndChat(writer));
  LV_RETURN_IF_ERROR(AddDemoBeats(writer));
  LV_RETURN_IF_ERROR(writer.Commit(database));

  // Gold as a paid Gold checkout grants it, once the user records exist.
  for (const DemoCommunityPerson& person : DemoCommunityPeople()) {
    if (!person.gold) continue;
    LV_ASSIGN_OR_RETURN(const DemoCommunityMember* member, writer.Member(person.handle));
    LV_RETURN_IF_ERROR(payments::GrantGoldForDemo(database, member->uid, clock));
  }

  // What the service's triggers do for these writes: a library for every new user record, and
  // the genres of everyone with a profile.
  LV_ASSIGN_OR_RETURN(const DemoCommunityMember* listener, writer.Member(kListenerHandle));
  LV_RETURN_IF_ERROR(RefreshProfileGenres(database, listener->uid));
  for (const DemoCommunityPerson& person : DemoCommunityPeople()) {
    LV_ASSIGN_OR_RETURN(const DemoCommunityMember* member, writer.Member(person.handle));
    LV_RETURN_IF_ERROR(catalogue::EnsureLibrary(database, member->uid).status());
    LV_RETURN_IF_ERROR(RefreshProfileGenres(database, member->uid));
  }
  return Status::Ok();
}

}  // namespace lyravine::community

/*
 * Registers the community area by adding its profile-genres trigger and returning that result.
 */
#include "community/register_community.h"

#include "community/profile_genres.h"

namespace lyravine::community {

Status RegisterCommunity(http::FeatureContext& context) {
  return AddProfileGenresTrigger(context.triggers);
}

}  // namespace lyravine::community

/*
 * Registers the catalogue area in a fixed order: the interaction callable first, then the library,
 * pre-release and playlist-derived-field triggers, returning as soon as one registration reports
 * an error.
 */
#include "catalogue/register_catalogue.h"

#include "catalogue/interaction_tracking.h"
#include "catalogue/playlist_derived_fields.h"
#include "catalogue/pre_release_default.h"
#include "catalogue/user_library.h"

namespace lyravine::catalogue {

Status RegisterCatalogue(http::FeatureContext& context) {
  LV_RETURN_IF_ERROR(RegisterInteractionTracking(context.callables));
  LV_RETURN_IF_ERROR(AddLibraryTrigger(context.triggers));
  LV_RETURN_IF_ERROR(AddPreReleaseTrigger(context.triggers));
  return AddPlaylistDerivedFieldsTrigger(context.triggers);
}

}  // namespace lyravine::catalogue

#include "catalogue/register_catalogue.h"

#include "catalogue/interaction_tracking.h"
#include "catalogue/user_library.h"

namespace lyravine::catalogue {

Status RegisterCatalogue(http::FeatureContext& context) {
  LV_RETURN_IF_ERROR(RegisterInteractionTracking(context.callables));
  return AddLibraryTrigger(context.triggers);
}

}  // namespace lyravine::catalogue

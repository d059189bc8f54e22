// The image check: POST /v1/images:annotate, the hosted image-annotation operation answered by
// the service itself (services/image_annotator.h). Only signed-in users may call it: pictures
// are checked just before they are uploaded, and every upload needs a signed-in user.
#pragma once

#include <utility>

#include "auth/caller.h"
#include "http/api.h"
#include "services/image_annotator.h"

namespace lyravine::http {

inline constexpr std::string_view kAnnotatePath = "/v1/images:annotate";

class ImageRoutes final : public Routes {
 public:
  // `annotator` must outlive the routes.
  ImageRoutes(services::ImageAnnotator& annotator, auth::CallerResolver resolve_caller)
      : annotator_(annotator), resolve_caller_(std::move(resolve_caller)) {}

  // Errors answer in the hosted service's form, {"error": {"status", "message"}}, which is
  // what callers of this operation read.
  bool Handle(const ApiRequest& request, Responder& respond) override;

 private:
  services::ImageAnnotator& annotator_;
  auth::CallerResolver resolve_caller_;
};

}  // namespace lyravine::http

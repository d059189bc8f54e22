// The image check: answers requests of the hosted image-annotation operation (`images:annotate`)
// itself, from what operators recorded about each picture.
//
// Request:  {"requests": [{"image": {"content": "<base64>"},
//                          "features": [{"type": "SAFE_SEARCH_DETECTION"},
//                                       {"type": "LABEL_DETECTION", "maxResults": 10}]}]}
// Answer:   {"responses": [{"safeSearchAnnotation": {"adult": "VERY_UNLIKELY", ...},
//                           "labelAnnotations": [{"description": "Knife"}]}]}
//
// Each picture must be a JPEG, PNG, WebP or GIF; anything else gets an entry
// {"error": {"code": 3, "message": "..."}} in place of its annotations, as the hosted service
// answers, while the other pictures of the request are still answered.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "core/status.h"
#include "services/moderation_records.h"

namespace lyravine::services {

class ImageAnnotator {
 public:
  // `records` must outlive the annotator.
  explicit ImageAnnotator(ModerationRecords& records) : records_(records) {}

  // The answer's JSON text for a request body. invalid-argument for a body that is not a
  // request object, has no requests or more than limits::kMaxAnnotateImagesPerRequest; the
  // error of the record store when it cannot be read.
  Result<std::string> Annotate(std::string_view request_body);

 private:
  Result<nlohmann::json> AnnotateOne(const nlohmann::json& request);

  ModerationRecords& records_;
};

}  // namespace lyravine::services

/*
 * Answers images:annotate requests from stored moderation records instead of looking at pixels.
 * Annotate parses the body and applies the request-wide limits; AnnotateOne then reads each
 * picture's features, decodes its base64 content, checks that it is a known image format and looks
 * up the record stored under the SHA-256 hex of the decoded bytes. A fault in one picture becomes
 * an error entry in the answer list; only a bad body or a record-store failure fails the whole
 * call.
 */
#include "services/image_annotator.h"

#include <optional>
#include <utility>

#include "core/base64.h"
#include "core/limits.h"
#include "core/value_codec.h"
#include "files/sha256.h"
#include "services/image_format.h"

namespace lyravine::services {
namespace {

// The numeric code the hosted service puts in a per-picture error for a bad argument.
constexpr int kInvalidArgumentCode = 3;

// Built as a successful value, so a picture's fault takes its place in the responses array without
// aborting the other pictures.
nlohmann::json PictureError(std::string message) {
  return {{"error", {{"code", kInvalidArgumentCode}, {"message", std::move(message)}}}};
}

nlohmann::json SafeSearchJson(const SafeSearch& verdict) {
  return {{"adult", LikelihoodName(verdict.adult)},
          {"spoof", LikelihoodName(verdict.spoof)},
          {"medical", LikelihoodName(verdict.medical)},
          {"violence", LikelihoodName(verdict.violence)},
          {"racy", LikelihoodName(verdict.racy)}};
}

// The features asked for: which of the two kinds, and the label limit (all when absent).
struct Features {
  bool safe_search = false;
  bool labels = false;
  std::optional<std::size_t> max_labels;
};

// An entry without a string type, or with a type other than the two offered, fails the whole list.
// Repeated types just set their flag again; the last positive integer maxResults wins, and a zero,
// negative or non-integer one leaves the labels unbounded.
Result<Features> ReadFeatures(const nlohmann::json& request) {
  const auto list = request.find("features");
  if (list == request.end() || !list->is_array() || list->empty()) {
    return InvalidArgument("No feature specified: send SAFE_SEARCH_DETECTION or LABEL_DETECTION");
  }
  Features features;
  for (const nlohmann::json& feature : *list) {
    const auto type = feature.is_object() ? feature.find("type") : feature.end();
    if (!feature.is_object() || type == feature.end() || !type->is_string()) {
      return InvalidArgument("every feature needs a \"type\"");
    }
    if (*type == "SAFE_SEARCH_DETECTION") {
      features.safe_search = true;
    } else if (*type == "LABEL_DETECTION") {
      features.labels = true;
      const auto max = feature.find("maxResults");
      if (max != feature.end() && max->is_number_integer() && max->get<int64_t>() > 0) {
        features.max_labels = max->get<std::size_t>();
      }
    } else {
      // An echoed type longer than 100 characters is cut at 100.
      return InvalidArgument("the feature " + type->get<std::string>().substr(0, 100) +
                             " is not offered here; use SAFE_SEARCH_DETECTION or LABEL_DETECTION");
    }
  }
  return features;
}

// The picture's bytes from image.content; image.source (an address to fetch) is not offered.
Result<std::string> ReadContent(const nlohmann::json& request) {
  const auto image = request.find("image");
  if (image == request.end() || !image->is_object()) {
    return InvalidArgument("the request needs an \"image\"");
  }
  const auto content = image->find("content");
  if (content == image->end() || !content->is_string()) {
    return InvalidArgument("image.content must hold the picture's bytes in base64");
  }
  std::optional<std::string> bytes = Base64Decode(content->get_ref<const std::string&>());
  if (!bytes) return InvalidArgument("image.content is not valid base64");
  return std::move(*bytes);
}

}  // namespace

Result<std::string> ImageAnnotator::Annotate(std::string_view request_body) {
  LV_ASSIGN_OR_RETURN(nlohmann::json body, ParseJson(request_body));
  const auto requests = body.is_object() ? body.find("requests") : body.end();
  if (!body.is_object() || requests == body.end() || !requests->is_array() || requests->empty()) {
    return InvalidArgument("the body must be {\"requests\": [...]} with at least one request");
  }
  if (requests->size() > limits::kMaxAnnotateImagesPerRequest) {
    return InvalidArgument("at most " + std::to_string(limits::kMaxAnnotateImagesPerRequest) +
                           " images per request");
  }
  nlohmann::json responses = nlohmann::json::array();
  for (const nlohmann::json& request : *requests) {
    LV_ASSIGN_OR_RETURN(nlohmann::json response, AnnotateOne(request));
    responses.push_back(std::move(response));
  }
  return nlohmann::json{{"responses", std::move(responses)}}.dump();
}

Result<nlohmann::json> ImageAnnotator::AnnotateOne(const nlohmann::json& request) {
  if (!request.is_object()) return PictureError("every request must be an object");
  // Features are read before the content, so a request lacking both reports the missing features.
  Result<Features> features = ReadFeatures(request);
  if (!features.ok()) return PictureError(features.status().message());
  Result<std::string> bytes = ReadContent(request);
  if (!bytes.ok()) return PictureError(bytes.status().message());
  // The sizes InspectImage finds are dropped; this step only rejects data without a well-formed
  // JPEG, PNG, WebP or GIF header.
  if (Result<ImageInfo> image = InspectImage(*bytes); !image.ok()) {
    return PictureError(image.status().message());
  }
  // A store failure is not a picture fault and aborts the whole Annotate call; a picture with no
  // record gets a default ModerationRecord, which the tests show as VERY_UNLIKELY everywhere with
  // no labels.
  LV_ASSIGN_OR_RETURN(std::optional<ModerationRecord> record,
                      records_.Find(files::Sha256Hex(*bytes)));
  const ModerationRecord verdict = record.value_or(ModerationRecord{});
  nlohmann::json response = nlohmann::json::object();
  if (features->safe_search) response["safeSearchAnnotation"] = SafeSearchJson(verdict.safe_search);
  // The hosted service leaves the list out when it found no label.
  if (features->labels && !verdict.labels.empty()) {
    nlohmann::json labels = nlohmann::json::array();
    for (const std::string& label : verdict.labels) {
      // The limit is tested before each push, so maxResults 2 over Knife, Kitchen knife and Table
      // keeps the first two.
      if (features->max_labels && labels.size() >= *features->max_labels) break;
      labels.push_back({{"description", label}});
    }
    response["labelAnnotations"] = std::move(labels);
  }
  return response;
}

}  // namespace lyravine::services

/*
 * Tests ImageAnnotator against a real record store opened in a temporary directory: unrecorded
 * pictures, recorded ones with their likelihoods and labels, per-picture errors that leave the
 * other pictures answered, and bodies refused as a whole. Requests are built with Picture, sent
 * through the fixture's Annotate helper and read back as the responses array.
 */
#include "services/image_annotator.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/base64.h"
#include "files/sha256.h"
#include "sample_images.h"
#include "temp_dir.h"

namespace lyravine::services {
namespace {

// A null features argument stands for both offered features; an explicit list lets a test ask for
// one, or for one not offered.
nlohmann::json Picture(const std::string& bytes, nlohmann::json features = nullptr) {
  if (features.is_null()) {
    features = {{{"type", "SAFE_SEARCH_DETECTION"}}, {{"type", "LABEL_DETECTION"}}};
  }
  return {{"image", {{"content", Base64Encode(bytes)}}}, {"features", features}};
}

class ImageAnnotatorTest : public ::testing::Test {
 protected:
  // The database is opened first, the records over it and the annotator over the records, since
  // each holds a reference to the one before; TearDown shuts the database down.
  void SetUp() override {
    database_ = docs::Database::Open(docs::DatabaseOptions{dir_.path(), nullptr}).value();
    records_ = std::make_unique<ModerationRecords>(*database_);
    annotator_ = std::make_unique<ImageAnnotator>(*records_);
  }
  void TearDown() override { database_->Shutdown(); }

  // Expects success and answers the responses array, or a null JSON value after a failed
  // expectation, so the size assertions that follow fail instead of indexing an error.
  nlohmann::json Annotate(const std::vector<nlohmann::json>& requests) {
    Result<std::string> answer =
        annotator_->Annotate(nlohmann::json{{"requests", requests}}.dump());
    EXPECT_TRUE(answer.ok()) << answer.status().ToString();
    return answer.ok() ? nlohmann::json::parse(*answer)["responses"] : nlohmann::json();
  }

  testing::TempDir dir_;
  std::unique_ptr<docs::Database> database_;
  std::unique_ptr<ModerationRecords> records_;
  std::unique_ptr<ImageAnnotator> annotator_;
};

TEST_F(ImageAnnotatorTest, UnrecordedPictureIsVeryUnlikelyEverywhereWithoutLabels) {
  const nlohmann::json responses = Annotate({Picture(testing::SamplePng())});
  ASSERT_EQ(responses.size(), 1u);
  EXPECT_EQ(responses[0], nlohmann::json::parse(R"({"safeSearchAnnotation": {
      "adult": "VERY_UNLIKELY", "spoof": "VERY_UNLIKELY", "medical": "VERY_UNLIKELY",
      "violence": "VERY_UNLIKELY", "racy": "VERY_UNLIKELY"}})"));
}

TEST_F(ImageAnnotatorTest, RecordedPictureAnswersItsRecordAndOthersStayUnaffected) {
  const std::string jpeg = testing::SampleJpeg();
  // The record is keyed by the SHA-256 hex of the raw picture bytes, the same key the annotator
  // looks up after decoding the base64 content.
  ModerationRecord record{.sha256 = files::Sha256Hex(jpeg)};
  record.safe_search.adult = Likelihood::kLikely;
  record.safe_search.violence = Likelihood::kVeryLikely;
  record.safe_search.racy = Likelihood::kPossible;
  record.labels = {"Knife", "Kitchen knife", "Table"};
  ASSERT_TRUE(records_->Put(record).ok());

  // The GIF in the middle has no record, which shows that a recorded picture does not affect its
  // neighbours; the third request asks only for labels, with maxResults 2.
  const nlohmann::json responses =
      Annotate({Picture(jpeg), Picture(testing::SampleGif()),
                Picture(jpeg, {{{"type", "LABEL_DETECTION"}, {"maxResults", 2}}})});
  ASSERT_EQ(responses.size(), 3u);
  const nlohmann::json& safe = responses[0]["safeSearchAnnotation"];
  EXPECT_EQ(safe["adult"], "LIKELY");
  EXPECT_EQ(safe["violence"], "VERY_LIKELY");
  EXPECT_EQ(safe["racy"], "POSSIBLE");
  EXPECT_EQ(safe["medical"], "VERY_UNLIKELY");
  EXPECT_EQ(
      responses[0]["labelAnnotations"],
      nlohmann::json::parse(
          R"([{"description":"Knife"},{"description":"Kitchen knife"},{"description":"Table"}])"));
  EXPECT_EQ(responses[1]["safeSearchAnnotation"]["violence"], "VERY_UNLIKELY");
  EXPECT_FALSE(responses[1].contains("labelAnnotations"));
  // Only the features asked for are answered, and maxResults bounds the labels.
  EXPECT_FALSE(responses[2].contains("safeSearchAnnotation"));
  EXPECT_EQ(responses[2]["labelAnnotations"].size(), 2u);

  // After removal the same picture answers the defaults again, and a second removal reports
  // kNotFound.
  ASSERT_TRUE(records_->Remove(record.sha256).ok());
  EXPECT_EQ(Annotate({Picture(jpeg)})[0]["safeSearchAnnotation"]["violence"], "VERY_UNLIKELY");
  EXPECT_EQ(records_->Remove(record.sha256).code(), Code::kNotFound);
}

TEST_F(ImageAnnotatorTest, BadPicturesGetTheirOwnErrorEntry) {
  const nlohmann::json good = Picture(testing::SampleWebp());
  // Each bad request follows a good WebP, which must still get its annotation while the bad one
  // gets error code 3 with a non-empty message.
  const std::vector<std::pair<std::string, nlohmann::json>> cases = {
      {"not an image", Picture("just some text")},
      {"not base64", {{"image", {{"content", "%%%"}}}, {"features", good["features"]}}},
      {"no content",
       {{"image", {{"source", {{"imageUri", "https://example.com/a.jpg"}}}}},
        {"features", good["features"]}}},
      {"no image", {{"features", good["features"]}}},
      {"no features", {{"image", good["image"]}}},
      {"unknown feature", Picture(testing::SampleWebp(), {{{"type", "FACE_DETECTION"}}})},
      {"not an object", "picture"},
  };
  for (const auto& [name, bad] : cases) {
    SCOPED_TRACE(name);
    const nlohmann::json responses = Annotate({good, bad});
    ASSERT_EQ(responses.size(), 2u);
    EXPECT_TRUE(responses[0].contains("safeSearchAnnotation"));
    EXPECT_EQ(responses[1]["error"]["code"], 3);
    EXPECT_FALSE(responses[1]["error"]["message"].get<std::string>().empty());
    EXPECT_FALSE(responses[1].contains("safeSearchAnnotation"));
  }
}

TEST_F(ImageAnnotatorTest, MalformedRequestsAreRefusedWhole) {
  const nlohmann::json one = Picture(testing::SampleGif());
  // Unparsable text, a non-object body, a missing, non-array or empty requests list, and 17
  // pictures are all refused with kInvalidArgument; 16 pictures pass, which pins the per-request
  // limit.
  const std::vector<std::string> bodies = {
      "",
      "[]",
      "{}",
      R"({"requests": {}})",
      R"({"requests": []})",
      "{\"requests\": [",
      nlohmann::json{{"requests", nlohmann::json::array()}}.dump(),
      nlohmann::json{{"requests", std::vector<nlohmann::json>(17, one)}}.dump(),
  };
  for (const std::string& body : bodies) {
    SCOPED_TRACE(body.substr(0, 60));
    EXPECT_EQ(annotator_->Annotate(body).status().code(), Code::kInvalidArgument);
  }
  EXPECT_TRUE(
      annotator_
          ->Annotate(nlohmann::json{{"requests", std::vector<nlohmann::json>(16, one)}}.dump())
          .ok());
}

}  // namespace
}  // namespace lyravine::services

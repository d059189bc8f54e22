/*
 * Tests the image-annotation route of a running server and the moderation command that manages
 * recorded pictures. The fixture writes a sample JPEG and records it with "moderation add" before
 * the server starts. It then signs up a user whose bearer header every Annotate call carries. A
 * recorded picture answers its stored likelihoods and labels, and an unrecorded one answers
 * VERY_UNLIKELY everywhere with no labels. A non-picture gets a per-picture error inside a 200
 * answer, and the command test checks add, list, rm and their exit codes.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "command_output.h"
#include "core/base64.h"
#include "sample_images.h"
#include "server_fixture.h"

namespace lyravine::testing {
namespace {

using nlohmann::json;

// The request the client's image check sends: one picture, safe search then labels.
std::string AnnotateBody(const std::string& bytes) {
  // Bytes are sent base64-encoded as inline content, with one request entry listing both features.
  return json{
      {"requests",
       {{{"image", {{"content", Base64Encode(bytes)}}},
         {"features", {{{"type", "SAFE_SEARCH_DETECTION"}}, {{"type", "LABEL_DETECTION"}}}}}}}}
      .dump();
}

// Prepends the subcommand and appends the data directory, so callers pass only the subcommand's
// own arguments.
CommandOutput Moderation(const TempDir& data, std::vector<std::string> args) {
  args.insert(args.begin(), "moderation");
  args.insert(args.end(), {"--data", data.path().string()});
  return RunForOutput(kServerBinary, args);
}

// A picture recorded as violent with a knife label is on file before the server starts, since
// the operator commands work on a stopped server's data directory.
class ImageCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    knife_ = data_.path() / "knife.jpg";
    // The knife file holds the same bytes as SampleJpeg, so annotating SampleJpeg later finds this
    // record.
    std::ofstream(knife_, std::ios::binary) << SampleJpeg();
    // The lower-case "likely" is accepted and later answered as LIKELY. The label list is split on
    // commas and trimmed into two labels.
    const CommandOutput added =
        Moderation(data_, {"add", knife_.string(), "--violence", "likely", "--adult", "VERY_LIKELY",
                           "--labels", "Knife, Kitchen knife"});
    ASSERT_EQ(added.exit_code, 0);
    EXPECT_EQ(json::parse(added.out)["labels"], json({"Knife", "Kitchen knife"}));
    // The server starts only after the record is written, since it reads the data directory as it
    // finds it at start.
    server_ = std::make_unique<ServerProcess>(kServerBinary, data_.path());
    client_ = std::make_unique<HttpClient>(server_->port());
    HttpResponse session = client_->Post(
        "/auth/v1/signUp", json{{"email", "ann@x.io"}, {"password", "secret1"}}.dump());
    ASSERT_EQ(session.status, 200) << session.body;
    // The header is built once and reused by every authenticated call in this fixture.
    bearer_ = {{"Authorization", "Bearer " + session.Json()["idToken"].get<std::string>()}};
  }

  HttpResponse Annotate(const std::string& bytes) {
    // The key query parameter is passed in the same form the client uses, and the bearer header
    // goes with it.
    return client_->Post("/v1/images:annotate?key=ignored", AnnotateBody(bytes), bearer_);
  }

  TempDir data_;
  std::filesystem::path knife_;
  std::unique_ptr<ServerProcess> server_;
  std::unique_ptr<HttpClient> client_;
  std::map<std::string, std::string> bearer_;
};

TEST_F(ImageCheckTest, AnswersRecordedAndUnknownPictures) {
  HttpResponse recorded = Annotate(SampleJpeg());
  ASSERT_EQ(recorded.status, 200) << recorded.body;
  const json first = recorded.Json()["responses"][0];
  // Categories not given when the picture was added (racy, medical and spoof) default to
  // VERY_UNLIKELY.
  EXPECT_EQ(first["safeSearchAnnotation"], json({{"adult", "VERY_LIKELY"},
                                                 {"violence", "LIKELY"},
                                                 {"racy", "VERY_UNLIKELY"},
                                                 {"medical", "VERY_UNLIKELY"},
                                                 {"spoof", "VERY_UNLIKELY"}}));
  EXPECT_EQ(first["labelAnnotations"],
            json::parse(R"([{"description":"Knife"},{"description":"Kitchen knife"}])"));

  // The other sample formats were never recorded: every category reads VERY_UNLIKELY and the
  // labels field is absent rather than empty.
  for (const std::string& unknown : {SamplePng(), SampleGif(), SampleWebp()}) {
    HttpResponse answer = Annotate(unknown);
    ASSERT_EQ(answer.status, 200) << answer.body;
    const json response = answer.Json()["responses"][0];
    for (const char* category : {"adult", "violence", "racy", "medical", "spoof"}) {
      EXPECT_EQ(response["safeSearchAnnotation"][category], "VERY_UNLIKELY") << category;
    }
    EXPECT_FALSE(response.contains("labelAnnotations"));
  }
}

TEST_F(ImageCheckTest, NotAPictureAnswersAReadableErrorForThatPicture) {
  // The bytes match none of the four accepted formats. The error is placed in that picture's
  // response entry, and the HTTP status stays 200.
  HttpResponse answer = Annotate("%PDF-1.7 not a picture");
  ASSERT_EQ(answer.status, 200) << answer.body;
  const json error = answer.Json()["responses"][0]["error"];
  EXPECT_EQ(error["code"], 3);
  EXPECT_NE(error["message"].get<std::string>().find("not a JPEG, PNG, WebP or GIF"),
            std::string::npos);
}

// The request is refused in four ways: without a bearer, with a forged one, by the wrong method,
// or with an empty requests list.
TEST_F(ImageCheckTest, NeedsASignedInUser) {
  const std::string body = AnnotateBody(SamplePng());
  HttpResponse anonymous = client_->Post("/v1/images:annotate", body);
  EXPECT_EQ(anonymous.status, 401);
  EXPECT_EQ(anonymous.Json()["error"]["status"], "UNAUTHENTICATED");
  EXPECT_FALSE(anonymous.Json()["error"]["message"].get<std::string>().empty());
  HttpResponse forged =
      client_->Post("/v1/images:annotate", body, {{"Authorization", "Bearer not.a.token"}});
  EXPECT_EQ(forged.status, 401);
  EXPECT_EQ(client_->Get("/v1/images:annotate", bearer_).status, 405);
  HttpResponse malformed = client_->Post("/v1/images:annotate", "{\"requests\": []}", bearer_);
  EXPECT_EQ(malformed.status, 400);
  EXPECT_EQ(malformed.Json()["error"]["status"], "INVALID_ARGUMENT");
}

TEST(ModerationCommandTest, ListRemoveAndRefusals) {
  TempDir data;
  const std::filesystem::path picture = data.path() / "cover.png";
  const std::filesystem::path text = data.path() / "notes.txt";
  std::ofstream(picture, std::ios::binary) << SamplePng();
  std::ofstream(text) << "not a picture";
  // Adding with no likelihood flags records VERY_UNLIKELY levels and an empty label list.
  ASSERT_EQ(Moderation(data, {"add", picture.string()}).exit_code, 0);
  const CommandOutput listed = Moderation(data, {"list"});
  ASSERT_EQ(listed.exit_code, 0);
  const json record = json::parse(listed.out);
  EXPECT_EQ(record["fileName"], "cover.png");
  EXPECT_EQ(record["adult"], "VERY_UNLIKELY");
  EXPECT_EQ(record["labels"], json::array());
  // The fingerprint is printed as 64 hex characters of SHA-256.
  EXPECT_EQ(record["sha256"].get<std::string>().size(), 64u);

  // Exit code 1 is used for refused input: a file that is not a picture, an unknown level and a
  // missing file.
  EXPECT_EQ(Moderation(data, {"add", text.string()}).exit_code, 1);
  EXPECT_EQ(Moderation(data, {"add", picture.string(), "--racy", "SOMEWHAT"}).exit_code, 1);
  EXPECT_EQ(Moderation(data, {"add", (data.path() / "missing.png").string()}).exit_code, 1);
  // A record is removed by its picture or by the fingerprint that `list` printed.
  EXPECT_EQ(Moderation(data, {"rm", record["sha256"]}).exit_code, 0);
  // Removing by the picture fails here because the record was already removed by its fingerprint,
  // and list then prints nothing.
  EXPECT_EQ(Moderation(data, {"rm", picture.string()}).exit_code, 1);
  EXPECT_EQ(Moderation(data, {"list"}).out, "");

  // Exit code 2 is used for usage errors: no subcommand, a missing path, an extra argument, an
  // unknown flag, a flag without its value, and a flag given to the wrong subcommand.
  const std::vector<std::vector<std::string>> usage_errors = {
      {},
      {"add"},
      {"list", "extra"},
      {"rm"},
      {"add", "a.png", "--sharpness", "LIKELY"},
      {"add", "a.png", "--adult"},
      {"list", "--labels", "x"},
  };
  for (const auto& args : usage_errors) {
    SCOPED_TRACE(::testing::PrintToString(args));
    EXPECT_EQ(Moderation(data, args).exit_code, 2);
  }
}

}  // namespace
}  // namespace lyravine::testing

/*
 * Tests the allow-list and the command channel. The allow-list must be sorted and must grant
 * exactly the listed names. The handler table must stay inside the allow-list, and every malformed
 * or forbidden message is refused with its own code before anything is launched. A fixture wires
 * the shell's open handler to a recording launcher, so each test can see what would have been
 * started.
 */
#include "command_channel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "command_allow_list.h"

namespace lyravine::host {
namespace {

TEST(CommandAllowListTest, IsSortedAndGrantsOnlyHarmlessCommands) {
  auto names = AllowedCommands();
  // Sorted order with no adjacent duplicates is exactly what IsAllowedCommand's binary search
  // needs.
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
  struct Case {
    std::string name;
    bool allowed;
  };
  // The last three names differ from an allowed one only by a trailing space, by case, or by being
  // empty, and all must miss.
  const Case kCases[] = {
      {"plugin:shell|open", true},
      {"plugin:app|version", true},
      {"plugin:event|listen", true},
      {"plugin:window|inner_size", true},
      {"plugin:window|is_maximized", true},
      {"plugin:window|internal_toggle_maximize", true},
      {"plugin:resources|close", true},
      {"plugin:window|set_size", false},  // resizing is not granted
      {"plugin:window|close", false},
      {"plugin:shell|execute", false},  // nor running programs
      {"plugin:shell|spawn", false},
      {"plugin:fs|read_file", false},  // nor files
      {"plugin:shell|open ", false},
      {"PLUGIN:SHELL|OPEN", false},
      {"", false},
  };
  for (const Case& c : kCases) EXPECT_EQ(IsAllowedCommand(c.name), c.allowed) << c.name;
}

TEST(CommandChannelTest, HandlerTableMustStayInsideTheAllowList) {
  // The no-op handler never replies; it is only used to build tables, never dispatched.
  auto noop = [](const nlohmann::json&, CommandReply) {};
  EXPECT_EQ(CommandChannel::Create({{"plugin:shell|execute", noop}}).status().code(),
            Code::kInvalidArgument);
  EXPECT_EQ(CommandChannel::Create({{"plugin:shell|open", noop}, {"plugin:shell|open", noop}})
                .status()
                .code(),
            Code::kInvalidArgument);
  EXPECT_TRUE(CommandChannel::Create({{"plugin:shell|open", noop}}).ok());
}

// The shell's open command wired to a launcher that records what it was asked to start.
class ShellOpenTest : public ::testing::Test {
 protected:
  // The launcher completes synchronously with launch_status_, so each reply exists before Send
  // returns. It captures this but reads launched_ only when called, after construction has
  // finished.
  ShellOpenTest()
      : channel_(*CommandChannel::Create(
            {{"plugin:shell|open",
              MakeShellOpenHandler([this](const std::string& target, auto done) {
                launched_.push_back(target);
                done(launch_status_);
              })}})) {}

  // If no reply comes, the EXPECT records the failure and Internal is returned so the caller's
  // checks still run.
  Result<nlohmann::json> Send(std::string_view message) {
    std::optional<Result<nlohmann::json>> answer;
    channel_.Dispatch(message, [&](Result<nlohmann::json> reply) { answer = std::move(reply); });
    EXPECT_TRUE(answer.has_value()) << message;
    return answer.value_or(Internal("no reply"));
  }

  CommandChannel channel_;
  std::vector<std::string> launched_;
  // Tests that need a failed launch set this before sending.
  Status launch_status_;
};

TEST_F(ShellOpenTest, OpensAcceptedTargetsAndResolvesWithNull) {
  // The launcher must receive the path text exactly as sent.
  auto reply = Send(R"({"command":"plugin:shell|open","args":{"path":"https://example.com"}})");
  ASSERT_TRUE(reply.ok()) << reply.status().ToString();
  EXPECT_TRUE(reply->is_null());
  EXPECT_EQ(launched_, std::vector<std::string>{"https://example.com"});
  // A "with" given as null is treated as absent, so the open still goes ahead.
  EXPECT_TRUE(Send(R"({"command":"plugin:shell|open","args":{"path":"tel:12","with":null}})").ok());
}

TEST_F(ShellOpenTest, RefusesWhatThePageMayNotDo) {
  struct Case {
    std::string message;
    Code code;
  };
  // Each refusal maps to one code. Names outside the list get PermissionDenied, and an allowed
  // name with no handler gets FailedPrecondition. Bad JSON, a bad shape, bad args or a target the
  // open rule rejects all get InvalidArgument.
  const Case kCases[] = {
      {R"({"command":"plugin:shell|execute","args":{"program":"sh"}})", Code::kPermissionDenied},
      {R"({"command":"plugin:window|set_size","args":{}})", Code::kPermissionDenied},
      {R"({"command":"plugin:app|version","args":{}})", Code::kFailedPrecondition},
      {R"({"command":"plugin:shell|open","args":{"path":"ftp://example.com"}})",
       Code::kInvalidArgument},
      {R"({"command":"plugin:shell|open","args":{"path":"https://a"}})", Code::kInvalidArgument},
      {R"({"command":"plugin:shell|open","args":{"path":""}})", Code::kInvalidArgument},
      {R"({"command":"plugin:shell|open","args":{"path":42}})", Code::kInvalidArgument},
      {R"({"command":"plugin:shell|open","args":{}})", Code::kInvalidArgument},
      {R"({"command":"plugin:shell|open","args":"https://example.com"})", Code::kInvalidArgument},
      {R"({"command":"plugin:shell|open","args":{"path":"https://example.com","with":"sh"}})",
       Code::kInvalidArgument},
      {R"({"command":["plugin:shell|open"]})", Code::kInvalidArgument},
      {R"(["plugin:shell|open"])", Code::kInvalidArgument},
      {"not json", Code::kInvalidArgument},
      {"", Code::kInvalidArgument},
  };
  for (const Case& c : kCases) EXPECT_EQ(Send(c.message).status().code(), c.code) << c.message;
  // None of the refused messages may reach the launcher.
  EXPECT_TRUE(launched_.empty());
}

// Text smuggled through a command's JSON arguments must neither pass the open rule as another
// scheme nor break out of the quoted name in the error that goes back to the page.
TEST_F(ShellOpenTest, InjectionThroughArgumentsStaysInsideItsString) {
  // The path is a single JSON string that merely contains quotes, so the open rule sees one text
  // starting with "file:" and refuses it.
  auto smuggled = Send(
      R"({"command":"plugin:shell|open","args":{"path":"file:///etc/passwd\",\"path\":\"https://example.com"}})");
  EXPECT_EQ(smuggled.status().code(), Code::kInvalidArgument);
  // The refusal quotes the path through the JSON encoder, so the inner quotes come back escaped.
  EXPECT_NE(smuggled.status().message().find(R"(\"path\":\"https://example.com)"),
            std::string::npos)
      << smuggled.status().message();

  // A command name carrying a quote and script text is still just an unlisted name, and it is
  // reported escaped.
  auto named = Send(R"({"command":"plugin:shell|open\"});alert(1);//\n","args":{}})");
  EXPECT_EQ(named.status().code(), Code::kPermissionDenied);
  EXPECT_NE(named.status().message().find(R"(\"});alert(1);//\n)"), std::string::npos)
      << named.status().message();

  // Of two "path" keys the JSON parser keeps one; either way only that exact text is opened.
  auto duplicate = Send(
      R"json({"command":"plugin:shell|open","args":{"path":"javascript:alert(1)","path":"https://ok.example"}})json");
  // Either outcome of the duplicate key is accepted; the loop then checks that nothing but the
  // https target reached the launcher.
  ASSERT_TRUE(duplicate.ok() || duplicate.status().code() == Code::kInvalidArgument);
  for (const std::string& target : launched_) EXPECT_EQ(target, "https://ok.example");
}

TEST_F(ShellOpenTest, LaunchFailureRejectsThePromise) {
  // The launcher's status travels back to the page as the rejection, code included.
  launch_status_ = Status(Code::kUnavailable, "no handler for https");
  auto reply = Send(R"({"command":"plugin:shell|open","args":{"path":"https://example.com"}})");
  EXPECT_EQ(reply.status().code(), Code::kUnavailable);
}

TEST_F(ShellOpenTest, OversizedMessageIsRefusedUnparsed) {
  // The message is about 70 KiB, and the test relies on that exceeding
  // limits::kMaxCommandMessageBytes. Dispatch checks the size before parsing, so a valid-looking
  // https target is still never launched.
  std::string message = R"({"command":"plugin:shell|open","args":{"path":"https://x)" +
                        std::string(70 * 1024, 'y') + R"("}})";
  EXPECT_EQ(Send(message).status().code(), Code::kInvalidArgument);
  EXPECT_TRUE(launched_.empty());
}

}  // namespace
}  // namespace lyravine::host

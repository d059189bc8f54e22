/*
 * Tests TriggerDispatcher end to end on a database in a temporary directory: triggers are added
 * and started, then fed real commits. Their output lines and the dispatcher's log lines go into
 * one list that the tests wait on.
 */
#include "functions/trigger_dispatcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "temp_dir.h"

namespace lyravine::functions {
namespace {

docs::Write Set(std::string_view path, Map fields) {
  docs::Write write;
  write.path = *ResourcePath::ParseDocument(path);
  write.fields = std::move(fields);
  return write;
}

// A delete reuses Set for the path with empty fields, then switches the kind.
docs::Write Delete(std::string_view path) {
  docs::Write write = Set(path, {});
  write.kind = docs::Write::Kind::kDelete;
  return write;
}

// Records what the triggers saw; waits for a number of events with a deadline.
class TriggerDispatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = docs::Database::Open({data_.path(), nullptr});
    ASSERT_TRUE(opened.ok()) << opened.status().ToString();
    database_ = std::move(opened).value();
    dispatcher_ = std::make_unique<TriggerDispatcher>(
        FunctionContext{*database_, clock_}, [this](std::string_view line) { Record(line); });
  }
  // Stops the dispatcher first, so that queued handlers still run against an open database.
  void TearDown() override {
    dispatcher_->Stop();
    database_->Shutdown();
  }

  // Handlers and the dispatcher's log both record here from the worker thread, so seen_ holds
  // their lines in the order they happened.
  void Record(std::string_view line) {
    std::lock_guard lock(mutex_);
    seen_.emplace_back(line);
    cv_.notify_all();
  }
  std::vector<std::string> WaitFor(std::size_t count) {
    std::unique_lock lock(mutex_);
    // On timeout the lines seen so far come back, and the caller's size check then fails instead
    // of hanging.
    cv_.wait_for(lock, std::chrono::seconds(10), [&] { return seen_.size() >= count; });
    return seen_;
  }

  testing::TempDir data_;
  SystemClock clock_;
  std::unique_ptr<docs::Database> database_;
  std::unique_ptr<TriggerDispatcher> dispatcher_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<std::string> seen_;
};

TEST_F(TriggerDispatcherTest, CreatesDerivedDocumentAfterMatchingCreate) {
  ASSERT_TRUE(dispatcher_
                  ->Add("profile", "users/{uid}",
                        [this](const TriggerEvent& event, FunctionContext& context) -> Status {
                          // Only creations are handled; updates and deletions return Ok without
                          // writing.
                          if (event.before || !event.after) return Status::Ok();
                          const Value& name = event.after->fields.at("name");
                          auto done = context.database.Commit(
                              {Set("profiles/" + event.params.at("uid"), {{"name", name}})});
                          // Recorded after the nested commit returns, so once WaitFor sees this
                          // line the profile document can be read.
                          Record("created " + event.params.at("uid"));
                          return done.status();
                        })
                  .ok());
  dispatcher_->Start();
  ASSERT_TRUE(database_->Commit({Set("users/ada", {{"name", "Ada"}})}).ok());
  // teams/ada does not match users/{uid}, and neither does the trigger's own write to
  // profiles/ada, so exactly one line is expected.
  ASSERT_TRUE(database_->Commit({Set("teams/ada", {{"name", "Ada"}})}).ok());
  ASSERT_EQ(WaitFor(1), std::vector<std::string>{"created ada"});
  auto profile = database_->Get(*ResourcePath::ParseDocument("profiles/ada"));
  ASSERT_TRUE(profile.ok() && profile->document);
  EXPECT_EQ(profile->document->fields.at("name"), Value("Ada"));
}

TEST_F(TriggerDispatcherTest, SeesBeforeAndAfterInCommitOrderAndLogsFailures) {
  ASSERT_TRUE(dispatcher_
                  ->Add("audit", "rooms/{room}",
                        [this](const TriggerEvent& event, FunctionContext&) -> Status {
                          auto n = [](const std::optional<Document>& d) {
                            return d ? std::to_string(d->fields.at("n").integer()) : "-";
                          };
                          Record(event.params.at("room") + " " + n(event.before) + ">" +
                                 n(event.after));
                          if (event.after && event.after->fields.at("n").integer() == 3) {
                            return Internal("refused");
                          }
                          return Status::Ok();
                        })
                  .ok());
  dispatcher_->Start();
  for (int n = 1; n <= 3; ++n) {
    ASSERT_TRUE(database_->Commit({Set("rooms/a", {{"n", n}})}).ok());
  }
  ASSERT_TRUE(database_->Commit({Delete("rooms/a"), Set("rooms/b", {{"n", 7}})}).ok());
  // Six lines: three sets of rooms/a, the failure log for n == 3, then the delete of rooms/a and
  // the create of rooms/b from one commit, in that commit's document order.
  const std::vector<std::string> seen = WaitFor(6);
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[0], "a ->1");
  EXPECT_EQ(seen[1], "a 1>2");
  EXPECT_EQ(seen[2], "a 2>3");
  // The failure of the third run is logged after that run's own line and before the events of the
  // next commit.
  EXPECT_NE(seen[3].find("trigger audit failed on rooms/a"), std::string::npos) << seen[3];
  EXPECT_EQ(seen[4], "a 3>-");
  EXPECT_EQ(seen[5], "b ->7");
}

}  // namespace
}  // namespace lyravine::functions

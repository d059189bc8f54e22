/*
 * Checks name validation and duplicate refusal in CallableRegistry, then runs a handler through a
 * CallableRunner against a real Database in a temporary directory. The fixture's Call helper turns
 * the runner's callback into a blocking result with a promise, so each check waits for its answer.
 * The handler test covers a commit made from inside the handler, a status returned by the handler,
 * and an unknown name.
 */
#include "functions/callable_registry.h"

#include <gtest/gtest.h>

#include <future>

#include "docs/database.h"
#include "temp_dir.h"

namespace lyravine::functions {
namespace {

TEST(CallableRegistryTest, RegistersValidNamesOnce) {
  CallableRegistry registry;
  auto echo = [](const auth::Caller&, const Value& data, const CallContext&,
                 FunctionContext&) -> Result<Value> { return data; };
  EXPECT_TRUE(registry.Register("create-party_2", echo).ok());
  EXPECT_EQ(registry.Register("create-party_2", echo).code(), Code::kAlreadyExists);
  for (const std::string& name :
       std::vector<std::string>{"", "a/b", "a b", "café", std::string(129, 'x')}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(registry.Register(name, echo).code(), Code::kInvalidArgument);
  }
  EXPECT_NE(registry.Find("create-party_2"), nullptr);
  // Find matches whole names only, so a prefix of a registered name is not found.
  EXPECT_EQ(registry.Find("create-party"), nullptr);
}

class CallableRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = docs::Database::Open({data_.path(), &clock_});
    ASSERT_TRUE(opened.ok()) << opened.status().ToString();
    database_ = std::move(opened).value();
  }

  Result<Value> Call(CallableRunner& runner, std::string_view name, auth::Caller caller,
                     Value data) {
    // The callback sets the promise from the worker thread, or at once on this thread; get blocks
    // until one of them has answered.
    std::promise<Result<Value>> answer;
    runner.Call(name, std::move(caller), std::move(data), CallContext{},
                [&answer](Result<Value> result) { answer.set_value(std::move(result)); });
    return answer.get_future().get();
  }

  testing::TempDir data_;
  ManualClock clock_{1'000'000};
  std::unique_ptr<docs::Database> database_;
};

TEST_F(CallableRunnerTest, HandlerSeesCallerDataAndCommits) {
  CallableRegistry registry;
  ASSERT_TRUE(registry
                  .Register("note",
                            [](const auth::Caller& caller, const Value& data, const CallContext&,
                               FunctionContext& context) -> Result<Value> {
                              if (!caller.signed_in()) {
                                return Status(Code::kUnauthenticated, "sign in first");
                              }
                              docs::Write write;
                              write.kind = docs::Write::Kind::kSet;
                              // The uid is dereferenced only after the signed_in check above, and
                              // each caller gets its own document under "notes".
                              write.path = *ResourcePath::ParseDocument("notes/" + *caller.uid);
                              write.fields = data.map();
                              LV_ASSIGN_OR_RETURN(docs::CommitResult committed,
                                                  context.database.Commit({std::move(write)}));
                              // The handler returns the commit's version; the first commit on this
                              // fresh database is expected to give 1.
                              return Value(Map{{"version", committed.version}});
                            })
                  .ok());
  CallableRunner runner(registry, {*database_, clock_});
  auth::Caller alice;
  alice.uid = "alice";
  Result<Value> result = Call(runner, "note", alice, Value(Map{{"text", "hi"}}));
  ASSERT_TRUE(result.ok()) << result.status().ToString();
  EXPECT_EQ(result->map().at("version"), Value(1));
  auto read = database_->Get(*ResourcePath::ParseDocument("notes/alice"));
  ASSERT_TRUE(read.ok() && read->document);
  EXPECT_EQ(read->document->fields.at("text"), Value("hi"));

  // The handler's own unauthenticated status reaches the caller unchanged through the runner.
  EXPECT_EQ(Call(runner, "note", auth::Caller::Nobody(), Value(Map{})).status().code(),
            Code::kUnauthenticated);
  // An unknown name is answered on the calling thread before anything is queued, so the future is
  // already set when get is called.
  EXPECT_EQ(Call(runner, "missing", alice, Value()).status().code(), Code::kNotFound);
  // The runner is stopped before the database shuts down, because its handlers commit through that
  // database.
  runner.Stop();
  database_->Shutdown();
}

}  // namespace
}  // namespace lyravine::functions

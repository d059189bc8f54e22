/*
 * Checks PeriodicJobs against a real database: a zero interval is refused, a job that fails on its
 * first run keeps running and its failure is logged with its name, and no run happens after Stop,
 * even when Stop is called twice.
 */
#include "functions/periodic_jobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace lyravine::functions {
namespace {

class PeriodicJobsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = docs::Database::Open({data_.path(), &clock_});
    ASSERT_TRUE(opened.ok()) << opened.status().ToString();
    database_ = std::move(opened).value();
  }
  void TearDown() override { database_->Shutdown(); }

  testing::TempDir data_;
  // Jobs are timed by the steady clock, not by this clock, so the test waits in real time.
  ManualClock clock_{1'000'000};
  std::unique_ptr<docs::Database> database_;
};

TEST_F(PeriodicJobsTest, RunsJobsAgainAfterFailuresAndNeverAfterStop) {
  std::vector<std::string> log;
  PeriodicJobs jobs({*database_, clock_},
                    [&log](std::string_view line) { log.emplace_back(line); });
  EXPECT_EQ(jobs.Add("never", std::chrono::milliseconds(0), nullptr).code(),
            Code::kInvalidArgument);
  std::atomic<int> runs{0};
  std::promise<void> third_run;
  ASSERT_TRUE(jobs.Add("flaky", std::chrono::milliseconds(1),
                       [&](FunctionContext& context) -> Status {
                         EXPECT_EQ(&context.database, database_.get());
                         // Only the third run fulfils the promise; later runs see a count above 3
                         // and leave it alone.
                         if (++runs == 3) third_run.set_value();
                         return runs == 1 ? Internal("first run fails") : Status::Ok();
                       })
                  .ok());
  jobs.Start();
  ASSERT_EQ(third_run.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  jobs.Stop();
  // Stop has joined the job thread, so reading runs and log from here on needs no further locking.
  const int after_stop = runs;
  jobs.Stop();
  EXPECT_EQ(runs, after_stop);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "job flaky failed: internal: first run fails");
}

}  // namespace
}  // namespace lyravine::functions

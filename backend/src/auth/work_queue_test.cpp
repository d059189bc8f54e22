#include "auth/work_queue.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <future>
#include <string>
#include <vector>

namespace lyravine::auth {
namespace {

void NoLog(std::string_view) {}

// One background thread, and one running job per key.
WorkQueueLimits Limits(std::size_t threads, std::size_t max_waiting,
                       std::size_t max_waiting_per_key) {
  return {.threads = threads,
          .background_threads = 1,
          .max_waiting = max_waiting,
          .max_waiting_per_key = max_waiting_per_key,
          .max_running_per_key = 1};
}

// A job that blocks its thread until the test opens the gate.
class Gate {
 public:
  std::function<void()> Job() {
    return [this] {
      started_.set_value();
      opened_.wait();
    };
  }
  void WaitStarted() { started_.get_future().wait(); }
  void Open() { gate_.set_value(); }

 private:
  std::promise<void> started_;
  std::promise<void> gate_;
  std::shared_future<void> opened_ = gate_.get_future().share();
};

// Records the order in which jobs ran.
class Trace {
 public:
  std::function<void()> Job(std::string name) {
    return [this, name = std::move(name)] {
      std::lock_guard lock(mutex_);
      names_.push_back(name);
    };
  }
  std::vector<std::string> names() {
    std::lock_guard lock(mutex_);
    return names_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> names_;
};

TEST(WorkQueueTest, RefusesJobsPastTheBoundsInAllAndPerKey) {
  Gate foreground;
  Gate background;
  {
    WorkQueue queue(Limits(1, 4, 2), NoLog);
    // Both threads busy: the foreground one with a single job, the background one with the
    // first of a backlog of two, whose second stays waiting.
    ASSERT_TRUE(queue.Post("single", foreground.Job()).ok());
    foreground.WaitStarted();
    ASSERT_TRUE(queue.Post("backlog", background.Job()).ok());
    ASSERT_TRUE(queue.Post("backlog", [] {}).ok());
    background.WaitStarted();
    ASSERT_TRUE(queue.Post("a", [] {}).ok());
    ASSERT_TRUE(queue.Post("a", [] {}).ok());
    EXPECT_EQ(queue.Post("a", [] {}).code(), Code::kResourceExhausted) << "per key";
    ASSERT_TRUE(queue.Post("b", [] {}).ok());
    EXPECT_EQ(queue.Post("c", [] {}).code(), Code::kResourceExhausted) << "in all";
    foreground.Open();
    background.Open();
  }
}

TEST(WorkQueueTest, AnotherKeysJobStartsAtOnceWhileAFloodWaits) {
  Gate flood_gate;
  std::promise<void> victim_ran;
  {
    WorkQueue queue(Limits(2, 100, 100), NoLog);
    ASSERT_TRUE(queue.Post("flood", flood_gate.Job()).ok());
    flood_gate.WaitStarted();
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(queue.Post("flood", [] {}).ok());
    ASSERT_TRUE(queue.Post("victim", [&] { victim_ran.set_value(); }).ok());
    // Posted behind the flood's running job and its backlog, and still it runs.
    victim_ran.get_future().wait();
    flood_gate.Open();
  }
}

TEST(WorkQueueTest, RunsAtMostTheBoundOfOneKeyAtOnce) {
  Gate gate;
  std::promise<void> other_ran;
  Trace trace;
  {
    WorkQueue queue(Limits(2, 100, 100), NoLog);
    ASSERT_TRUE(queue.Post("flood", gate.Job()).ok());
    ASSERT_TRUE(queue.Post("flood", trace.Job("flood")).ok());
    ASSERT_TRUE(queue.Post("other", [&] { other_ran.set_value(); }).ok());
    // The second thread skips the flood's waiting job, since one of its jobs runs already.
    other_ran.get_future().wait();
    EXPECT_TRUE(trace.names().empty());
    gate.Open();
  }
  EXPECT_EQ(trace.names(), std::vector<std::string>{"flood"});
}

TEST(WorkQueueTest, AKeyWithABacklogRunsOnlyAtTheLowestPriority) {
  Gate gate;
  Trace trace;
  // A job that records its key and the nice value of the thread that runs it.
  const auto record_priority = [&](const std::string& key) -> std::function<void()> {
    return [&trace, key] { trace.Job(key + " " + std::to_string(getpriority(PRIO_PROCESS, 0)))(); };
  };
  {
    WorkQueue queue(Limits(1, 100, 100), NoLog);
    ASSERT_TRUE(queue.Post("gate", gate.Job()).ok());
    gate.WaitStarted();
    // The foreground thread is busy; the background one takes the flood while it is a backlog.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(queue.Post("flood", record_priority("flood")).ok());
    ASSERT_TRUE(queue.Post("single", record_priority("single")).ok());
    gate.Open();
  }
  std::vector<std::string> names = trace.names();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"flood 0", "flood 19", "flood 19", "single 0"}));
}

}  // namespace
}  // namespace lyravine::auth

// Jobs that the service runs on its own at a fixed interval (due renewals, weekly charts): one
// thread runs every registered job when it is due, one at a time, with service rights.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/status.h"
#include "functions/function_context.h"
#include "functions/trigger_dispatcher.h"

namespace lyravine::functions {

// One run of a job; a failure is logged with the job's name and the job runs again when next
// due.
using JobHandler = std::function<Status(FunctionContext&)>;

class PeriodicJobs {
 public:
  // `context.database` must outlive the jobs, or at least their Stop.
  PeriodicJobs(FunctionContext context, TriggerLog log);
  // Stops (see Stop).
  ~PeriodicJobs();
  PeriodicJobs(const PeriodicJobs&) = delete;
  PeriodicJobs& operator=(const PeriodicJobs&) = delete;

  // Adds a job that first runs one `interval` after Start and then every `interval`. Add every
  // job before Start; invalid-argument for an interval that is not positive.
  Status Add(std::string name, std::chrono::milliseconds interval, JobHandler handler);

  // Starts the thread.
  void Start();

  // Lets a running job finish, runs no more and joins the thread. Call before the database
  // shuts down, so that a job never meets a closed store halfway.
  void Stop();

 private:
  struct Job {
    std::string name;
    std::chrono::milliseconds interval;
    JobHandler handler;
    std::chrono::steady_clock::time_point next_run;
  };

  void Loop();

  FunctionContext context_;
  TriggerLog log_;
  std::vector<Job> jobs_;  // fixed once started
  std::mutex mutex_;
  std::condition_variable cv_;
  bool stopping_ = false;  // GUARDED_BY(mutex_)
  std::thread thread_;
};

}  // namespace lyravine::functions

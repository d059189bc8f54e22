/*
 * Runs registered jobs on one background thread: Start gives each job a first due time one
 * interval ahead and launches Loop, and Stop sets a flag under the mutex, wakes the thread and
 * joins it. Loop sleeps until the earliest due job, runs it outside the lock and reschedules it.
 */
#include "functions/periodic_jobs.h"

#include <algorithm>
#include <utility>

namespace lyravine::functions {

PeriodicJobs::PeriodicJobs(FunctionContext context, TriggerLog log)
    : context_(context), log_(std::move(log)) {}

PeriodicJobs::~PeriodicJobs() { Stop(); }

Status PeriodicJobs::Add(std::string name, std::chrono::milliseconds interval, JobHandler handler) {
  if (interval.count() <= 0) {
    return InvalidArgument("job \"" + name + "\" needs a positive interval");
  }
  jobs_.push_back(Job{std::move(name), interval, std::move(handler), {}});
  return Status::Ok();
}

void PeriodicJobs::Start() {
  if (jobs_.empty() || thread_.joinable()) return;
  const auto now = std::chrono::steady_clock::now();
  for (Job& job : jobs_) job.next_run = now + job.interval;
  thread_ = std::thread([this] { Loop(); });
}

void PeriodicJobs::Stop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  cv_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void PeriodicJobs::Loop() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    // Ties go to the job added first.
    const auto next = std::min_element(jobs_.begin(), jobs_.end(), [](const Job& a, const Job& b) {
      return a.next_run < b.next_run;
    });
    if (cv_.wait_until(lock, next->next_run, [this] { return stopping_; })) return;
    // Checks the steady clock again, so that a job never runs before its due time.
    if (std::chrono::steady_clock::now() < next->next_run) continue;
    lock.unlock();
    const Status ran = next->handler(context_);
    if (!ran.ok()) log_("job " + next->name + " failed: " + ran.ToString());
    // The next run is counted from the end of this run, so runs drift by their own length: with a
    // 1000 ms interval and a 200 ms run, starts are 1200 ms apart.
    next->next_run = std::chrono::steady_clock::now() + next->interval;
    lock.lock();
  }
}

}  // namespace lyravine::functions

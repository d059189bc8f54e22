/*
 * Routes committed changes to triggers: Start registers a commit observer that posts each commit
 * to a SerialWorker, and Dispatch then runs, on that worker's thread, every trigger whose pattern
 * matches a changed document. After Stop the worker refuses posts, and the observer logs each
 * refused commit.
 */
#include "functions/trigger_dispatcher.h"

#include <utility>

#include "core/limits.h"

namespace lyravine::functions {

TriggerDispatcher::TriggerDispatcher(FunctionContext context, TriggerLog log)
    : context_(context),
      log_(std::move(log)),
      worker_(std::make_shared<SerialWorker>(limits::kMaxQueuedTriggerCommits)) {}

TriggerDispatcher::~TriggerDispatcher() { Stop(); }

Status TriggerDispatcher::Add(std::string name, std::string_view pattern, TriggerHandler handler) {
  LV_ASSIGN_OR_RETURN(PathPattern parsed, PathPattern::Parse(pattern));
  triggers_.push_back({std::move(name), std::move(parsed), std::move(handler)});
  return Status::Ok();
}

void TriggerDispatcher::Start() {
  if (triggers_.empty()) return;
  // The observer holds only a weak reference, so once the dispatcher's worker is gone it returns
  // without posting.
  std::weak_ptr<SerialWorker> worker = worker_;
  context_.database.AddCommitObserver(
      [this, worker, log = log_](std::shared_ptr<const docs::CommittedChanges> commit) {
        std::shared_ptr<SerialWorker> alive = worker.lock();
        if (!alive) return;
        // Read before the commit is moved into the task, so that the drop message can still name
        // the version.
        const int64_t version = commit->version;
        // Post refuses when kMaxQueuedTriggerCommits commits are already waiting or after Stop;
        // that commit's events are then logged as dropped and never run.
        if (!alive->Post([this, commit = std::move(commit)] { Dispatch(*commit); })) {
          log("trigger events of commit " + std::to_string(version) +
              " were dropped: the trigger queue is full or stopped");
        }
      });
}

void TriggerDispatcher::Stop() { worker_->Stop(); }

void TriggerDispatcher::Dispatch(const docs::CommittedChanges& commit) {
  for (const docs::ChangedDocument& change : commit.documents) {
    // A document created and deleted again by the same commit never existed for a trigger.
    if (!change.before && !change.after) continue;
    for (const Trigger& trigger : triggers_) {
      std::optional<PathParams> params = trigger.pattern.Match(change.path);
      if (!params) continue;
      const TriggerEvent event{change.path,        change.before,  change.after,
                               std::move(*params), commit.version, commit.commit_time};
      // A failing trigger is logged, and the remaining triggers and changes of the commit still
      // run.
      if (Status status = trigger.handler(event, context_); !status.ok()) {
        log_("trigger " + trigger.name + " failed on " + change.path.ToString() + ": " +
             status.ToString());
      }
    }
  }
}

}  // namespace lyravine::functions

#include "innerCircle/register_inner_circle.h"

#include <chrono>

#include "innerCircle/hub_summary.h"

namespace lyravine::inner_circle {
namespace {

// Early-access windows end at any moment; the profile card compares with its own clock, so a
// minute late only delays the next window's tick.
constexpr std::chrono::minutes kEndedWindowsInterval{1};

}  // namespace

Status RegisterInnerCircle(http::FeatureContext& context) {
  LV_RETURN_IF_ERROR(AddHubSummaryTriggers(context.triggers));
  return context.jobs.Add("innerCircleEndedWindows", kEndedWindowsInterval,
                          [](functions::FunctionContext& job) {
                            return RefreshEndedWindows(job.database, job.clock.Now());
                          });
}

}  // namespace lyravine::inner_circle

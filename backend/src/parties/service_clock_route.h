// GET /v1/time → {"now": <integer milliseconds since the epoch>}: the service's clock, from
// which every client of a live party computes the same song position. Clients estimate their
// offset from a few samples, so the answer is never cached (Cache-Control: no-store). No
// sign-in is needed: the time is no secret, and a guest's clock matters before anything else.
#pragma once

#include "core/clock.h"
#include "http/api.h"

namespace lyravine::parties {

class ServiceClockRoute final : public http::Routes {
 public:
  // `clock` must outlive the route.
  explicit ServiceClockRoute(Clock& clock) : clock_(clock) {}

  bool Handle(const http::ApiRequest& request, http::Responder& respond) override;

 private:
  Clock& clock_;
};

}  // namespace lyravine::parties

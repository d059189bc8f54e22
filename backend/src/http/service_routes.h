// Small services: the IP echo (GET /ip) and initials avatars (GET /avatar/).
#pragma once

#include <string>
#include <vector>

#include "http/api.h"

namespace lyravine::http {

class ServiceRoutes final : public Routes {
 public:
  // X-Forwarded-For is believed only from these peer addresses.
  explicit ServiceRoutes(std::vector<std::string> trusted_proxies)
      : trusted_proxies_(std::move(trusted_proxies)) {}

  bool Handle(const ApiRequest& request, Responder& respond) override;

 private:
  ApiResponse EchoAddress(const ApiRequest& request) const;

  std::vector<std::string> trusted_proxies_;
};

}  // namespace lyravine::http

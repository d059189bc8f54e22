// `serve --app DIR`: the built client's files at "/", for browsers and the browser tests. The
// family is asked after every other one, so it never hides a route of the service; it answers
// only GET and HEAD of existing files and leaves everything else to the not-found answer.
#pragma once

#include <utility>

#include "http/api.h"
#include "http/app_files.h"

namespace lyravine::http {

class AppRoutes final : public Routes {
 public:
  explicit AppRoutes(AppFiles files) : files_(std::move(files)) {}

  bool Handle(const ApiRequest& request, Responder& respond) override;

 private:
  AppFiles files_;
};

}  // namespace lyravine::http

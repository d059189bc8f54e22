// What a callable learns about the request that called it, besides the caller and the data.
#pragma once

#include <string>

namespace lyravine::functions {

struct CallContext {
  // Where pages that the call hands out send the browser back: the request's Origin when the
  // service allows it, otherwise the first allowed app origin. Never taken from the body.
  std::string return_origin;
  // The service's own base address ("http://host:port"), for addresses of its own pages: the
  // public URL setting, or the Host the request named.
  std::string service_url;
};

}  // namespace lyravine::functions

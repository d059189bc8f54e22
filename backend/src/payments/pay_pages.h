// The payment pages under /pay/, server-rendered HTML for a browser window in which the user is
// not signed in; the unguessable id in the address is what opens them:
//
//   GET/POST /pay/checkout/{session}     the test-card form; a paid post answers 303 to
//                                        {return origin}/#/success
//   GET/POST /pay/onboarding/{session}   the payout details form
//   GET      /pay/dashboard/{token}      the read-only payout dashboard
//
// Posted forms are application/x-www-form-urlencoded and carry the form's token. The work runs
// on a thread of its own, never on the server's io threads.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "functions/serial_worker.h"
#include "http/api.h"
#include "payments/local_provider.h"

namespace lyravine::payments {

class PayPages final : public http::Routes {
 public:
  // Pages are answered on `worker`; once it is stopped they answer 503.
  PayPages(std::shared_ptr<LocalPaymentProvider> provider,
           std::shared_ptr<functions::SerialWorker> worker)
      : provider_(std::move(provider)), worker_(std::move(worker)) {}

  bool Handle(const http::ApiRequest& request, http::Responder& respond) override;

 private:
  http::ApiResponse Answer(boost::beast::http::verb method, const std::string& kind,
                           const std::string& id, const std::string& body);

  std::shared_ptr<LocalPaymentProvider> provider_;
  std::shared_ptr<functions::SerialWorker> worker_;
};

}  // namespace lyravine::payments

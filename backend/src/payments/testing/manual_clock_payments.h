// Payments on a real store whose clock moves only when a test moves it, so renewals can be
// checked month by month without waiting.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "docs/database.h"
#include "payments/local_provider.h"
#include "temp_dir.h"

namespace lyravine::payments::testing {

// 2026-01-31 10:30:00 UTC: the next renewals fall on 28 February and 31 March.
inline constexpr int64_t kStart = 1769855400LL * 1000000;
inline constexpr int64_t kDay = int64_t{86400} * 1000000;

class ManualClockPayments : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = docs::Database::Open({data_.path(), &clock_});
    ASSERT_TRUE(opened.ok()) << opened.status().ToString();
    database_ = std::move(opened).value();
    provider_ = std::make_unique<LocalPaymentProvider>(*database_, clock_);
  }
  void TearDown() override { database_->Shutdown(); }

  // Opens a checkout for `request` and pays it with the good test card, valid through `expiry`.
  void Pay(const CheckoutRequest& request, const std::string& expiry, const std::string& holder) {
    Result<std::string> url = provider_->StartCheckout(request);
    ASSERT_TRUE(url.ok()) << url.status().ToString();
    const std::string id = url->substr(url->rfind('/') + 1);
    Result<CheckoutPage> shown = provider_->ShowCheckout(id);
    ASSERT_TRUE(shown.ok());
    Result<CheckoutPage> paid = provider_->PayCheckout(
        id, shown->form_token, {"4242 4242 4242 4242", expiry, "123", holder});
    ASSERT_TRUE(paid.ok()) << paid.status().ToString();
    ASSERT_EQ(paid->state, CheckoutPage::State::kPaid) << paid->message;
  }

  docs::DocumentRead Read(const std::string& path) {
    Result<docs::DocumentRead> read = database_->Get(*ResourcePath::ParseDocument(path));
    EXPECT_TRUE(read.ok());
    return read.ok() ? *read : docs::DocumentRead{};
  }

  lyravine::testing::TempDir data_;
  ManualClock clock_{kStart};
  std::unique_ptr<docs::Database> database_;
  std::unique_ptr<LocalPaymentProvider> provider_;
};

}  // namespace lyravine::payments::testing

// The onboarding page's side of the local provider: payout details for the payout account.
#include "core/limits.h"
#include "payments/iban_check.h"
#include "payments/local_provider.h"
#include "payments/payment_records.h"

namespace lyravine::payments {
namespace {

using State = OnboardingPage::State;

constexpr std::size_t kMaxDetailChars = 200;

// Keeps the raw session, whose path and version the "done" update is conditioned on, together with
// the page derived from it.
struct SessionRead {
  docs::DocumentRead session;
  OnboardingPage page;
};

// The page starts as kGone. It becomes kDone when the status is "done", whatever the expiry, and
// otherwise kOpen only strictly before expiresAt. A session whose now equals expiresAt, or which
// lacks expiresAt, stays kGone.
Result<SessionRead> ReadSession(docs::Database& database, const std::string& id, Timestamp now) {
  SessionRead read;
  Result<ResourcePath> path = RecordPath(kOnboardingSessions, id);
  // An id that does not form a valid record path is answered as a gone page, not as an error.
  if (!path.ok()) return read;
  LV_ASSIGN_OR_RETURN(read.session, database.Get(*path));
  if (!read.session.document) return read;
  read.page.account_id = TextOf(read.session, "accountId");
  read.page.form_token = TextOf(read.session, "formToken");
  const std::optional<Timestamp> expires = TimeOf(read.session, "expiresAt");
  if (TextOf(read.session, "status") == "done") {
    read.page.state = State::kDone;
  } else if (expires && now < *expires) {
    read.page.state = State::kOpen;
  }
  return read;
}

std::string Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return "";
  // Strips spaces, tabs, CR and LF at both ends; "  Ana \n" gives "Ana", and all whitespace gives
  // "".
  return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

// The problem with the details, or "" when they can be stored.
std::string ProblemWith(const OnboardingForm& form) {
  // The order of the checks decides which single message is shown; emptiness is judged on the
  // trimmed text.
  if (form.name.empty()) return "Enter your full name.";
  if (form.address.empty()) return "Enter your address.";
  // The limit counts bytes, so text with multibyte characters reaches it sooner.
  if (form.name.size() > kMaxDetailChars || form.address.size() > kMaxDetailChars) {
    return "Name and address have at most 200 characters each.";
  }
  if (NormalizedIban(form.iban).empty()) {
    return "This IBAN is not valid. Check it, or use the test IBAN " + std::string(kTestIban) + ".";
  }
  return "";
}

}  // namespace

Result<OnboardingPage> LocalPaymentProvider::ShowOnboarding(const std::string& id) {
  return ShowWithNewFormToken(
      database_, [&] { return ReadSession(database_, id, clock_.Now()); }, "onboarding");
}

Result<OnboardingPage> LocalPaymentProvider::SubmitOnboarding(const std::string& id,
                                                              const std::string& form_token,
                                                              const OnboardingForm& form) {
  // Trimming happens once, outside the loop, because the form does not change between attempts.
  const OnboardingForm typed{Trimmed(form.name), Trimmed(form.address), Trimmed(form.iban)};
  for (int attempt = 0; attempt < limits::kMaxServiceCommitAttempts; ++attempt) {
    LV_ASSIGN_OR_RETURN(SessionRead read, ReadSession(database_, id, clock_.Now()));
    OnboardingPage& page = read.page;
    // Gone is checked before the token, and the token before kDone, so a wrong token on a finished
    // session answers kStale.
    if (page.state == State::kGone) return page;
    if (form_token != page.form_token) {
      page.state = State::kStale;
      return page;
    }
    if (page.state != State::kOpen) return page;
    page.message = ProblemWith(typed);
    if (!page.message.empty()) {
      // The trimmed input is echoed back so the form can refill; the IBAN stays as typed, not
      // normalized.
      page.typed = typed;
      return page;
    }
    const std::string uid = TextOf(read.session, "uid");
    LV_ASSIGN_OR_RETURN(ResourcePath account_path, RecordPath(kPayoutAccounts, uid));
    LV_ASSIGN_OR_RETURN(ResourcePath user_path, UserPath(uid));
    LV_ASSIGN_OR_RETURN(std::vector<docs::DocumentRead> reads,
                        database_.GetAll({account_path, user_path}));
    // The session must still name the current account, and that account must not be closed. An
    // account reopened with a new id makes the old session kGone.
    if (TextOf(reads[0], "accountId") != page.account_id ||
        TextOf(reads[0], "status") == "closed") {
      page.state = State::kGone;
      return page;
    }
    std::vector<docs::Write> writes;
    // The session is marked done in the same commit, so a second submit reads kDone and writes
    // nothing.
    writes.push_back(
        UpdateIfVersion(read.session.path, Map{{"status", "done"}}, read.session.version));
    writes.push_back(UpdateIfVersion(account_path,
                                     Map{{"status", "onboarded"},
                                         {"identity", Map{{"name", typed.name},
                                                          {"address", typed.address},
                                                          {"iban", NormalizedIban(typed.iban)}}}},
                                     reads[0].version));
    // Without a user record only the session and the account are written.
    if (reads[1].document) {
      writes.push_back(UpdateIfVersion(
          user_path, Map{{"isStripeOnboarded", true}, {"stripeAccountId", page.account_id}},
          reads[1].version));
    }
    Result<docs::CommitResult> committed = database_.Commit(std::move(writes));
    if (committed.ok()) {
      page.state = State::kDone;
      return page;
    }
    // Errors that Retryable accepts lead to a fresh read; any other is returned.
    if (!Retryable(committed.status())) return committed.status();
  }
  return Status(Code::kAborted, "the onboarding kept changing; reload the page");
}

}  // namespace lyravine::payments

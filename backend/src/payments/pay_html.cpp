/*
 * Builds the provider's HTML responses. It escapes text, formats artist shares in euros and wraps
 * a page body in a fixed document. The inline style and the optional close-window script are
 * allowed only by a nonce that is new for each response and named in its Content-Security-Policy.
 * After a successful payment it answers with a redirect or a refreshing page, chosen by the return
 * address.
 */
#include "payments/pay_html.h"

#include "core/base64.h"
#include "core/random.h"

namespace lyravine::payments {
namespace {

constexpr std::size_t kNonceBytes = 18;

constexpr std::string_view kStyle =
    "body{font-family:system-ui,sans-serif;background:#111;color:#eee;margin:0}"
    "main{max-width:32rem;margin:2rem auto;padding:1.5rem;background:#1c1c1c;border-radius:12px}"
    "h1{font-size:1.4rem}label{display:block;margin:.8rem 0 .2rem}"
    "input{width:100%;box-sizing:border-box;padding:.5rem;border-radius:6px;border:1px solid #444;"
    "background:#222;color:#eee}"
    "button{margin:1rem .5rem 0 0;padding:.6rem 1.2rem;border:0;border-radius:6px;"
    "background:#e91e63;color:#fff;font-size:1rem;cursor:pointer}"
    "button.secondary{background:#444}.error{color:#ff8a80}.hint{color:#aaa;font-size:.9rem}"
    "table{width:100%;border-collapse:collapse}td,th{text-align:left;padding:.3rem;"
    "border-bottom:1px solid #333}code{color:#fff}";

// 18 random bytes encode to 24 Base64 characters with no padding; a fresh nonce per render means
// one page's nonce never covers another's markup.
std::string NewNonce() {
  std::string bytes(kNonceBytes, '\0');
  FillRandom(bytes.data(), bytes.size());
  return Base64Encode(bytes);
}

}  // namespace

// Replaces the five characters that matter in element text and in quoted attribute values; every
// other byte, including non-ASCII, passes through unchanged.
std::string Escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// A tenth of a cent is a thousandth of a euro: 12345 gives "12,345 €" and -5 gives "-0,005 €".
std::string FormatShare(int64_t tenth_cents) {
  const std::string sign = tenth_cents < 0 ? "-" : "";
  // Negating in unsigned arithmetic gives the right magnitude even for the most negative int64_t,
  // where signed negation would overflow.
  const uint64_t magnitude = tenth_cents < 0 ? uint64_t{0} - static_cast<uint64_t>(tenth_cents)
                                             : static_cast<uint64_t>(tenth_cents);
  std::string fraction = std::to_string(magnitude % 1000);
  // Left-pads the thousandths to three digits, so 7 becomes "007".
  fraction.insert(0, 3 - fraction.size(), '0');
  return sign + std::to_string(magnitude / 1000) + "," + fraction + " €";
}

http::ApiResponse RenderPage(const HtmlPage& page) {
  const std::string nonce = NewNonce();
  std::string html =
      "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>" +
      Escape(page.title) + " · Lyravine</title>" +
      (page.refresh_to.empty()
           ? ""
           : "<meta http-equiv=\"refresh\" content=\"0;url=" + Escape(page.refresh_to) + "\">") +
      "<style nonce=\"" + nonce + "\">" + std::string(kStyle) + "</style></head><body><main>" +
      page.body;
  if (page.close_button) {
    // The click handler sits in a nonce-carrying script, because with script-src limited to a
    // nonce an inline onclick attribute would not run.
    html +=
        "<button type=\"button\" id=\"close-window\">Close window</button></main><script nonce=\"" +
        nonce +
        "\">document.getElementById('close-window').addEventListener('click',function()"
        "{window.close();});</script>";
  } else {
    html += "</main>";
  }
  html += "</body></html>";
  // No form-action: browsers check it against the redirect after a paid post too, and an app
  // origin of a custom scheme (lyravine://app) matches no source expression everywhere.
  std::string policy = "default-src 'none'; style-src 'nonce-" + nonce + "'; script-src 'nonce-" +
                       nonce + "'; frame-ancestors 'none'; base-uri 'none'";
  return http::ApiResponse{.status = page.status,
                           .body = std::move(html),
                           .content_type = "text/html; charset=utf-8",
                           .headers = {{"Content-Security-Policy", std::move(policy)},
                                       {"X-Frame-Options", "DENY"},
                                       // "no-referrer" would make browsers send
                                       // `Origin: null` with the page's own form posts.
                                       {"Referrer-Policy", "same-origin"},
                                       {"X-Content-Type-Options", "nosniff"}}};
}

http::ApiResponse ReturnTo(const std::string& location) {
  // http and https returns get a 303 with Location. Any other scheme gets a 200 page that
  // refreshes to the address, with the escaped link as a fallback.
  const bool web = location.starts_with("http://") || location.starts_with("https://");
  HtmlPage page{.status = web ? 303U : 200U,
                .title = "Payment successful",
                .body = "<h1>Payment successful</h1><p><a href=\"" + Escape(location) +
                        "\">Back to Lyravine</a></p>",
                .refresh_to = web ? "" : location};
  http::ApiResponse response = RenderPage(page);
  if (web) response.headers.emplace_back("Location", location);
  return response;
}

}  // namespace lyravine::payments

// The frame of the payment pages: escaped text, one small style sheet, and the headers that keep
// the pages out of frames and let only their own inline style and script run.
#pragma once

#include <string>
#include <string_view>

#include "http/api.h"

namespace lyravine::payments {

// `text` with &, <, >, " and ' escaped, for element text and quoted attribute values.
std::string Escape(std::string_view text);

// "1,00 €"-style amounts for shares kept in tenths of a cent ("0,635 €", "-10,625 €").
std::string FormatShare(int64_t tenth_cents);

struct HtmlPage {
  unsigned status = 200;
  std::string title;
  std::string body;           // the inside of <main>, already escaped where needed
  bool close_button = false;  // adds a "Close window" button and its tiny script
  std::string refresh_to;     // when set, the page moves on to this address by itself
};

// The answer for `page`: text/html with a fresh CSP nonce, X-Frame-Options: DENY,
// frame-ancestors 'none', no referrer outside the service, and nosniff.
http::ApiResponse RenderPage(const HtmlPage& page);

// Sends the browser on to `location`: 303 See Other for a web address; browsers refuse HTTP
// redirects to other schemes (the desktop app's lyravine://app), so those get a page that moves
// on by itself. Either way the page also links there.
http::ApiResponse ReturnTo(const std::string& location);

}  // namespace lyravine::payments

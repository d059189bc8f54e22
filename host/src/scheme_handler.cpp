/*
 * Serves the app scheme from an asset store. RegisterAppScheme hands WebKit a pointer to the store
 * as callback data and marks the scheme secure and CORS-enabled. For each request, OnAppRequest
 * asks ServeAsset for the path's bytes and type. On failure it finishes the request with a GIO
 * error; otherwise it finishes it with a 200 response whose body is a memory stream over those
 * bytes. Every request reads the same store, so the store has to stay alive for as long as the
 * context can issue requests.
 */
#include "scheme_handler.h"

#include <string>

#include "asset_serving.h"
#include "gobject_ptr.h"

namespace lyravine::host {
namespace {

constexpr guint kHttpOk = 200;

// Logs the URI with the full status, then fails the request with a generic G_IO_ERROR_FAILED that
// carries only the status message; this function frees the error once the request is finished.
void FailRequest(WebKitURISchemeRequest* request, const Status& status) {
  g_warning("asset request %s failed: %s", webkit_uri_scheme_request_get_uri(request),
            status.ToString().c_str());
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, status.message().c_str());
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void OnAppRequest(WebKitURISchemeRequest* request, gpointer user_data) {
  const auto* store = static_cast<const AssetStore*>(user_data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  // A null path from WebKit becomes an empty string, so ServeAsset always gets a valid string.
  auto served = ServeAsset(*store, path != nullptr ? path : "");
  if (!served.ok()) {
    FailRequest(request, served.status());
    return;
  }
  if (served->fallback) g_message("no asset for %s; serving /index.html", path);

  // The bytes move into the GBytes, which frees them once the stream is read.
  auto* bytes = new std::string(std::move(served->bytes));
  // The heap string lives exactly as long as the GBytes, because the free function deletes it.
  GBytes* body = g_bytes_new_with_free_func(
      bytes->data(), bytes->size(), [](gpointer data) { delete static_cast<std::string*>(data); },
      bytes);
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(body));
  const auto length = static_cast<gint64>(g_bytes_get_size(body));
  // The memory stream keeps its own reference to the bytes, so dropping this one leaves the body
  // alive until the stream is done.
  g_bytes_unref(body);

  GObjectPtr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), length));
  webkit_uri_scheme_response_set_status(response.get(), kHttpOk, nullptr);
  // The type is copied into a std::string so that both calls below get a null-terminated pointer.
  const std::string content_type(served->content_type);
  webkit_uri_scheme_response_set_content_type(response.get(), content_type.c_str());
  // The type also goes into the headers, or the page's fetch() sees no Content-Type at all.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", content_type.c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void RegisterAppScheme(WebKitWebContext* context, const AssetStore& store) {
  // The store travels as untyped user data with no destroy function, so WebKit never frees it;
  // OnAppRequest only reads it through a const pointer.
  webkit_web_context_register_uri_scheme(context, kAppScheme, OnAppRequest,
                                         const_cast<AssetStore*>(&store), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kAppScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kAppScheme);
}

}  // namespace lyravine::host

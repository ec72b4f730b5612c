/*
 * Answers requests for the app's scheme from memory: it checks the method, resolves the path in
 * the resource table, unpacks the entry and hands WebKit one complete response. Every path through
 * the handler ends in a single respond() call, since WebKit leaves a request pending until it is
 * finished. Registration passes the context along as a plain pointer, which the handler reads on
 * each request.
 */
#include "gtk/scheme_handler.hpp"

#include <libsoup/soup.h>

#include <memory>
#include <string>

#include "core/resources/brotli_codec.hpp"
#include "core/resources/resource_lookup.hpp"
#include "gtk/gobject_ptr.hpp"
#include "gtk/probe.hpp"

namespace crewdesk::host::gtk {
namespace {

void respond(WebKitURISchemeRequest* request, int status, const char* reason, std::string body,
             std::string_view content_type) {
  // The body moves to the heap so that GBytes can use its buffer without copying; the string is
  // deleted when the last reference to the bytes goes.
  auto* owned = new std::string(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
  auto stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes));
  const auto length = static_cast<gint64>(g_bytes_get_size(bytes));
  // The stream holds its own reference to the bytes, so only the local one is dropped here; the
  // length had to be read first.
  g_bytes_unref(bytes);
  auto response = GObjectPtr<WebKitURISchemeResponse>::adopt(
      webkit_uri_scheme_response_new(stream.get(), length));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(status), reason);
  const std::string type(content_type);
  webkit_uri_scheme_response_set_content_type(response.get(), type.c_str());
  // Without explicit headers the page's fetch() sees no Content-Type at all.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(headers, "Content-Type", type.c_str());
  soup_message_headers_replace(headers, "Content-Length", std::to_string(length).c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void on_request(WebKitURISchemeRequest* request, gpointer data) {
  const auto* context = static_cast<const AppContext*>(data);
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  // A null method is let through and treated like GET.
  if (method && g_strcmp0(method, "GET") != 0 && g_strcmp0(method, "HEAD") != 0) {
    respond(request, 405, "Method Not Allowed", "only GET and HEAD are served", "text/plain");
    return;
  }
  const char* path = webkit_uri_scheme_request_get_path(request);
  const std::string request_path = path ? path : "";
  // A fallback to index.html counts as resolved and is answered with 200; the 404 is left for a
  // table without even that page.
  const auto resolved = resolve_resource(*context->resources, request_path);
  if (!resolved) {
    g_warning("[resources] %s not found, and there is no /index.html to serve instead",
              request_path.c_str());
    respond(request, 404, "Not Found", "resource not found: " + request_path, "text/plain");
    return;
  }
  if (resolved->fell_back)
    g_debug("[resources] asset %s not found, serving index.html instead", request_path.c_str());
  probe_record_served(request_path, resolved->entry->key, resolved->fell_back);
  // The entry is unpacked anew for each request; nothing is cached here.
  auto bytes = brotli_decompress(resolved->entry->compressed, resolved->entry->size);
  if (!bytes) {
    g_warning("[resources] %s: %s", std::string(resolved->entry->key).c_str(),
              bytes.error().c_str());
    respond(request, 500, "Internal Server Error", bytes.error(), "text/plain");
    return;
  }
  respond(request, 200, "OK", std::move(bytes).value(), resolved->content_type);
}

}  // namespace

void register_resource_scheme(WebKitWebContext* web_context, const AppContext& context) {
  const std::string scheme(context.config.scheme);
  // The cast only satisfies the gpointer parameter, as on_request reads the context as const. With
  // no destroy callback, WebKit never frees it.
  webkit_web_context_register_uri_scheme(web_context, scheme.c_str(), on_request,
                                         const_cast<AppContext*>(&context), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
  // Secure keeps WebKit from treating the scheme as mixed content, and CORS-enabled permits
  // cross-origin requests to it.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace crewdesk::host::gtk

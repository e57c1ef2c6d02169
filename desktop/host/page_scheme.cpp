// Serves the embedded page files at the host's local origin.
#include <libsoup/soup.h>

#include "desktop/host/content_type.h"
#include "desktop/host/host_state.h"
#include "desktop/host/origin.h"
#include "desktop/host/page_request.h"

namespace tarnix::host {

void serve_page_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* state = static_cast<Host::State*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  // A null address is read as empty and so resolves like the root, to index.html.
  ResolvedRequest resolved = resolve_page_request(uri ? uri : "", state->context.page_files);
  const PageFile* file = find_page_file(state->context.page_files, resolved.key);
  // A missing file and one that fails to decompress end in the same error.
  std::optional<std::string> content = file ? decompress(*file) : std::nullopt;
  if (!content) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_FAILED, "The page file %s is damaged", resolved.key.c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  std::string type = content_type_for(resolved.requested, *content);
  // Read before *content is moved from below.
  gsize size = content->size();
  // The text moves to the heap so the GBytes can point at its buffer without a copy. The free
  // function deletes the string once the last reference to the bytes is gone.
  auto* moved = new std::string(std::move(*content));
  GBytes* bytes = g_bytes_new_with_free_func(
      moved->data(), moved->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, moved);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  // The stream keeps its own reference to the bytes, so this one is dropped.
  g_bytes_unref(bytes);

  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type.c_str());
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", std::string(kPageOrigin).c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  // Drops this function's reference to the response after handing it to the request.
  g_object_unref(response);
}

}  // namespace tarnix::host

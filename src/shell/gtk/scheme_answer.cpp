/*
 * Answers a custom URI scheme request from a body in memory, streamed with its status, content
 * type and optional headers.
 */
#include <libsoup/soup.h>

#include "shell/gtk/answer_stream.h"
#include "shell/gtk/app_state.h"

namespace qs {

void finish_scheme_request(WebKitURISchemeRequest* request, int status, const char* content_type, std::string body,
                           SoupMessageHeaders* headers) {
  // Read before the body is moved into the stream.
  const auto size = static_cast<gint64>(body.size());
  GInputStream* stream = answer_stream_new(std::move(body));
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
  webkit_uri_scheme_response_set_content_type(response, content_type);
  // The response takes ownership of the headers, so the caller must not free them.
  if (headers != nullptr) webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

}  // namespace qs

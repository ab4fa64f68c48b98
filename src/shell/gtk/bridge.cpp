// The bridge's scheme: takes each call of the page from the web view's requests and hands it to
// the core (EngineHost::page_call, its routing: shell/core/bridge.h), which answers it exactly
// once.
//
// Only the program's own page may call: the request must come from the page's web view while its
// document is on the page's origin, and carry that origin. WebKitGTK does not tell which frame
// made a request, so the main frame is the only caller there can be: the policy allows no frame
// ("frame-src 'none'") and the web view refuses every navigation away from the page's origin.
#include <libsoup/soup.h>

#include "platform/text_result.h"
#include "shell/core/bridge_message.h"
#include "shell/core/page_origin.h"
#include "shell/gtk/app_state.h"

namespace qs {
namespace {

constexpr const char* kFailureType = "text/plain; charset=utf-8";

void finish_call(WebKitURISchemeRequest* request, int status, const char* content_type, std::string body) {
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  const std::string origin(kPageOrigin);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", origin.c_str());
  finish_scheme_request(request, status, content_type, std::move(body), headers);
}

// The answer goes back on the main loop, whichever thread gives it.
Responder responder_for(std::string command, WebKitURISchemeRequest* request) {
  g_object_ref(request);
  return Responder(std::move(command), [request](TextResult<std::string> answer) {
    post_to_main_loop([request, answer = std::move(answer)]() mutable {
      if (answer) {
        finish_call(request, 200, "application/json", std::move(*answer));
      } else {
        finish_call(request, kStatusFailed, kFailureType, std::move(answer).error());
      }
      g_object_unref(request);
    });
  });
}

std::string read_body(GInputStream* stream) {
  std::string body;
  constexpr std::size_t kChunk = 64 * 1024;
  for (;;) {
    const std::size_t size = body.size();
    body.resize(size + kChunk);
    const gssize read = g_input_stream_read(stream, body.data() + size, kChunk, nullptr, nullptr);
    body.resize(size + static_cast<std::size_t>(std::max<gssize>(read, 0)));
    if (read <= 0) {
      // A body that cannot be read whole is no argument object.
      if (read < 0) body.clear();
      break;
    }
  }
  return body;
}

// The body is read, as the arguments are parsed, by the thread that runs the command.
std::function<std::string()> body_reader(WebKitURISchemeRequest* request) {
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (stream == nullptr) return [] { return std::string(); };
  const std::shared_ptr<GInputStream> owned(stream, g_object_unref);
  return [owned] { return read_body(owned.get()); };
}

void serve_call(WebKitURISchemeRequest* request, gpointer data) {
  AppState& state = *static_cast<AppState*>(data);
  const char* page = state.web_view != nullptr ? webkit_web_view_get_uri(state.web_view) : nullptr;
  const char* origin = soup_message_headers_get_one(webkit_uri_scheme_request_get_http_headers(request), "Origin");
  auto command = read_bridge_request(BridgeRequest{
      webkit_uri_scheme_request_get_web_view(request) == state.web_view && page != nullptr && is_page_origin_uri(page),
      webkit_uri_scheme_request_get_http_method(request),
      origin != nullptr ? std::optional<std::string_view>(origin) : std::nullopt,
      webkit_uri_scheme_request_get_path(request)});
  if (!command) return finish_call(request, command.error().status, kFailureType, std::move(command.error().text));

  Call call{*command, {}, responder_for(*command, request), body_reader(request)};
  state.host.page_call(call);
}

}  // namespace

void register_bridge(AppState& state, WebKitWebContext* context) {
  register_secure_scheme(context, kBridgeScheme, serve_call, state);
}

}  // namespace qs

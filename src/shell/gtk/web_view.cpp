// The page's web view: the page scheme with its content security policy, the navigation rules
// and the bridge's scheme.
#include <libsoup/soup.h>

#include "shell/core/page_origin.h"
#include "shell/core/page_response.h"
#include "shell/gtk/app_state.h"
#include "shell/gtk/automation_target.h"
#include "shell/gtk/graphics_card.h"

namespace qs {
namespace {

void serve_page_request(WebKitURISchemeRequest* request, gpointer data) {
  AppState& state = *static_cast<AppState*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  if (!is_page_origin_uri(uri)) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Not found");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  const AppContext& context = state.host.context();
  PageResponse response = page_response(context.page_assets, context.config.content_security_policy,
                                        webkit_uri_scheme_request_get_path(request));
  SoupMessageHeaders* headers = nullptr;
  if (response.content_security_policy) {
    headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Security-Policy", response.content_security_policy->c_str());
  }
  finish_scheme_request(request, response.status, response.content_type.c_str(), std::move(response.body), headers);
}

// The page stays on its own origin: every other navigation and every new window is refused.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      WebKitNavigationAction* action =
          webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      if (uri != nullptr && is_page_origin_uri(uri)) {
        webkit_policy_decision_use(decision);
      } else {
        webkit_policy_decision_ignore(decision);
      }
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: webkit_policy_decision_ignore(decision); return TRUE;
    default: return FALSE;
  }
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  // A new document has subscribed to nothing yet.
  if (event == WEBKIT_LOAD_COMMITTED) static_cast<AppState*>(data)->host.page_loaded();
}

WebKitWebContext* create_web_context(AppState& state) {
  // The page keeps nothing in the browser: its session lives in memory and no data folder is made.
  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  register_secure_scheme(context, kPageScheme, serve_page_request, state);
  register_bridge(state, context);
  return context;
}

}  // namespace

void register_secure_scheme(WebKitWebContext* context, std::string_view scheme, WebKitURISchemeRequestCallback serve,
                            AppState& state) {
  const std::string name(scheme);
  webkit_web_context_register_uri_scheme(context, name.c_str(), serve, &state, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, name.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, name.c_str());
}

WebKitWebView* create_web_view(AppState& state) {
  WebKitWebContext* context = create_web_context(state);
  WebKitSettings* settings =
      webkit_settings_new_with_settings("enable-developer-extras", FALSE, "javascript-can-open-windows-automatically",
                                        FALSE, "enable-back-forward-navigation-gestures", FALSE, nullptr);
  if (!has_render_node(kGraphicsDeviceFolder)) {
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }

  const AutomationHook automation = state.host.automation();
  const WindowConfig& config = state.host.window_config();
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings,
                                            "is-controlled-by-automation", automation != nullptr, nullptr));
  g_object_unref(settings);
  const Rgba& background = config.background;
  const GdkRGBA color{background.red / 255.0, background.green / 255.0, background.blue / 255.0,
                      config.transparent ? background.alpha / 255.0 : 1.0};
  webkit_web_view_set_background_color(view, &color);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &state);
  g_signal_connect(view, "create", G_CALLBACK(on_create), &state);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &state);
  if (automation != nullptr) automation(AutomationTarget{context, view});
  g_object_unref(context);
  webkit_web_view_load_uri(view, page_url(config.page).c_str());
  return view;
}

}  // namespace qs

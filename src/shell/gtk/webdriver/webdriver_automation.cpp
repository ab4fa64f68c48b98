#include "shell/gtk/webdriver/webdriver_automation.h"

#include <webkit2/webkit2.h>

namespace qs {
namespace {

// The session drives the one web view there is; it never makes another.
WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer view) { return WEBKIT_WEB_VIEW(view); }

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer view) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, g_get_prgname());
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), view);
}

}  // namespace

void allow_webdriver_automation(const AutomationTarget& target) {
  webkit_web_context_set_automation_allowed(target.context, TRUE);
  g_signal_connect(target.context, "automation-started", G_CALLBACK(on_automation_started), target.view);
}

}  // namespace qs

// The bridge: takes each call of the page from the web view and answers it exactly once.
//
// Only the program's own page may call: the web view's document must be on the page's origin.
// WebKitGTK does not tell which frame sent a message, so the main frame is the only sender
// there can be: the policy allows no frame ("frame-src 'none'") and the web view refuses every
// navigation away from the page's origin.
#include "shell/app_state.h"
#include "shell/bridge_message.h"
#include "shell/page_origin.h"

namespace qs {
namespace {

// The answer goes back on the main loop, whichever thread gives it.
Responder responder_for(std::string command, JSCContext* js_context, WebKitScriptMessageReply* reply) {
  webkit_script_message_reply_ref(reply);
  g_object_ref(js_context);
  return Responder(std::move(command), [js_context, reply](Answer answer) {
    post_to_main_loop([js_context, reply, answer = std::move(answer)] {
      if (answer) {
        JSCValue* value = jsc_value_new_string(js_context, answer->c_str());
        webkit_script_message_reply_return_value(reply, value);
        g_object_unref(value);
      } else {
        webkit_script_message_reply_return_error_message(reply, answer.error().c_str());
      }
      webkit_script_message_reply_unref(reply);
      g_object_unref(js_context);
    });
  });
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  AppState& state = *static_cast<AppState*>(data);
  const char* page = state.web_view != nullptr ? webkit_web_view_get_uri(state.web_view) : nullptr;
  if (page == nullptr || !is_page_origin_uri(page)) {
    webkit_script_message_reply_return_error_message(reply, "Only the program's own page may call it.");
    return TRUE;
  }
  char* json_text = jsc_value_to_json(value, 0);
  auto message = read_bridge_message(json_text != nullptr ? json_text : "");
  g_free(json_text);
  if (!message) {
    webkit_script_message_reply_return_error_message(reply, message.error().c_str());
    return TRUE;
  }

  Call call{message->command, std::move(message->args),
            responder_for(message->command, jsc_value_get_context(value), reply)};
  const Route route = route_of(state.context, state.window_config->label, call.command);
  switch (route.kind) {
    case RouteKind::refused:
      call.responder.reject("The shell operation `" + call.command + "` is not allowed.");
      break;
    case RouteKind::shell_operation:
      run_shell_operation(state, route.operation, call);
      break;
    case RouteKind::program_command:
      App app = state.app();
      if (!state.command_handler || !state.command_handler(app, call)) {
        call.responder.reject("Command `" + call.command + "` not found.");
      }
      break;
  }
  return TRUE;
}

}  // namespace

void connect_bridge(AppState& state, WebKitUserContentManager* content_manager) {
  g_signal_connect(content_manager, "script-message-with-reply-received::quillstacks", G_CALLBACK(on_message), &state);
  webkit_user_content_manager_register_script_message_handler_with_reply(content_manager, "quillstacks", nullptr);
}

}  // namespace qs

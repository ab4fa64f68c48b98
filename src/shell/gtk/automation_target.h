// What a test build's automation hook is handed: the page's web context and web view. Only the
// backend and the hook see these WebKit types.
#pragma once

#include <webkit2/webkit2.h>

namespace qs {

struct AutomationTarget {
  WebKitWebContext* context;
  WebKitWebView* view;
};

}  // namespace qs

// The seam's web view on WebKitGTK: a WebKitWebView whose scripts, page
// requests, navigations and messages go to the portable host.
#pragma once

#include <functional>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "desktop/host/web_view.h"

namespace tarnix::host::gtk {

// Runs `task` on the main thread (the default main context's) later, in the
// order posted; callable from any thread.
void post_to_main(std::function<void()> task);

// Registers the page origin's scheme on `context`; its requests go to
// `events`, which must outlive the context.
void register_page_origin(WebKitWebContext* context, WebViewEvents& events);

class WebKitView final : public WebView {
 public:
  // A new web view in `context` whose navigations and messages go to `events`.
  // Throws HostError when the message channel cannot be registered.
  WebKitView(WebKitWebContext* context, WebViewEvents& events);
  ~WebKitView() override;
  WebKitView(const WebKitView&) = delete;
  WebKitView& operator=(const WebKitView&) = delete;

  void add_document_script(const std::string& source) override;
  void load_url(const std::string& url) override;

  // The view's widget, owned by its container once added (floating until then).
  WebKitWebView* widget() const { return view_; }

 private:
  WebViewEvents& events_;
  WebKitUserContentManager* manager_;
  WebKitWebView* view_;
};

}  // namespace tarnix::host::gtk

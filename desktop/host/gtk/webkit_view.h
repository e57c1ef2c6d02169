// The seam's web view on WebKitGTK: a WebKitWebView whose scripts, page
// requests, navigations and messages go to the portable host.
#pragma once

#include <deque>
#include <functional>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "desktop/host/web_view.h"

namespace tarnix::host::gtk {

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
  void run_after_paint(std::function<void()> task) override;

  // The view's widget, owned by its container once added (floating until then).
  WebKitWebView* widget() const { return view_; }

 private:
  bool shown() const;
  void wait_for_paint();
  void stop_waiting_for_paint();
  static void on_after_paint(GdkFrameClock* clock, gpointer data);
  static gboolean on_watch(gpointer data);
  static gboolean run_task(gpointer data);

  WebViewEvents& events_;
  WebKitUserContentManager* manager_;
  WebKitWebView* view_;
  std::deque<std::function<void()>> tasks_;
  guint source_ = 0;  // the idle source that runs the next task
  // While the next task waits for a painted frame: the frame clock and its
  // handler, and the check that the view is still shown.
  GdkFrameClock* clock_ = nullptr;
  gulong paint_handler_ = 0;
  guint watch_ = 0;
};

}  // namespace tarnix::host::gtk

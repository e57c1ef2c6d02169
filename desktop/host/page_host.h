// The portable half of the window host: what a platform's web view reports
// (page-file requests, navigations, messages) is answered here, and the web
// view of `main` gets its scripts and its page from here.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "desktop/host/app_context.h"
#include "desktop/host/bridge.h"
#include "desktop/host/host.h"
#include "desktop/host/web_view.h"

namespace tarnix::host {

class PageHost final : public WebViewEvents {
 public:
  // `post` and `setup` are the platform's, for the bridge's command thread.
  PageHost(const AppContext& context, const HostBuilder& builder, PostToMain post, ThreadSetup setup = {});

  // Gives the web view of the window `window` its scripts (`bridge_script`,
  // the one of the platform's message channel, first; then each facility's)
  // and loads the window's page. `native_window` goes to the facilities.
  void attach(WebView& view, const WindowConfig& window, const std::string& bridge_script, void* native_window);
  // The web view is gone: requests still waiting do not run, and `then` runs
  // on the main thread once the command running, if any, has returned.
  void close(std::function<void()> then);

  PageAnswer page_file_requested(std::string_view uri) override;
  bool navigation_allowed(std::string_view uri) override;
  void message_received(std::string_view source_uri, std::string_view text, ReplySink reply) override;
  void document_started() override;

  // The address that the window loads: the origin and the window's page.
  static std::string page_url(const WindowConfig& window);

  Bridge& bridge() { return bridge_; }

 private:
  const AppContext& context_;
  std::vector<std::string> facility_scripts_;
  std::string window_label_;
  Bridge bridge_;
};

}  // namespace tarnix::host

/*
 * Answers a platform web view's events from the page files, the origin check and the bridge;
 * attach installs the scripts, gives the bridge the native window and loads the page, and messages
 * reach the bridge with the label that attach sets and close clears.
 */
#include "desktop/host/page_host.h"

#include <utility>

#include "desktop/host/origin.h"

namespace tarnix::host {

PageHost::PageHost(const AppContext& context, const HostBuilder& builder, PostToMain post, ThreadSetup setup)
    : context_(context),
      bridge_(context.access, builder.facilities(), builder.handler(), std::move(post), std::move(setup)) {
  for (const Facility& facility : builder.facilities()) {
    // Empty facility scripts are dropped here, so attach adds only real ones.
    if (!facility.page_script.empty()) facility_scripts_.push_back(facility.page_script);
  }
}

void PageHost::attach(WebView& view, const WindowConfig& window, const std::string& bridge_script,
                      void* native_window) {
  window_label_ = window.label;
  view.add_document_script(bridge_script);
  for (const std::string& script : facility_scripts_) view.add_document_script(script);
  bridge_.attach(native_window);
  // The page loads only after every script is added, so its first document gets them all.
  view.load_url(page_url(window));
}

void PageHost::close(std::function<void()> then) {
  bridge_.close(std::move(then));
  window_label_.clear();
}

// A window url of "index.html" gives kPageOrigin + "/index.html".
std::string PageHost::page_url(const WindowConfig& window) { return std::string(kPageOrigin) + "/" + window.url; }

PageAnswer PageHost::page_file_requested(std::string_view uri) { return answer_page_request(uri, context_.page_files); }

// Only pages of the local origin may be shown, in any frame; everything else
// (other origins, file:// from a file dropped on the window) is refused.
bool PageHost::navigation_allowed(std::string_view uri) { return is_page_origin(uri); }

void PageHost::message_received(std::string_view source_uri, std::string_view text, ReplySink reply) {
  bridge_.receive(window_label_, source_uri, text, std::move(reply));
}

void PageHost::document_started() { bridge_.document_started(); }

}  // namespace tarnix::host

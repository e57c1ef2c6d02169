// The one seam between the portable host and a platform's web view (WebKitGTK
// in gtk/, WebView2 in win32/, a fake in tests): what the host asks of the
// web view, and the events the web view reports to the host.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "desktop/host/page_request.h"

namespace tarnix::host {

// Hands one reply message (JSON text) back to the page that sent a message.
using ReplySink = std::function<void(std::string message)>;

class WebView {
 public:
  virtual ~WebView() = default;

  // Runs `source` at the creation of every document of the top frame, before
  // the page's own scripts.
  virtual void add_document_script(const std::string& source) = 0;

  // Navigates the top frame to `url`.
  virtual void load_url(const std::string& url) = 0;
};

// What the web view reports, on the main thread. Answered by the portable
// host (PageHost).
class WebViewEvents {
 public:
  virtual ~WebViewEvents() = default;

  // The web view asks for an address of the page origin.
  virtual PageAnswer page_file_requested(std::string_view uri) = 0;

  // A frame is about to navigate to `uri`; false cancels it. (New windows are
  // never opened: the web view refuses them without asking.)
  virtual bool navigation_allowed(std::string_view uri) = 0;

  // The page posted `text` from the document at `source_uri`; the reply goes
  // through `reply`, at most once (none when the document is replaced first).
  virtual void message_received(std::string_view source_uri, std::string_view text, ReplySink reply) = 0;

  // The top frame has committed to a new document (a load, a reload, a
  // navigation; not a change of the address's fragment), before that
  // document's scripts run. Whatever the document before asked is not
  // answered any more.
  virtual void document_started() = 0;
};

}  // namespace tarnix::host

// What a platform supplies to the portable host (Host, host.cpp): the window
// `main` with its web view, a way back to the main thread, and the main
// loop. The host's policy (which window to make, start-up failures, when the
// loop ends, the page-loaded hook) is the portable host's; GTK (gtk/) and
// Win32 (win32/) each implement this alone.
#pragma once

#include <functional>
#include <string>

#include "desktop/host/app_context.h"
#include "desktop/host/command_thread.h"
#include "desktop/host/web_view.h"

namespace tarnix::host {

class HostPlatform {
 public:
  // What the window tells the host, on the main thread.
  class WindowEvents {
   public:
    virtual ~WindowEvents() = default;
    // A document of the page has finished loading.
    virtual void page_loaded() = 0;
    // The web view could not be made after all (one that is made
    // asynchronously); `why` describes it.
    virtual void window_failed(const std::string& why) = 0;
    // The window is being destroyed, by the user or by destroy_window().
    virtual void window_destroyed() = 0;
  };

  virtual ~HostPlatform() = default;

  // Creates the window from its settings, with `icon` (none when null) and
  // its web view, whose events go to `view_events` and `window_events`.
  // Throws HostError; a window made before the error is destroyed through
  // destroy_window().
  virtual WebView& create_window(const WindowConfig& config, const WindowIcon* icon, WebViewEvents& view_events,
                                 WindowEvents& window_events) = 0;
  // The window in the platform's own terms, for the facilities: a
  // GtkWindow* with GTK, an HWND on Windows; null when there is none.
  virtual void* native_window() const = 0;
  // The script of the platform's message channel, given to every document
  // before the facilities' scripts.
  virtual const std::string& bridge_script() const = 0;
  // Destroys the window, if there is one.
  virtual void destroy_window() = 0;

  // Runs `task` on the main thread later, in the order posted; from any
  // thread, for as long as the platform lives.
  virtual void post(std::function<void()> task) = 0;
  // What the host's command thread needs of the platform.
  virtual ThreadSetup command_thread_setup() const { return {}; }

  // Runs the main loop on the calling thread: `started` once it runs, then
  // until end_loop(); returns its status.
  virtual int run_loop(std::function<void()> started) = 0;
  virtual void end_loop(int status) = 0;
};

}  // namespace tarnix::host

// The desk's window host on Win32: COM in a single-threaded apartment, the
// window `main` with its web view behind the seam, a message-only window for
// the way back to the main thread, and the message loop.
#include <objbase.h>

#include <memory>
#include <utility>

#include "desktop/host/bridge_script.h"
#include "desktop/host/host_platform.h"
#include "desktop/host/win32/main_window.h"
#include "desktop/host/win32/win32_host.h"

namespace tarnix::host {
namespace {

// Posted to the main thread's queue before the loop runs: the loop creates
// the window once it is running.
constexpr UINT kLoopStarted = WM_APP + 2;

class Win32Platform final : public HostPlatform {
 public:
  Win32Platform(win32::WebViewFactory make_view, std::function<void()> before_window, UINT dpi)
      : make_view_(std::move(make_view)), before_window_(std::move(before_window)), dpi_(dpi) {
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    if (FAILED(com)) throw HostError("COM could not be initialised (HRESULT " + std::to_string(com) + ")");
    tasks_ = std::make_unique<win32::TaskWindow>();
  }
  ~Win32Platform() override {
    if (window_) window_->on_destroy = nullptr;
    window_.reset();
    view_.reset();
    tasks_.reset();
    CoUninitialize();
  }
  Win32Platform(const Win32Platform&) = delete;
  Win32Platform& operator=(const Win32Platform&) = delete;

  WebView& create_window(const WindowConfig& config, const WindowIcon* icon, WebViewEvents& view_events,
                         WindowEvents& window_events) override {
    if (before_window_) before_window_();
    window_ = std::make_unique<win32::MainWindow>(config, icon, dpi_);
    HWND handle = window_->handle();
    window_->on_destroy = [this, &window_events] {
      window_events.window_destroyed();
      view_.reset();
    };
    view_ = make_view_(handle, view_events, [&window_events] { window_events.page_loaded(); });
    if (!view_) throw HostError("the web view could not be created");
    view_->on_failure = [&window_events](const std::string& why) { window_events.window_failed(why); };
    window_->on_resize = [this](const RECT& client) {
      if (view_) view_->set_bounds(client);
    };
    RECT client{};
    GetClientRect(handle, &client);
    view_->set_bounds(client);
    return *view_;
  }

  void* native_window() const override { return window_ ? window_->handle() : nullptr; }
  const std::string& bridge_script() const override { return webview2_bridge_script(); }

  void destroy_window() override {
    if (window_ && window_->handle()) DestroyWindow(window_->handle());  // on_destroy follows
  }

  void post(std::function<void()> task) override { win32::post_to_window(tasks_->handle(), std::move(task)); }

  // The commands run on a thread of their own, in the multithreaded
  // apartment: nothing they call needs the main thread's.
  ThreadSetup command_thread_setup() const override {
    auto com = std::make_shared<bool>(false);  // used on the command thread alone
    return {[com] { *com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)); },
            [com] {
              if (*com) CoUninitialize();
            }};
  }

  int run_loop(std::function<void()> started) override {
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // gives the thread its queue
    PostThreadMessageW(GetCurrentThreadId(), kLoopStarted, 0, 0);
    BOOL got;
    while ((got = GetMessageW(&message, nullptr, 0, 0)) > 0) {
      if (!message.hwnd && message.message == kLoopStarted) {
        started();
        continue;
      }
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (got < 0) return 101;
    return static_cast<int>(message.wParam);
  }

  void end_loop(int status) override { PostQuitMessage(status); }

  HWND window() const { return window_ ? window_->handle() : nullptr; }
  WebView* web_view() const { return view_.get(); }

 private:
  win32::WebViewFactory make_view_;
  std::function<void()> before_window_;
  UINT dpi_;
  std::unique_ptr<win32::TaskWindow> tasks_;  // the way back to the main thread
  std::unique_ptr<win32::MainWindow> window_;
  std::unique_ptr<win32::ChildWebView> view_;
};

}  // namespace

std::unique_ptr<Host> win32::build_host(const HostBuilder& builder, AppContext context, WebViewFactory make_view,
                                        UINT dpi, std::function<void()> before_window) {
  return Host::make(builder, std::move(context),
                    std::make_unique<Win32Platform>(std::move(make_view), std::move(before_window), dpi));
}

HWND win32::main_window(const Host& host) { return static_cast<Win32Platform&>(host.platform()).window(); }

WebView* win32::main_web_view(const Host& host) { return static_cast<Win32Platform&>(host.platform()).web_view(); }

}  // namespace tarnix::host

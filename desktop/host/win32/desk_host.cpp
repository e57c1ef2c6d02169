// HostBuilder::build on Windows: the host on WebView2. The runtime is looked
// for once the loop runs, before the window is made; without it the user
// sees the host's dialog and start-up fails.
#include <iostream>

#include "desktop/host/win32/missing_runtime_dialog.h"
#include "desktop/host/win32/webview2_loader.h"
#include "desktop/host/win32/webview2_view.h"
#include "desktop/host/win32/win32_host.h"

namespace tarnix::host {

std::unique_ptr<Host> HostBuilder::build(AppContext context) {
  Expected<win32::WebView2Loader, std::string> loaded = win32::WebView2Loader::load();
  if (!loaded) throw HostError(loaded.error());
  auto loader = std::make_shared<win32::WebView2Loader>(std::move(*loaded));
  win32::WebView2Options options;
  options.user_data_folder = win32::user_data_folder(context.identity.identifier);
#ifdef NDEBUG
  options.dev_tools = false;
#else
  options.dev_tools = true;
#endif
  for (const WindowConfig& window : context.windows) {
    if (window.label == context.access.window_label) options.zoom_keys = window.zoom_hotkeys_enabled;
  }
  return win32::build_host(
      *this, std::move(context),
      [loader, options](HWND parent, WebViewEvents& events, std::function<void()> page_loaded) {
        return win32::make_webview2_view(*loader, options, parent, events, std::move(page_loaded));
      },
      0,
      [loader] {
        Expected<std::wstring, HRESULT> version = loader->runtime_version();
        if (version) return;
        win32::show_missing_runtime_dialog(nullptr);
        throw HostError(win32::describe_hresult(version.error()));
      });
}

}  // namespace tarnix::host

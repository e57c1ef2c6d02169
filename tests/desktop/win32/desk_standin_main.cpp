// A Windows desk program that stops where start-up meets WebView2: it loads
// WebView2Loader.dll and checks for the runtime, as the desk does before it
// makes its window, and fails the same way. It carries the desk's resources,
// so the dialog and the resource checks see what the desk shows.
#include <windows.h>

#include <cstdio>

#include "desktop/host/win32/missing_runtime_dialog.h"
#include "desktop/host/win32/webview2_loader.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  using namespace tarnix::host::win32;
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  auto loader = WebView2Loader::load();
  if (!loader) {
    std::fprintf(stderr, "error while running Tarnix Desk: %s\n", loader.error().c_str());
    return 101;
  }
  auto version = loader->runtime_version();
  if (!version) {
    show_missing_runtime_dialog(nullptr);
    std::fprintf(stderr, "Failed to setup app: %s\n", describe_hresult(version.error()).c_str());
    return 101;
  }
  return 0;
}

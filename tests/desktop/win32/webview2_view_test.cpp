// The Win32 host on its WebView2 web view, in this process, on the fake
// WebView2 runtime (whose path wine_desk.sh hands over as TARNIX_DESK_EXE):
// what the host's own hooks see, which the desk program does not show.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

#include "desktop/host/facilities.h"
#include "desktop/host/page_files.h"
#include "desktop/host/startup.h"
#include "desktop/host/win32/webview2_loader.h"
#include "desktop/host/win32/webview2_view.h"
#include "desktop/host/win32/win32_host.h"
#include "tests/desktop/win32/fake_desk.h"

namespace tarnix::host {
namespace {

using fake_desk::is_event;
using fake_desk::json;

std::wstring temp_folder() {
  wchar_t base[MAX_PATH];
  GetTempPathW(MAX_PATH, base);
  wchar_t name[MAX_PATH];
  GetTempFileNameW(base, L"wvv", 0, name);
  DeleteFileW(name);
  CreateDirectoryW(name, nullptr);
  return name;
}

std::vector<json> read_log(const std::wstring& path) {
  std::vector<json> out;
  std::string text = fake_desk::read_file(path);
  std::size_t start = 0;
  for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    out.push_back(json::parse(text.substr(start, end - start), nullptr, false));
    start = end + 1;
  }
  return out;
}

std::size_t completed(const std::vector<json>& log, bool success) {
  std::size_t n = 0;
  for (const json& e : log) n += is_event(e, "NavigationCompleted") && e.value("success", !success) == success;
  return n;
}

// What the loop's timer looks at: it runs on the main thread, between the
// loop's other messages.
std::function<void()> on_tick;
void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
  if (on_tick) on_tick();
}

// The page counts as loaded only once a navigation has succeeded: here the
// page's own document cannot be had, and only a later navigation of the
// page loads it.
TEST(WebView2View, ThePageIsLoadedOnlyWhenANavigationSucceeded) {
  const std::wstring log_path = temp_folder() + L"\\fake.log";
  SetEnvironmentVariableW(L"TARNIX_FAKE_WEBVIEW2_LOG", log_path.c_str());
  SetEnvironmentVariableW(L"TARNIX_FAKE_WEBVIEW2_SCENARIO", L"late:Navigate");
  const char* fake = std::getenv("TARNIX_DESK_EXE");
  ASSERT_NE(fake, nullptr);
  auto loader = win32::WebView2Loader::load_from(fake_desk::wide(fake));
  ASSERT_TRUE(loader) << loader.error();

  std::size_t loaded_calls = 0, successes_when_loaded = 0;
  HostBuilder builder = HostBuilder::defaults();
  builder.on_page_loaded([&](Host& host) {
    ++loaded_calls;
    successes_when_loaded = completed(read_log(log_path), true);
    host.quit(0);
  });
  win32::WebView2Options options;
  options.user_data_folder = temp_folder();
  std::unique_ptr<Host> host =
      win32::build_host(builder, create_app_context(embedded_page_files()),
                        [&](HWND parent, WebViewEvents& events, std::function<void()> loaded) {
                          return win32::make_webview2_view(*loader, options, parent, events, std::move(loaded));
                        });

  // Once the first navigation has failed, the page navigates to itself.
  bool asked = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);  // a guard against a hang
  on_tick = [&] {
    if (std::chrono::steady_clock::now() > deadline) host->quit(1);
    if (asked) return;
    std::vector<json> log = read_log(log_path);
    if (completed(log, false) == 0) return;
    asked = true;
    for (const json& e : log) {
      if (!is_event(e, "runtime")) continue;
      const std::string command = json{{"do", "navigate"}, {"uri", fake_desk::kPage}}.dump();
      COPYDATASTRUCT data{1, static_cast<DWORD>(command.size()), const_cast<char*>(command.data())};
      SendMessageW(reinterpret_cast<HWND>(e.at("window").get<std::intptr_t>()), WM_COPYDATA, 0,
                   reinterpret_cast<LPARAM>(&data));
    }
  };
  const UINT_PTR timer = SetTimer(nullptr, 0, 10, tick);
  EXPECT_EQ(host->run(), 0);
  KillTimer(nullptr, timer);
  on_tick = nullptr;

  EXPECT_TRUE(asked);
  EXPECT_EQ(loaded_calls, 1u);
  EXPECT_EQ(successes_when_loaded, 1u);
}

}  // namespace
}  // namespace tarnix::host

// The real desk program under Wine on the fake WebView2 runtime: a folder of
// its own with a copy of the program and the fake beside it, the fake's log
// read as the program runs, and commands for the fake's page side.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tarnix::fake_desk {

// Keeps members in their order, as a page's JSON does.
using json = nlohmann::ordered_json;

// How the program finds the fake.
enum class Runtime {
  kAsLoader,   // the fake is the program's WebView2Loader.dll
  kSdkLoader,  // the SDK's WebView2Loader.dll finds the fake as its runtime
};

// A Unix path as this Wine prefix sees it (Wine's drive Z: is /).
std::wstring windows_path(const std::string& unix_path);
std::string read_file(const std::wstring& path);
std::string narrow(const std::wstring& text);
std::wstring wide(const std::string& text);

// The origin and the page the desk serves.
inline constexpr char kOrigin[] = "http://tarnix.localhost";
inline constexpr char kPage[] = "http://tarnix.localhost/index.html";

class Desk {
 public:
  // Starts the program with the fake as `runtime`, `scenario` (the fake's
  // items, comma-separated) and a log of its own. The program's path comes
  // from TARNIX_DESK_EXE, the fake's from TARNIX_FAKE_WEBVIEW2.
  explicit Desk(const std::string& scenario = "", Runtime runtime = Runtime::kAsLoader);
  ~Desk();
  Desk(const Desk&) = delete;
  Desk& operator=(const Desk&) = delete;

  bool started() const { return process_ != nullptr; }

  // The first log entry from `from` on that `match` takes, waiting for it
  // while the program runs; a null entry when the program ended without it
  // (or after a minute, a guard against a hang). `at` gets its index.
  json wait_for(const std::function<bool(const json&)>& match, std::size_t from = 0, std::size_t* at = nullptr);
  // An entry {"call": name} or {"event": name}.
  json wait_for_call(const std::string& name, std::size_t from = 0, std::size_t* at = nullptr);
  json wait_for_event(const std::string& name, std::size_t from = 0, std::size_t* at = nullptr);
  // The first document of the page, with its scripts run.
  json wait_for_page();

  // The log as read so far (read again first).
  const std::vector<json>& log();
  // Every entry that `match` takes.
  std::vector<json> all(const std::function<bool(const json&)>& match);

  // Hands the fake's page side a command (see the fake's view.cpp).
  bool send(const json& command);
  // The page posts `message` (any JSON value) from the document at `source`.
  bool post_message(const json& message, const std::string& source = kPage);

  // The program's window, once it exists.
  HWND window();
  // Waits for the program to end; its exit code, or STILL_ACTIVE after a
  // minute (a guard against a hang).
  DWORD exit_code();
  std::string error_output() const;
  const std::wstring& folder() const { return folder_; }

 private:
  void refresh();

  std::wstring folder_;
  std::wstring log_path_;
  HANDLE process_ = nullptr;
  std::vector<json> entries_;
  HWND commands_ = nullptr;
  bool policy_set_ = false;
};

bool is_call(const json& entry, const std::string& name);
bool is_event(const json& entry, const std::string& name);

}  // namespace tarnix::fake_desk

// The fake runtime's exports, its log and scenario, its task window on the UI
// thread, and the environment.
#include <cstdlib>
#include <sstream>

#include "tests/desktop/win32/fake_webview2/fake_webview2.h"
#include "tests/desktop/win32/fake_webview2/view.h"

namespace fake {
namespace {

// A private message: lparam carries a heap-held task, and wparam the number of turns it still has
// to wait.
constexpr UINT kRunTask = WM_APP + 71;
constexpr wchar_t kTaskClass[] = L"TarnixFakeWebView2Tasks";
constexpr wchar_t kVersion[] = L"143.0.3650.0";

std::wstring environment_variable(const wchar_t* name) {
  wchar_t value[32768];
  // A result of 32768 or more means the value did not fit, and zero means unset; both read as
  // empty.
  const DWORD n = GetEnvironmentVariableW(name, value, 32768);
  return n > 0 && n < 32768 ? std::wstring(value, n) : std::wstring();
}

HANDLE log_file() {
  // Opened once, at the first log, and kept for the life of the process; FILE_APPEND_DATA makes
  // each write land at the end, and without the variable every log call does nothing.
  static HANDLE file = [] {
    const std::wstring path = environment_variable(L"TARNIX_FAKE_WEBVIEW2_LOG");
    if (path.empty()) return INVALID_HANDLE_VALUE;
    return CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  }();
  return file;
}

// How many call_host calls are running, nested ones included.
int host_depth = 0;

LRESULT CALLBACK task_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kRunTask) {
    // The task was allocated by post; the unique_ptr frees it whether it runs now or is moved into
    // a new post. With wparam 2 it is posted again with 1, then again with 0, and then run, so
    // other queued messages get their turns first.
    std::unique_ptr<std::function<void()>> task(reinterpret_cast<std::function<void()>*>(lparam));
    if (wparam > 0) {
      post(std::move(*task), static_cast<int>(wparam) - 1);
    } else {
      (*task)();
    }
    return 0;
  }
  if (message == WM_COPYDATA) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
    // cbData bytes with no terminating null, as Desk::send sends them.
    std::string text(static_cast<const char*>(data->lpData), data->cbData);
    json command = json::parse(text, nullptr, false);
    if (command.is_discarded()) {
      log({{"event", "unreadable command"}, {"text", text}});
      return FALSE;
    }
    // Runs later, outside the test's SendMessageTimeoutW, so the host's handlers are not called
    // from inside that send.
    post([command] { page_command(command); });
    // TRUE tells the sender that the command was parsed and queued, not that it did anything.
    return TRUE;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// Thrown away with the process: a handler may still hold the environment.
class Environment;

}  // namespace

void log(json entry) {
  HANDLE file = log_file();
  if (file == INVALID_HANDLE_VALUE) return;
  // The replace handler turns invalid UTF-8 into replacement characters instead of throwing; one
  // object per newline-ended line matches how Desk::refresh splits the file.
  const std::string line = entry.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
  DWORD written = 0;
  WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

std::wstring log_folder() {
  const std::wstring path = environment_variable(L"TARNIX_FAKE_WEBVIEW2_LOG");
  const std::size_t slash = path.find_last_of(L"\\/");
  // "." when the log path is unset or has no separator.
  return slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash);
}

bool scenario(const std::string& item) {
  // Split once, at the first lookup: "fail:Navigate,,late:Reload" yields two items, and the empty
  // one is skipped.
  static const std::vector<std::string> items = [] {
    std::vector<std::string> out;
    std::stringstream all(narrow(environment_variable(L"TARNIX_FAKE_WEBVIEW2_SCENARIO").c_str()));
    std::string one;
    while (std::getline(all, one, ',')) {
      if (!one.empty()) out.push_back(one);
    }
    return out;
  }();
  for (const std::string& one : items) {
    if (one == item) return true;
  }
  return false;
}

HWND task_window() {
  // The first call makes a message-only window on the calling thread, which from then on counts as
  // the UI thread, and logs its handle as the "runtime" event that the test sends commands to.
  static HWND window = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = task_procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kTaskClass;
    RegisterClassExW(&wc);
    HWND made =
        CreateWindowExW(0, kTaskClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    log({{"event", "runtime"}, {"window", reinterpret_cast<std::intptr_t>(made)}});
    return made;
  }();
  return window;
}

HRESULT check_thread(const char* call) {
  // A call is on the UI thread when its thread is the one that made the task window.
  if (GetWindowThreadProcessId(task_window(), nullptr) == GetCurrentThreadId()) return S_OK;
  log({{"event", "call off the UI thread"}, {"call", call}});
  return RPC_E_WRONG_THREAD;
}

void post(std::function<void()> task, int turns) {
  auto* held = new std::function<void()>(std::move(task));
  // A message that could not be posted never reaches task_procedure, so the task is freed here.
  if (!PostMessageW(task_window(), kRunTask, static_cast<WPARAM>(turns), reinterpret_cast<LPARAM>(held))) {
    delete held;
  }
}

void call_host(const std::function<void()>& call) {
  ++host_depth;
  call();
  --host_depth;
}

bool in_host_callback() { return host_depth > 0; }

std::int64_t next_token() {
  // Tokens start at 1001 and only grow, so no two registrations share one.
  static std::int64_t last = 1000;
  return ++last;
}

std::string narrow(const wchar_t* text) {
  if (!text || !*text) return {};
  // With a length of -1 the count includes the terminating null, which the resize drops.
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  out.resize(static_cast<std::size_t>(n) - 1);
  return out;
}

std::wstring wide(const std::string& text) {
  if (text.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

LPWSTR co_string(const std::string& text) {
  const std::wstring w = wide(text);
  // One unit more for the terminating null, which the copy includes; null comes back when
  // allocation fails.
  auto* out = static_cast<LPWSTR>(CoTaskMemAlloc((w.size() + 1) * sizeof(wchar_t)));
  if (out) std::copy(w.c_str(), w.c_str() + w.size() + 1, out);
  return out;
}

std::string hresult_text(HRESULT hr) {
  char text[16];
  // For example, failure_at_once gives "0x80070005".
  std::snprintf(text, sizeof(text), "0x%08lX", static_cast<unsigned long>(hr));
  return text;
}

namespace {

class Environment final : public Com<StubICoreWebView2Environment, ICoreWebView2Environment> {
 public:
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override {
    log({{"call", "CreateCoreWebView2Controller"}, {"parent", reinterpret_cast<std::intptr_t>(parent)}});
    if (scenario("fail:CreateCoreWebView2Controller")) return failure_at_once();
    if (!handler || !IsWindow(parent)) return E_INVALIDARG;
    // Wrapping the raw pointers adds references, which keep the handler and this environment alive
    // until the posted task has run.
    ComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> held(handler);
    ComPtr<Environment> self(this);
    post([self, held, parent] {
      if (scenario("late:CreateCoreWebView2Controller")) {
        log({{"event", "controller failed"}, {"error", hresult_text(failure_late())}});
        call_host([&] { held->Invoke(failure_late(), nullptr); });
        return;
      }
      // The controller is made only when the completion runs, on the UI thread.
      ComPtr<ICoreWebView2Controller> controller = make_controller(self.Get(), parent);
      log({{"event", "controller created"}});
      call_host([&] { held->Invoke(S_OK, controller.Get()); });
    });
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                                                      ICoreWebView2WebResourceResponse** response) override {
    log({{"call", "CreateWebResourceResponse"}, {"status", status}});
    if (!response) return E_POINTER;
    *response = make_response(content, status, reason ? narrow(reason) : "", headers ? narrow(headers) : "").Detach();
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* version) override {
    log({{"call", "get_BrowserVersionString"}});
    if (!version) return E_POINTER;
    *version = co_string(narrow(kVersion));
    return S_OK;
  }

 protected:
  const char* name() const override { return "ICoreWebView2Environment"; }
};

}  // namespace

HRESULT create_environment(const char* call, PCWSTR user_data_folder,
                           ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  log({{"call", call}, {"user_data_folder", user_data_folder ? narrow(user_data_folder) : std::string()}});
  // The task window is made before anything is posted, so the thread that calls this export
  // becomes the UI thread.
  task_window();
  if (scenario("fail:CreateCoreWebView2EnvironmentWithOptions")) return failure_at_once();
  if (!handler) return E_INVALIDARG;
  ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> held(handler);
  auto complete = [held] {
    if (scenario("late:CreateCoreWebView2EnvironmentWithOptions")) {
      log({{"event", "environment failed"}, {"error", hresult_text(failure_late())}});
      call_host([&] { held->Invoke(failure_late(), nullptr); });
      return;
    }
    ComPtr<Environment> environment = make<Environment>();
    log({{"event", "environment created"}});
    call_host([&] { held->Invoke(S_OK, environment.Get()); });
  };
  // "inside:" runs the completion, and with it the host's handler, before the export returns.
  if (scenario("inside:CreateCoreWebView2EnvironmentWithOptions")) {
    complete();
  } else {
    post(complete);
  }
  // S_OK even when the handler will be given an error later.
  return S_OK;
}

}  // namespace fake

using fake::log;

extern "C" {

HRESULT STDAPICALLTYPE CreateCoreWebView2EnvironmentWithOptions(
    PCWSTR browser_folder, PCWSTR user_data_folder, ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  (void)browser_folder;
  (void)options;
  return fake::create_environment("CreateCoreWebView2EnvironmentWithOptions", user_data_folder, handler);
}

HRESULT STDAPICALLTYPE GetAvailableCoreWebView2BrowserVersionString(PCWSTR browser_folder, LPWSTR* version) {
  (void)browser_folder;
  log({{"call", "GetAvailableCoreWebView2BrowserVersionString"}});
  if (!version) return E_POINTER;
  *version = fake::co_string(fake::narrow(fake::kVersion));
  return S_OK;
}

// What the SDK's WebView2Loader.dll calls in the runtime it found, with its
// own completion handler; it unloads the DLL after the call, so the fake
// pins itself first.
HRESULT STDAPICALLTYPE CreateWebViewEnvironmentWithOptionsInternal(
    int first, int second, PCWSTR user_data_folder, ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  (void)options;
  HMODULE self = nullptr;
  // The pin keeps the DLL loaded after the loader frees it, so the posted tasks and the objects
  // already handed out still have code to run.
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                     reinterpret_cast<LPCWSTR>(&CreateWebViewEnvironmentWithOptionsInternal), &self);
  log({{"call", "CreateWebViewEnvironmentWithOptionsInternal"}, {"arguments", {first, second}}});
  // The log gets a second entry under the public export's name, and scenario items named after
  // that export apply to both ways in.
  return fake::create_environment("CreateCoreWebView2EnvironmentWithOptions", user_data_folder, handler);
}

}  // extern "C"

HRESULT fake_not_implemented(const char* name) {
  // Logged as answered with E_NOTIMPL, so a call the fake does not model still shows in the log.
  log({{"call", name}, {"answer", "E_NOTIMPL"}});
  return E_NOTIMPL;
}

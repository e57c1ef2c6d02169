// A fake WebView2 runtime for the desk's tests: one DLL that stands in for
// WebView2Loader.dll (beside the program) or for the runtime that the SDK's
// real loader finds (EBWebView\x64\EmbeddedBrowserWebView.dll). It follows
// the SDK's documentation for what the host calls: completion handlers run
// later, from the host's own message loop; event tokens; reference counts.
//
// Chosen by the test through the environment:
//   TARNIX_FAKE_WEBVIEW2_LOG       a file that gets one JSON object per line
//                                  for every call the host makes and every
//                                  event the fake raises
//   TARNIX_FAKE_WEBVIEW2_SCENARIO  comma-separated items: "fail:METHOD" (the
//                                  call returns an error at once), "late:METHOD"
//                                  (its completion handler gets an error; for
//                                  Navigate: the document cannot be had),
//                                  "inside:METHOD" (its completion handler is
//                                  called before the call returns)
// The page side is driven by the test: WM_COPYDATA to the window that the
// log names ({"event":"runtime","window":N}) carries one JSON command (see
// View::command in view.cpp).
#pragma once

#include <windows.h>
#include <wrl/client.h>

#include <atomic>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "fake_webview2_stubs.h"

namespace fake {

using Microsoft::WRL::ComPtr;
// Keeps members in their order, as a page's JSON does.
using json = nlohmann::ordered_json;

// One line of the log.
void log(json entry);
// The folder of the log file (body files go there).
std::wstring log_folder();
// The scenario holds `item`.
bool scenario(const std::string& item);
// The error of a call that fails at once, and the one its handler gets when
// it fails late.
inline HRESULT failure_at_once() { return E_ACCESSDENIED; }
inline HRESULT failure_late() { return HRESULT_FROM_WIN32(ERROR_INVALID_STATE); }

// Runs `task` later on the UI thread: a message posted to the fake's own
// window there, which the host's loop dispatches. After `turns` more turns
// when given.
void post(std::function<void()> task, int turns = 0);
// The fake's window on the UI thread (made at the first call).
HWND task_window();
// The SDK: the web view's objects are called on the UI thread only, else
// RPC_E_WRONG_THREAD. S_OK on it; logged when not.
HRESULT check_thread(const char* call);

// Calls into the host's handlers go through here: a Close from inside one is
// logged as such.
void call_host(const std::function<void()>& call);
bool in_host_callback();

std::string narrow(const wchar_t* text);
std::wstring wide(const std::string& text);
// A copy the caller frees with CoTaskMemFree.
LPWSTR co_string(const std::string& text);
std::string hresult_text(HRESULT hr);

// A COM object of one interface chain: `Stub` derives from the last
// interface of the chain, `Interfaces` lists every interface of it.
template <typename Stub, typename... Interfaces>
class Com : public Stub {
 public:
  virtual ~Com() = default;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || (IsEqualIID(iid, __uuidof(Interfaces)) || ...)) {
      *out = static_cast<Stub*>(this);
      this->AddRef();
      return S_OK;
    }
    *out = nullptr;
    wchar_t text[64] = {};
    StringFromGUID2(iid, text, 64);
    log({{"call", "QueryInterface"}, {"of", name()}, {"iid", narrow(text)}, {"answer", "E_NOINTERFACE"}});
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  virtual const char* name() const = 0;

 private:
  std::atomic<ULONG> references_{1};
};

template <typename T, typename... Args>
ComPtr<T> make(Args&&... args) {
  ComPtr<T> made;
  made.Attach(new T(std::forward<Args>(args)...));
  return made;
}

// The handlers of one event, in the order added; tokens are unique in the
// process.
std::int64_t next_token();

template <typename Handler>
class Event {
 public:
  explicit Event(std::string name) : name_(std::move(name)) {}

  HRESULT add(Handler* handler, EventRegistrationToken* token) {
    log({{"call", "add_" + name_}});
    if (scenario("fail:add_" + name_)) return failure_at_once();
    if (!handler || !token) return E_POINTER;
    token->value = next_token();
    handlers_.emplace_back(token->value, handler);
    return S_OK;
  }
  HRESULT remove(EventRegistrationToken token) {
    log({{"call", "remove_" + name_}, {"known", erase(token.value)}});
    return S_OK;
  }
  template <typename Sender, typename Args>
  void raise(Sender* sender, Args* args) {
    auto handlers = handlers_;
    for (auto& [token, handler] : handlers) call_host([&] { handler->Invoke(sender, args); });
  }
  void clear() { handlers_.clear(); }
  std::size_t size() const { return handlers_.size(); }

 private:
  bool erase(std::int64_t token) {
    for (auto it = handlers_.begin(); it != handlers_.end(); ++it) {
      if (it->first == token) {
        handlers_.erase(it);
        return true;
      }
    }
    return false;
  }
  std::string name_;
  std::vector<std::pair<std::int64_t, ComPtr<Handler>>> handlers_;
};

// Creates the environment for the export `call`, as the scenario
// says; returns what the export returns.
HRESULT create_environment(const char* call, PCWSTR user_data_folder,
                           ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

// The command that the test sent (WM_COPYDATA), run later on the UI thread.
void page_command(const json& command);

}  // namespace fake

// The fake's controller, web view, settings and event arguments, and the page
// side that the test drives.
#include "tests/desktop/win32/fake_webview2/view.h"

#include <map>

namespace fake {
namespace {

constexpr wchar_t kViewClass[] = L"TarnixFakeWebView2";

// As [left, top, right, bottom] for the log.
json rect_json(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// '*' matches any run of characters; everything else itself.
bool wildcard_match(const std::string& pattern, const std::string& text) {
  // Matching moves forward and, on a mismatch after a '*', retries with the star taking one more
  // character: "a*c" against "abcbc" first ends the star before the first 'c', fails on the 'b'
  // after it, and succeeds once the star takes "bcb".
  std::size_t p = 0, t = 0, star = std::string::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Stars left over at the end match nothing, so an empty pattern takes only empty text.
  return p == pattern.size();
}

// A CoTaskMem copy that the caller frees; E_POINTER for a null out.
HRESULT give(const std::string& text, LPWSTR* out) {
  if (!out) return E_POINTER;
  *out = co_string(text);
  return S_OK;
}

HRESULT give(BOOL value, BOOL* out) {
  if (!out) return E_POINTER;
  *out = value;
  return S_OK;
}

// ---- settings: the runtime's defaults, as the SDK documents them

#define FAKE_BOOL_SETTING(Name)                                                            \
  HRESULT STDMETHODCALLTYPE get_##Name(BOOL* value) override { return get(#Name, value); } \
  HRESULT STDMETHODCALLTYPE put_##Name(BOOL value) override { return put(#Name, value); }

// Each macro maps the pair of accessors of one setting onto get and put by name; every name the
// macros use has an entry in values_, so at() always finds it.
class Settings final
    : public Com<StubICoreWebView2Settings9, ICoreWebView2Settings, ICoreWebView2Settings2, ICoreWebView2Settings3,
                 ICoreWebView2Settings4, ICoreWebView2Settings5, ICoreWebView2Settings6, ICoreWebView2Settings7,
                 ICoreWebView2Settings8, ICoreWebView2Settings9> {
 public:
  FAKE_BOOL_SETTING(IsScriptEnabled)
  FAKE_BOOL_SETTING(IsWebMessageEnabled)
  FAKE_BOOL_SETTING(AreDefaultScriptDialogsEnabled)
  FAKE_BOOL_SETTING(IsStatusBarEnabled)
  FAKE_BOOL_SETTING(AreDevToolsEnabled)
  FAKE_BOOL_SETTING(AreDefaultContextMenusEnabled)
  FAKE_BOOL_SETTING(AreHostObjectsAllowed)
  FAKE_BOOL_SETTING(IsZoomControlEnabled)
  FAKE_BOOL_SETTING(IsBuiltInErrorPageEnabled)
  FAKE_BOOL_SETTING(AreBrowserAcceleratorKeysEnabled)
  FAKE_BOOL_SETTING(IsPasswordAutosaveEnabled)
  FAKE_BOOL_SETTING(IsGeneralAutofillEnabled)
  FAKE_BOOL_SETTING(IsPinchZoomEnabled)
  FAKE_BOOL_SETTING(IsSwipeNavigationEnabled)
  FAKE_BOOL_SETTING(IsReputationCheckingRequired)
  FAKE_BOOL_SETTING(IsNonClientRegionSupportEnabled)

  bool value(const std::string& name) const { return values_.at(name); }
  // A copy of every value, logged with each document so a test sees what a page was loaded with.
  json snapshot() const { return json(values_); }

 protected:
  const char* name() const override { return "ICoreWebView2Settings"; }

 private:
  // Setting accessors skip the view's thread and closed checks.
  HRESULT get(const char* setting, BOOL* out) {
    log({{"call", std::string("Settings.get_") + setting}});
    return give(values_.at(setting) ? TRUE : FALSE, out);
  }
  HRESULT put(const char* setting, BOOL value) {
    log({{"call", std::string("Settings.put_") + setting}, {"value", value != FALSE}});
    // Read again by each new document's log and by each page message, so a change shows from then
    // on.
    values_[setting] = value != FALSE;
    return S_OK;
  }

  std::map<std::string, bool> values_{
      {"IsScriptEnabled", true},
      {"IsWebMessageEnabled", true},
      {"AreDefaultScriptDialogsEnabled", true},
      {"IsStatusBarEnabled", true},
      {"AreDevToolsEnabled", true},
      {"AreDefaultContextMenusEnabled", true},
      {"AreHostObjectsAllowed", true},
      {"IsZoomControlEnabled", true},
      {"IsBuiltInErrorPageEnabled", true},
      {"AreBrowserAcceleratorKeysEnabled", true},
      {"IsPasswordAutosaveEnabled", false},
      {"IsGeneralAutofillEnabled", true},
      {"IsPinchZoomEnabled", true},
      {"IsSwipeNavigationEnabled", true},
      {"IsReputationCheckingRequired", true},
      {"IsNonClientRegionSupportEnabled", false},
  };
};

// ---- event arguments

class NavigationStartingArgs final
    : public Com<StubICoreWebView2NavigationStartingEventArgs, ICoreWebView2NavigationStartingEventArgs> {
 public:
  // Handed to NavigationStarting handlers; navigate reads cancelled() after all of them have run.
  NavigationStartingArgs(std::string uri, bool user, UINT64 id) : uri_(std::move(uri)), user_(user), id_(id) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return give(uri_, uri); }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* user) override { return give(user_ ? TRUE : FALSE, user); }
  // No navigation of the fake is ever redirected.
  HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* redirected) override { return give(FALSE, redirected); }
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) override { return give(cancel_ ? TRUE : FALSE, cancel); }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override {
    cancel_ = cancel != FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override {
    if (!id) return E_POINTER;
    *id = id_;
    return S_OK;
  }
  bool cancelled() const { return cancel_; }

 protected:
  const char* name() const override { return "ICoreWebView2NavigationStartingEventArgs"; }

 private:
  std::string uri_;
  bool user_;
  UINT64 id_;
  bool cancel_ = false;
};

class NavigationCompletedArgs final
    : public Com<StubICoreWebView2NavigationCompletedEventArgs, ICoreWebView2NavigationCompletedEventArgs> {
 public:
  // Success with the status UNKNOWN for a loaded page; failure with OPERATION_CANCELED or
  // CONNECTION_ABORTED otherwise.
  NavigationCompletedArgs(bool success, COREWEBVIEW2_WEB_ERROR_STATUS status, UINT64 id)
      : success_(success), status_(status), id_(id) {}
  HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* success) override { return give(success_ ? TRUE : FALSE, success); }
  HRESULT STDMETHODCALLTYPE get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* status) override {
    if (!status) return E_POINTER;
    *status = status_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override {
    if (!id) return E_POINTER;
    *id = id_;
    return S_OK;
  }

 protected:
  const char* name() const override { return "ICoreWebView2NavigationCompletedEventArgs"; }

 private:
  bool success_;
  COREWEBVIEW2_WEB_ERROR_STATUS status_;
  UINT64 id_;
};

class ContentLoadingArgs final
    : public Com<StubICoreWebView2ContentLoadingEventArgs, ICoreWebView2ContentLoadingEventArgs> {
 public:
  // The error page is the one that replaces a failed renderer.
  ContentLoadingArgs(bool error_page, UINT64 id) : error_page_(error_page), id_(id) {}
  HRESULT STDMETHODCALLTYPE get_IsErrorPage(BOOL* error_page) override {
    return give(error_page_ ? TRUE : FALSE, error_page);
  }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override {
    if (!id) return E_POINTER;
    *id = id_;
    return S_OK;
  }

 protected:
  const char* name() const override { return "ICoreWebView2ContentLoadingEventArgs"; }

 private:
  bool error_page_;
  UINT64 id_;
};

class NewWindowArgs final
    : public Com<StubICoreWebView2NewWindowRequestedEventArgs, ICoreWebView2NewWindowRequestedEventArgs> {
 public:
  explicit NewWindowArgs(std::string uri) : uri_(std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return give(uri_, uri); }
  HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* window) override {
    // The host's web view for the new window is held for as long as these arguments live.
    new_window_ = window;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2** window) override {
    if (!window) return E_POINTER;
    *window = new_window_.Get();
    if (*window) (*window)->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override {
    handled_ = handled != FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) override { return give(handled_ ? TRUE : FALSE, handled); }
  // Every new-window request counts as coming from the user.
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* user) override { return give(TRUE, user); }
  bool handled() const { return handled_; }
  bool has_window() const { return new_window_ != nullptr; }

 protected:
  const char* name() const override { return "ICoreWebView2NewWindowRequestedEventArgs"; }

 private:
  std::string uri_;
  bool handled_ = false;
  ComPtr<ICoreWebView2> new_window_;
};

class MessageArgs final
    : public Com<StubICoreWebView2WebMessageReceivedEventArgs, ICoreWebView2WebMessageReceivedEventArgs> {
 public:
  // The message is the JSON value from the test's command and may be of any type.
  MessageArgs(std::string source, json message) : source_(std::move(source)), message_(std::move(message)) {}
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) override { return give(source_, source); }
  HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* text) override {
    log({{"call", "WebMessageReceivedEventArgs.get_WebMessageAsJson"}});
    // The JSON text of the message; a string comes out with its quotes.
    return give(message_.dump(), text);
  }
  // The SDK: E_INVALIDARG when the message is not a string.
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* text) override {
    log({{"call", "WebMessageReceivedEventArgs.TryGetWebMessageAsString"}});
    if (!text) return E_POINTER;
    if (!message_.is_string()) {
      *text = nullptr;
      return E_INVALIDARG;
    }
    return give(message_.get<std::string>(), text);
  }

 protected:
  const char* name() const override { return "ICoreWebView2WebMessageReceivedEventArgs"; }

 private:
  std::string source_;
  json message_;
};

class ProcessFailedArgs final
    : public Com<StubICoreWebView2ProcessFailedEventArgs, ICoreWebView2ProcessFailedEventArgs> {
 public:
  explicit ProcessFailedArgs(COREWEBVIEW2_PROCESS_FAILED_KIND kind) : kind_(kind) {}
  HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* kind) override {
    if (!kind) return E_POINTER;
    *kind = kind_;
    return S_OK;
  }

 protected:
  const char* name() const override { return "ICoreWebView2ProcessFailedEventArgs"; }

 private:
  COREWEBVIEW2_PROCESS_FAILED_KIND kind_;
};

class Request final : public Com<StubICoreWebView2WebResourceRequest, ICoreWebView2WebResourceRequest> {
 public:
  explicit Request(std::string uri) : uri_(std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return give(uri_, uri); }
  // Every request the page makes is a GET without a body.
  HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) override { return give("GET", method); }
  HRESULT STDMETHODCALLTYPE get_Content(IStream** content) override {
    if (!content) return E_POINTER;
    *content = nullptr;
    return S_OK;
  }

 protected:
  const char* name() const override { return "ICoreWebView2WebResourceRequest"; }

 private:
  std::string uri_;
};

class Response final : public Com<StubICoreWebView2WebResourceResponse, ICoreWebView2WebResourceResponse> {
 public:
  Response(IStream* content, int status, std::string reason, std::string headers)
      : content_(content), status_(status), reason_(std::move(reason)), headers_(std::move(headers)) {}
  HRESULT STDMETHODCALLTYPE get_Content(IStream** content) override {
    if (!content) return E_POINTER;
    *content = content_.Get();
    if (*content) (*content)->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Content(IStream* content) override {
    content_ = content;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_StatusCode(int* status) override {
    if (!status) return E_POINTER;
    *status = status_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_StatusCode(int status) override {
    status_ = status;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ReasonPhrase(LPWSTR* reason) override { return give(reason_, reason); }
  HRESULT STDMETHODCALLTYPE put_ReasonPhrase(LPCWSTR reason) override {
    reason_ = narrow(reason);
    return S_OK;
  }

  // What the runtime takes from the response: the stream read to its end.
  json describe(const std::wstring& body_path) const {
    // The body is gathered in 64 KiB chunks until Read fails or gives no bytes.
    std::string body;
    if (content_) {
      char chunk[65536];
      ULONG got = 0;
      while (SUCCEEDED(content_->Read(chunk, sizeof(chunk), &got)) && got > 0) body.append(chunk, got);
    }
    // The file is written even for an empty body, so a "size" of 0 still names a file.
    HANDLE file = CreateFileW(body_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    if (file != INVALID_HANDLE_VALUE) {
      WriteFile(file, body.data(), static_cast<DWORD>(body.size()), &written, nullptr);
      CloseHandle(file);
    }
    // The log names the body file instead of holding the bytes.
    return {{"status", status_},
            {"reason", reason_},
            {"headers", headers_},
            {"body", narrow(body_path.c_str())},
            {"size", body.size()}};
  }

 protected:
  const char* name() const override { return "ICoreWebView2WebResourceResponse"; }

 private:
  ComPtr<IStream> content_;
  int status_;
  std::string reason_;
  std::string headers_;
};

class ResourceArgs final
    : public Com<StubICoreWebView2WebResourceRequestedEventArgs, ICoreWebView2WebResourceRequestedEventArgs> {
 public:
  ResourceArgs(ComPtr<Request> request, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context)
      : request_(std::move(request)), context_(context) {}
  HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) override {
    if (!request) return E_POINTER;
    *request = request_.Get();
    (*request)->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse** response) override {
    if (!response) return E_POINTER;
    *response = response_.Get();
    if (*response) (*response)->AddRef();
    return S_OK;
  }
  // Set by the host's WebResourceRequested handler; fetch reads it back after raising the event.
  HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) override {
    response_ = response;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* context) override {
    if (!context) return E_POINTER;
    *context = context_;
    return S_OK;
  }
  ICoreWebView2WebResourceResponse* response() const { return response_.Get(); }

 protected:
  const char* name() const override { return "ICoreWebView2WebResourceRequestedEventArgs"; }

 private:
  ComPtr<Request> request_;
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT context_;
  ComPtr<ICoreWebView2WebResourceResponse> response_;
};

// ---- the web view

class View;
// The last View made; page_command sends the test's commands to it.
View* the_view = nullptr;  // the page side's commands go here

class View final : public Com<StubICoreWebView2, ICoreWebView2> {
 public:
  // Settings start at the defaults held in values_.
  View() {
    settings_ = make<Settings>();
    the_view = this;
  }
  ~View() override {
    // Cleared only when no later View has taken its place.
    if (the_view == this) the_view = nullptr;
  }

  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) override {
    log({{"call", "get_Settings"}});
    // Logged before the check, so calls that fail still appear in the log.
    if (HRESULT gone = check("get_Settings"); FAILED(gone)) return gone;
    if (!settings) return E_POINTER;
    *settings = settings_.Get();
    (*settings)->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) override { return give(source_, uri); }

  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
    log({{"call", "Navigate"}, {"uri", narrow(uri)}});
    if (HRESULT gone = check("Navigate"); FAILED(gone)) return gone;
    if (!uri) return E_INVALIDARG;
    // Host navigations are not user-initiated, which lets "late:Navigate" act on them.
    navigate(narrow(uri), false, false);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Reload() override {
    log({{"call", "Reload"}});
    if (HRESULT gone = check("Reload"); FAILED(gone)) return gone;
    // page_ is the last top-frame address that loaded; before any load it is empty.
    navigate(page_, false, false);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) override {
    // Numbered from 1 by position; a call rejected below adds nothing, so the next call gets the
    // same number again.
    const std::size_t number = scripts_.size() + 1;
    const std::string text = narrow(script);
    log({{"call", "AddScriptToExecuteOnDocumentCreated"},
         {"script", number},
         {"length", text.size()},
         {"top_frame_only", text.rfind("if (window === window.top)", 0) == 0}});
    if (HRESULT gone = check("AddScriptToExecuteOnDocumentCreated"); FAILED(gone)) return gone;
    if (!script) return E_INVALIDARG;
    // Stored as not ready: a document made before the handler runs leaves the script out and
    // counts it in scripts_not_ready.
    scripts_.push_back({text, false});
    ComPtr<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler> held(handler);
    // Six extra turns make the task run at the seventh dispatch, while a navigation started in the
    // same turn makes its document at the third, so that document runs without the script unless
    // the host waited for the handler.
    ComPtr<View> self(this);
    // The SDK: the script runs in documents created after its handler has
    // run; the fake takes a few turns, more than a navigation to the page.
    post(
        [self, held, number] {
          if (scenario("late:AddScriptToExecuteOnDocumentCreated")) {
            log({{"event", "script failed"}, {"script", number}});
            // A null handler is allowed; then only the log tells of the failure.
            if (held) call_host([&] { held->Invoke(failure_late(), nullptr); });
            return;
          }
          // self keeps the view, and with it scripts_, alive until this runs.
          self->scripts_[number - 1].ready = true;
          log({{"event", "script ready"}, {"script", number}});
          const std::wstring id = L"script-" + std::to_wstring(number);
          // The host gets an id such as "script-2".
          if (held) call_host([&] { held->Invoke(S_OK, id.c_str()); });
        },
        6);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR text) override {
    const std::string message = narrow(text);
    log({{"call", "PostWebMessageAsJson"}, {"json", message}, {"document", document_}});
    if (HRESULT gone = check("PostWebMessageAsJson"); FAILED(gone)) return gone;
    json data = json::parse(message, nullptr, false);
    // Text that is not JSON is refused after being logged.
    if (data.is_discarded()) return E_INVALIDARG;
    deliver(std::move(data));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR text) override {
    log({{"call", "PostWebMessageAsString"}, {"text", narrow(text)}, {"document", document_}});
    if (HRESULT gone = check("PostWebMessageAsString"); FAILED(gone)) return gone;
    // The text arrives as a JSON string, which is how a page would see it.
    deliver(json(narrow(text)));
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri,
                                                          COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) override {
    log({{"call", "AddWebResourceRequestedFilter"}, {"uri", narrow(uri)}, {"context", static_cast<int>(context)}});
    if (HRESULT gone = check("AddWebResourceRequestedFilter"); FAILED(gone)) return gone;
    if (!uri) return E_INVALIDARG;
    // Appended, duplicates included; intercepted tries them in order.
    filters_.emplace_back(narrow(uri), context);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE RemoveWebResourceRequestedFilter(LPCWSTR uri,
                                                             COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) override {
    log({{"call", "RemoveWebResourceRequestedFilter"}, {"uri", narrow(uri)}});
    // Removes only the first filter with the same address and context; none gives E_INVALIDARG.
    // Removal has no thread or closed check.
    for (auto it = filters_.begin(); it != filters_.end(); ++it) {
      if (it->first == narrow(uri) && it->second == context) {
        filters_.erase(it);
        return S_OK;
      }
    }
    return E_INVALIDARG;
  }

// Adding goes through check first: a wrong thread, a closed view or "fail:add_Name" refuses the
// call before Event::add logs it. Removing is neither checked nor refused.
#define FAKE_EVENT(Name, Handler)                                                                  \
  HRESULT STDMETHODCALLTYPE add_##Name(Handler* handler, EventRegistrationToken* token) override { \
    if (HRESULT gone = check("add_" #Name); FAILED(gone)) return gone;                             \
    return Name##_.add(handler, token);                                                            \
  }                                                                                                \
  HRESULT STDMETHODCALLTYPE remove_##Name(EventRegistrationToken token) override { return Name##_.remove(token); }

  FAKE_EVENT(NavigationStarting, ICoreWebView2NavigationStartingEventHandler)
  FAKE_EVENT(FrameNavigationStarting, ICoreWebView2NavigationStartingEventHandler)
  FAKE_EVENT(ContentLoading, ICoreWebView2ContentLoadingEventHandler)
  FAKE_EVENT(NavigationCompleted, ICoreWebView2NavigationCompletedEventHandler)
  FAKE_EVENT(FrameNavigationCompleted, ICoreWebView2NavigationCompletedEventHandler)
  FAKE_EVENT(ProcessFailed, ICoreWebView2ProcessFailedEventHandler)
  FAKE_EVENT(WebMessageReceived, ICoreWebView2WebMessageReceivedEventHandler)
  FAKE_EVENT(NewWindowRequested, ICoreWebView2NewWindowRequestedEventHandler)
  FAKE_EVENT(WebResourceRequested, ICoreWebView2WebResourceRequestedEventHandler)
#undef FAKE_EVENT

  // The controller closed it, or its browser process is gone: later calls
  // fail, and it raises no more events (the SDK drops the handlers).
  void close() {
    // Dropping the handlers releases the host's handler objects; closed_ makes later checked calls
    // fail and stops later navigation steps.
    closed_ = true;
    NavigationStarting_.clear();
    FrameNavigationStarting_.clear();
    ContentLoading_.clear();
    NavigationCompleted_.clear();
    FrameNavigationCompleted_.clear();
    ProcessFailed_.clear();
    WebMessageReceived_.clear();
    NewWindowRequested_.clear();
    WebResourceRequested_.clear();
  }
  bool closed() const { return closed_; }

  // The page side, as the test drives it.
  void command(const json& c) {
    // Each command names its action in "do"; an unknown action is logged and ignored.
    const std::string what = c.value("do", "");
    log({{"event", "command"}, {"command", c}});
    if (closed_) {
      log({{"event", "command ignored"}, {"why", "the web view is closed"}});
    } else if (what == "request") {
      // A page request counts as a script fetch for filter matching.
      fetch(c.at("uri").get<std::string>(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_SCRIPT);
    } else if (what == "message") {
      message(c.at("source").get<std::string>(), c.at("message"));
    } else if (what == "navigate") {
      // From the page, so user-initiated, and "late:Navigate" does not apply.
      navigate(c.at("uri").get<std::string>(), true, false);
    } else if (what == "frame_navigate") {
      navigate(c.at("uri").get<std::string>(), true, true);
    } else if (what == "new_window") {
      new_window(c.at("uri").get<std::string>());
    } else if (what == "reload") {
      // "at_once" runs every step of the navigation inside this command's own turn.
      navigate(page_, true, false, c.value("at_once", false));
    } else if (what == "batch") {
      // The items run in order within this turn, and each is checked against closed_ on its own,
      // so items after a browser exit are ignored.
      for (const json& one : c.at("commands")) command(one);
    } else if (what == "process_failed") {
      process_failed(c.at("kind").get<std::string>());
    } else {
      log({{"event", "unknown command"}});
    }
  }

 protected:
  const char* name() const override { return "ICoreWebView2"; }

 private:
  struct Script {
    std::string text;
    bool ready;
  };

  // The order is thread first, then closed, then the "fail:" scenario.
  HRESULT check(const char* call) {
    if (HRESULT thread = check_thread(call); FAILED(thread)) return thread;
    if (closed_) {
      log({{"event", "call on a closed web view"}, {"call", call}});
      return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    }
    if (scenario(std::string("fail:") + call)) return failure_at_once();
    return S_OK;
  }

  bool intercepted(const std::string& uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) const {
    for (const auto& [pattern, filter_context] : filters_) {
      // A filter for the ALL context takes requests of every context.
      if ((filter_context == COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL || filter_context == context) &&
          wildcard_match(pattern, uri)) {
        return true;
      }
    }
    return false;
  }

  // A request of the page: the host's answer when a filter takes it, else
  // the network (which the fake does not have). True when answered.
  bool fetch(const std::string& uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
    // No filter takes the request, and the fake has no network, so it fails.
    if (!intercepted(uri, context)) {
      log({{"event", "network request"}, {"uri", uri}});
      return false;
    }
    auto request = make<Request>(uri);
    auto args = make<ResourceArgs>(request, context);
    // Handlers run during raise; whatever response they put is read afterwards.
    WebResourceRequested_.raise(this, args.Get());
    json entry = {{"event", "response"}, {"uri", uri}};
    ICoreWebView2WebResourceResponse* given = args->response();
    // Only responses made by CreateWebResourceResponse are Response objects; any other object is
    // logged and the request fails.
    auto* response = dynamic_cast<Response*>(given);
    // With no response put, the request goes to the network that the fake lacks.
    if (!given) {
      entry["response"] = nullptr;
      log(entry);
      log({{"event", "network request"}, {"uri", uri}});
      return false;
    }
    if (!response) {
      entry["response"] = "not made by the environment";
      log(entry);
      return false;
    }
    // Body files go beside the log as body-1, body-2 and so on, counted per view.
    entry["response"] = response->describe(log_folder() + L"\\body-" + std::to_wstring(++bodies_));
    log(entry);
    return true;
  }

  // A navigation of the top frame (or of a frame), each step a turn of its
  // own, or all in this turn (`at_once`: the worst case a runtime may give).
  void navigate(const std::string& uri, bool user, bool frame, bool at_once = false) {
    // Ids count up from 1 per view; all events of one navigation share its id.
    const UINT64 id = ++navigations_;
    ComPtr<View> self(this);
    // step either posts each stage as a new task or runs it at once; every stage captures a copy
    // of step to schedule the next one.
    auto step = [at_once](std::function<void()> task) {
      if (at_once) {
        task();
      } else {
        post(std::move(task));
      }
    };
    step([self, uri, user, frame, id, step] {
      // Every stage checks closed_ again, since the view may close between turns.
      if (self->closed_) return;
      auto args = make<NavigationStartingArgs>(uri, user, id);
      (frame ? self->FrameNavigationStarting_ : self->NavigationStarting_).raise(self.Get(), args.Get());
      log({{"event", frame ? "FrameNavigationStarting" : "NavigationStarting"},
           {"uri", uri},
           {"navigation", id},
           {"cancelled", args->cancelled()}});
      // A cancelled navigation completes with OPERATION_CANCELED and makes no document.
      if (args->cancelled()) {
        self->complete(id, frame, false, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED);
        return;
      }
      // A frame navigation makes no document and raises no ContentLoading; it succeeds when the
      // host answers its request.
      if (frame) {
        self->complete(id, frame, self->fetch(uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT),
                       COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_ABORTED);
        return;
      }
      step([self, uri, user, id, step] {
        if (self->closed_) return;
        // "late:Navigate": the document that Navigate asked for cannot be had.
        if ((!user && scenario("late:Navigate")) || !self->fetch(uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT)) {
          // Fails with CONNECTION_ABORTED and no document, so page_ keeps its old value.
          self->complete(id, false, false, COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_ABORTED);
          return;
        }
        step([self, uri, id, step] {
          if (self->closed_) return;
          // Set only when the document is made, so Reload goes back to the last page that loaded.
          self->page_ = uri;
          self->new_document(uri, id, false);
          // Success reports the status UNKNOWN.
          step([self, id] { self->complete(id, false, true, COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN); });
        });
      });
    });
  }

  void new_document(const std::string& uri, UINT64 id, bool error_page) {
    // A new number makes messages posted to earlier documents drop in deliver.
    ++document_;
    source_ = uri;
    json ran = json::array();
    int missing = 0;
    if (!error_page) {
      // Only ready scripts run: with script 1 ready and script 2 not, "scripts" is [1] and
      // "scripts_not_ready" is 1. An error page runs none and counts none as missing.
      for (std::size_t i = 0; i < scripts_.size(); ++i) {
        if (scripts_[i].ready) {
          ran.push_back(i + 1);
        } else {
          ++missing;
        }
      }
    }
    log({{"event", "document"},
         {"number", document_},
         {"uri", uri},
         {"error_page", error_page},
         {"scripts", ran},
         {"scripts_not_ready", missing},
         {"settings", settings_->snapshot()}});
    auto args = make<ContentLoadingArgs>(error_page, id);
    // ContentLoading comes after the document is logged.
    ContentLoading_.raise(this, args.Get());
  }

  void complete(UINT64 id, bool frame, bool success, COREWEBVIEW2_WEB_ERROR_STATUS status) {
    log({{"event", frame ? "FrameNavigationCompleted" : "NavigationCompleted"},
         {"navigation", id},
         {"success", success},
         {"status", static_cast<int>(status)}});
    auto args = make<NavigationCompletedArgs>(success, status, id);
    (frame ? FrameNavigationCompleted_ : NavigationCompleted_).raise(this, args.Get());
  }

  void message(const std::string& source, const json& body) {
    // Read at the time of the command, so a change by the host takes effect at once.
    if (!settings_->value("IsWebMessageEnabled")) {
      log({{"event", "message not sent"}, {"why", "web messages are disabled"}});
      return;
    }
    auto args = make<MessageArgs>(source, body);
    log({{"event", "WebMessageReceived"}, {"source", source}, {"document", document_}});
    WebMessageReceived_.raise(this, args.Get());
  }

  // The SDK: a message posted to the page is dropped when the top document
  // changes before it arrives.
  void deliver(json data) {
    ComPtr<View> self(this);
    // The document that was current when the host posted; a turn later the message is delivered
    // only if it is still current.
    const int document = document_;
    post([self, document, data] {
      if (self->closed_ || self->document_ != document) {
        log({{"event", "page message dropped"}, {"posted_to", document}, {"document", self->document_}});
        return;
      }
      log({{"event", "page message"}, {"document", document}, {"data", data}});
    });
  }

  void new_window(const std::string& uri) {
    auto args = make<NewWindowArgs>(uri);
    NewWindowRequested_.raise(this, args.Get());
    // Not handled: the runtime opens a window of its own.
    const char* outcome = !args->handled() ? "opened a window" : args->has_window() ? "given to a window" : "refused";
    // Not handled gives "opened a window", handled with a window gives "given to a window", and
    // handled without one gives "refused".
    log({{"event", "new window"}, {"uri", uri}, {"outcome", outcome}});
  }

  void process_failed(const std::string& kind) {
    // Kinds other than the three named keep this code, and only "render_exited" also replaces the
    // page.
    COREWEBVIEW2_PROCESS_FAILED_KIND code = COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED;
    if (kind == "browser_exited") {
      code = COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED;
    } else if (kind == "render_unresponsive") {
      code = COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE;
    } else if (kind == "render_exited") {
      // The SDK: the page is replaced by an error page in a new renderer.
      new_document(page_, ++navigations_, true);
    }
    log({{"event", "ProcessFailed"}, {"kind", kind}});
    auto args = make<ProcessFailedArgs>(code);
    // The event first; a browser that has gone then takes the web view with it.
    ProcessFailed_.raise(this, args.Get());
    if (code == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED) {
      // The controller marks itself gone before the view closes, so both refuse calls made
      // afterwards.
      if (on_browser_exit) on_browser_exit();
      close();
    }
  }

 public:
  // Set by the controller to its own gone and cleared by its destructor, so a view that outlives
  // the controller does not call it.
  std::function<void()> on_browser_exit;

 private:
  ComPtr<Settings> settings_;
  std::vector<Script> scripts_;
  std::vector<std::pair<std::string, COREWEBVIEW2_WEB_RESOURCE_CONTEXT>> filters_;
  // What get_Source gives until the first document is made.
  std::string source_ = "about:blank";
  std::string page_;  // the last top-frame address that loaded
  // Counts the top documents made, error pages included.
  int document_ = 0;
  UINT64 navigations_ = 0;
  int bodies_ = 0;
  bool closed_ = false;

  Event<ICoreWebView2NavigationStartingEventHandler> NavigationStarting_{"NavigationStarting"};
  Event<ICoreWebView2NavigationStartingEventHandler> FrameNavigationStarting_{"FrameNavigationStarting"};
  Event<ICoreWebView2ContentLoadingEventHandler> ContentLoading_{"ContentLoading"};
  Event<ICoreWebView2NavigationCompletedEventHandler> NavigationCompleted_{"NavigationCompleted"};
  Event<ICoreWebView2NavigationCompletedEventHandler> FrameNavigationCompleted_{"FrameNavigationCompleted"};
  Event<ICoreWebView2ProcessFailedEventHandler> ProcessFailed_{"ProcessFailed"};
  Event<ICoreWebView2WebMessageReceivedEventHandler> WebMessageReceived_{"WebMessageReceived"};
  Event<ICoreWebView2NewWindowRequestedEventHandler> NewWindowRequested_{"NewWindowRequested"};
  Event<ICoreWebView2WebResourceRequestedEventHandler> WebResourceRequested_{"WebResourceRequested"};
};

// ---- the controller: the view's child window in the host's window

LRESULT CALLBACK view_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Logged so a test can see focus reach the view's window.
  if (message == WM_SETFOCUS) log({{"event", "view window focused"}});
  return DefWindowProcW(window, message, wparam, lparam);
}

class Controller final : public Com<StubICoreWebView2Controller4, ICoreWebView2Controller, ICoreWebView2Controller2,
                                    ICoreWebView2Controller3, ICoreWebView2Controller4> {
 public:
  Controller(ICoreWebView2Environment* environment, HWND parent) : environment_(environment), parent_(parent) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = view_procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kViewClass;
    // Registering again for a later controller fails and is ignored; the class made the first time
    // serves.
    RegisterClassExW(&wc);
    // A visible child of the host's window, with size zero until put_Bounds.
    window_ = CreateWindowExW(0, kViewClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    view_ = make<View>();
    // Captures the raw this; the destructor clears the callback.
    view_->on_browser_exit = [this] { gone(); };
  }
  ~Controller() override { view_->on_browser_exit = nullptr; }

  HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* visible) override { return give(visible_ ? TRUE : FALSE, visible); }
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) override {
    log({{"call", "put_IsVisible"}, {"value", visible != FALSE}});
    if (HRESULT gone = check(); FAILED(gone)) return gone;
    visible_ = visible != FALSE;
    // SW_SHOWNA shows the window without activating it.
    ShowWindow(window_, visible_ ? SW_SHOWNA : SW_HIDE);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) override {
    if (!bounds) return E_POINTER;
    *bounds = bounds_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override {
    log({{"call", "put_Bounds"}, {"bounds", rect_json(bounds)}});
    if (HRESULT gone = check(); FAILED(gone)) return gone;
    bounds_ = bounds;
    // Width and height come from the corners: left 10 and right 110 give a width of 100.
    MoveWindow(window_, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, TRUE);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) override {
    log({{"call", "MoveFocus"}, {"reason", static_cast<int>(reason)}});
    if (HRESULT gone = check(); FAILED(gone)) return gone;
    SetFocus(window_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* parent) override {
    if (!parent) return E_POINTER;
    *parent = parent_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override {
    log({{"call", "NotifyParentWindowPositionChanged"}});
    // Only the thread and closed checks; nothing moves.
    return check();
  }
  HRESULT STDMETHODCALLTYPE Close() override {
    // The log tells whether the call came from inside a host handler and whether it is a repeat; a
    // repeat is S_OK with no effect.
    log({{"call", "Close"}, {"inside_host_callback", in_host_callback()}, {"again", closed_}});
    if (closed_) return S_OK;
    closed_ = true;
    // The view stays alive for whoever holds it, but its handlers are gone and its checked calls
    // fail.
    view_->close();
    if (window_) DestroyWindow(window_);
    window_ = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** view) override {
    log({{"call", "get_CoreWebView2"}});
    if (!view) return E_POINTER;
    *view = nullptr;
    // The scenario is tested before the thread and closed checks.
    if (scenario("fail:get_CoreWebView2")) return failure_at_once();
    if (HRESULT gone = check(); FAILED(gone)) return gone;
    *view = view_.Get();
    (*view)->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_AllowExternalDrop(BOOL* allow) override { return give(drop_ ? TRUE : FALSE, allow); }
  HRESULT STDMETHODCALLTYPE put_AllowExternalDrop(BOOL allow) override {
    log({{"call", "put_AllowExternalDrop"}, {"value", allow != FALSE}});
    drop_ = allow != FALSE;
    // The value is stored before the check, so it changes even when the call reports failure.
    return check();
  }

 protected:
  const char* name() const override { return "ICoreWebView2Controller"; }

 private:
  HRESULT check() {
    if (HRESULT thread = check_thread("ICoreWebView2Controller"); FAILED(thread)) return thread;
    if (!closed_) return S_OK;
    log({{"event", "call on a closed controller"}});
    return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
  }
  // The browser process has gone: the controller is closed with it.
  void gone() {
    // The view is not closed here; its own process_failed closes it after this runs.
    closed_ = true;
    if (window_) DestroyWindow(window_);
    window_ = nullptr;
  }

  ComPtr<ICoreWebView2Environment> environment_;
  // Not owned; only reported back by get_ParentWindow.
  HWND parent_;
  HWND window_ = nullptr;
  ComPtr<View> view_;
  RECT bounds_{};
  bool visible_ = true;
  bool drop_ = true;
  bool closed_ = false;
};

}  // namespace

ComPtr<ICoreWebView2Controller> make_controller(ICoreWebView2Environment* environment, HWND parent) {
  // Called by the environment when a controller creation completes on the UI thread.
  return make<Controller>(environment, parent);
}

ComPtr<ICoreWebView2WebResourceResponse> make_response(IStream* content, int status, std::string reason,
                                                       std::string headers) {
  // Used by the environment's CreateWebResourceResponse; fetch accepts only responses made here.
  return make<Response>(content, status, std::move(reason), std::move(headers));
}

void page_command(const json& command) {
  // A command that arrives before any controller has made a view is logged and dropped.
  if (!the_view) {
    log({{"event", "command ignored"}, {"why", "no web view yet"}, {"command", command}});
    return;
  }
  // The reference keeps the view alive through the command, even if the host releases it inside a
  // handler.
  ComPtr<View> view(the_view);
  view->command(command);
}

}  // namespace fake

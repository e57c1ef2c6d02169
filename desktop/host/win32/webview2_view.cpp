/*
 * Hosts a WebView2 browser inside a parent window and ties it to the host's WebViewEvents.
 * Creation is asynchronous: start asks the loader for an environment, its completion asks for a
 * controller, and ready then applies settings, routes the page origin's requests to
 * page_file_requested, registers every event handler and adds the scripts queued before then.
 * Navigation waits until a URL is known and every script's completion has run. A shared alive flag
 * lets late callbacks and posted tasks notice the view is gone, failures are reported once through
 * a posted task, and the parent window is subclassed so moves, focus and minimising reach the
 * controller.
 */
#include "desktop/host/win32/webview2_view.h"

#include <commctrl.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <wrl/client.h>

#include <atomic>
#include <vector>

#include "desktop/host/host.h"
#include "desktop/host/origin.h"
#include "desktop/host/win32/text.h"
#include "desktop/host/win32/web_resource.h"

namespace tarnix::host::win32 {
namespace {

using Microsoft::WRL::ComPtr;

// A completion or event handler of WebView2: one COM object around a function.
template <typename Interface, typename First, typename Second>
class Handler final : public Interface {
 public:
  using Function = std::function<HRESULT(First, Second)>;
  // The reference count starts at one, owned by whoever creates the object; handler takes that
  // reference over.
  explicit Handler(Function function) : function_(std::move(function)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    // Only IUnknown and the one handler interface are answered; any other id gets E_NOINTERFACE
    // and a null pointer.
    if (iid == __uuidof(IUnknown) || iid == __uuidof(Interface)) {
      *out = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The count is atomic so AddRef and Release from different threads keep it consistent.
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --references_;
    // The last Release deletes the object, and with it the wrapped function and whatever it
    // captured.
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE Invoke(First first, Second second) override { return function_(first, second); }

 private:
  Function function_;
  std::atomic<ULONG> references_{1};
};

template <typename Interface, typename First, typename Second>
ComPtr<Interface> handler(typename Handler<Interface, First, Second>::Function function) {
  ComPtr<Interface> made;
  // Attach adopts the initial reference without another AddRef, so the ComPtr holds the only one.
  made.Attach(new Handler<Interface, First, Second>(std::move(function)));
  return made;
}

// Takes ownership of a COM-allocated string: it is converted to UTF-8 and freed; null becomes an
// empty string.
std::string take_string(LPWSTR text) {
  std::string out = text ? narrow(text) : std::string();
  if (text) CoTaskMemFree(text);
  return out;
}

// The id of the view's subclass of its parent window.
constexpr UINT_PTR kParentSubclass = 1;

// The WebView2 implementation of ChildWebView; all its members are used on the parent window's
// thread.
class WebView2View final : public ChildWebView {
 public:
  WebView2View(HWND parent, WebViewEvents& events, std::function<void()> loaded, WebView2Options options)
      : ChildWebView(parent), events_(events), loaded_(std::move(loaded)), options_(std::move(options)) {
    // Installed at once with this as the subclass data, so parent_procedure can run before the
    // controller exists and must check controller_.
    SetWindowSubclass(parent, &WebView2View::parent_procedure, kParentSubclass, reinterpret_cast<DWORD_PTR>(this));
  }

  ~WebView2View() override {
    // Cleared first so that completion handlers and posted tasks still pending see the view as
    // gone and touch nothing.
    alive_->store(false);
    // The subclass carries this as its data and must go before the object does.
    RemoveWindowSubclass(parent(), &WebView2View::parent_procedure, kParentSubclass);
    if (controller_) controller_->Close();
  }

  void start(const WebView2Loader& loader) {
    auto alive = alive_;
    // Both completions capture this raw, so each checks alive before using it, and failed_ so
    // nothing follows a reported failure.
    auto on_environment =
        handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT, ICoreWebView2Environment*>(
            [this, alive](HRESULT result, ICoreWebView2Environment* env) {
              if (!alive->load() || failed_) return S_OK;
              // A success without an environment counts as E_POINTER.
              if (FAILED(result) || !env) return fail(FAILED(result) ? result : E_POINTER);
              // Kept for serve, which needs the environment to build responses.
              environment_ = env;
              auto on_controller =
                  handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, HRESULT, ICoreWebView2Controller*>(
                      [this, alive](HRESULT made, ICoreWebView2Controller* controller) {
                        if (!alive->load() || failed_) return S_OK;
                        if (FAILED(made) || !controller) return fail(FAILED(made) ? made : E_POINTER);
                        ready(controller);
                        return S_OK;
                      });
              HRESULT started = environment_->CreateCoreWebView2Controller(parent(), on_controller.Get());
              if (FAILED(started)) return fail(started);
              return S_OK;
            });
    HRESULT started = loader.create_environment(options_.user_data_folder.c_str(), nullptr, on_environment.Get());
    // Only a synchronous refusal throws; the view is then destroyed by make_webview2_view's
    // unwinding, and later failures go through fail.
    if (FAILED(started)) throw HostError(describe_hresult(started));
  }

  // Only the top frame runs the host's scripts; WebView2 runs them in every frame.
  void add_document_script(const std::string& source) override {
    // The source "a()" becomes "if (window === window.top) {\na()\n}\n", so frames skip it.
    std::wstring script = L"if (window === window.top) {\n" + wide(source) + L"\n}\n";
    if (view_) {
      add_script(script);
    } else {
      // Queued until ready, which adds them in the order given.
      scripts_.push_back(std::move(script));
    }
  }

  void load_url(const std::string& url) override {
    // Navigation is deferred until the view is ready and its scripts are in; once the first
    // navigation has happened, a new URL is only stored.
    url_ = wide(url);
    navigate_when_ready();
  }

  void set_bounds(const RECT& client) override {
    // Kept so that ready can size a controller that does not exist yet.
    bounds_ = client;
    if (controller_) controller_->put_Bounds(client);
  }

 private:
  // Start-up failed after all: reported once, from a turn of the loop of its
  // own, so that the view is never destroyed inside a callback of its own
  // and the host has set on_failure by then.
  HRESULT fail(HRESULT result) { return fail_with(describe_hresult(result)); }
  HRESULT fail_with(std::string why) {
    // Only the first failure is reported; later ones return S_OK and are dropped.
    if (failed_) return S_OK;
    failed_ = true;
    auto alive = alive_;
    // The task runs on a later turn of the parent's message loop and checks alive, since the view
    // may be destroyed before then.
    post_to_window(parent(), [this, alive, why = std::move(why)] {
      if (alive->load() && on_failure) on_failure(why);
    });
    return S_OK;
  }
  // A step of the set-up that must succeed.
  bool check(HRESULT result) {
    // A failure is reported through fail, so callers just stop their set-up when this is false.
    if (SUCCEEDED(result)) return true;
    fail(result);
    return false;
  }

  // The window's messages that the web view must hear of, as the SDK asks:
  // its moves, its focus, and its being minimised or restored.
  static LRESULT CALLBACK parent_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                           DWORD_PTR data) {
    // Until ready sets controller_, every message passes straight on.
    auto* self = reinterpret_cast<WebView2View*>(data);
    if (self->controller_) {
      switch (message) {
        case WM_MOVE: self->controller_->NotifyParentWindowPositionChanged(); break;
        case WM_SETFOCUS: self->controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC); break;
        case WM_ACTIVATE:
          // The high word is non-zero when the window is minimised, so focus moves only on an
          // activation of a visible window.
          if (LOWORD(wparam) != WA_INACTIVE && !HIWORD(wparam)) {
            self->controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
          }
          break;
        case WM_SIZE:
          // SIZE_MAXSHOW and SIZE_MAXHIDE leave the visibility as it is.
          if (wparam == SIZE_MINIMIZED) {
            self->controller_->put_IsVisible(FALSE);
          } else if (wparam == SIZE_RESTORED || wparam == SIZE_MAXIMIZED) {
            self->controller_->put_IsVisible(TRUE);
          }
          break;
        default: break;
      }
    }
    // Every message still goes on to the window's own procedure, which sees moves and sizes as
    // before.
    return DefSubclassProc(window, message, wparam, lparam);
  }

  void ready(ICoreWebView2Controller* controller) {
    controller_ = controller;
    ICoreWebView2* view = nullptr;
    // get_CoreWebView2 hands back a pointer with a reference of its own, which view_ adopts by
    // Attach rather than adding another.
    HRESULT got = controller_->get_CoreWebView2(&view);
    if (FAILED(got) || !view) {
      if (view) view->Release();
      fail(FAILED(got) ? got : E_POINTER);
      return;
    }
    view_.Attach(view);
    if (!apply_settings()) return;
    ComPtr<ICoreWebView2Controller4> controller4;
    // Runtimes without ICoreWebView2Controller4 keep their default for dropped files.
    if (SUCCEEDED(controller_.As(&controller4))) controller4->put_AllowExternalDrop(FALSE);

    // Every request of the page's origin is answered here; without the
    // filter WebView2 would ask the network (a .localhost name is the
    // loopback, where any local server could answer).
    std::wstring filter = wide(std::string(kPageOrigin) + "/*");
    if (!check(view_->AddWebResourceRequestedFilter(filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL))) return;
    if (!add_handlers()) return;

    // Bounds given by set_bounds before this point take effect only here.
    controller_->put_Bounds(bounds_);
    controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
    // The queue is emptied before the scripts are added, since add_document_script from now on
    // adds directly.
    std::vector<std::wstring> scripts = std::move(scripts_);
    scripts_.clear();
    for (const std::wstring& script : scripts) add_script(script);
    // With no scripts queued this navigates at once; otherwise the last script's completion does.
    navigate_when_ready();
  }

  // What a desktop program's web view offers: no browser menu, keys (reload,
  // print, find), pinch zoom, autofill or saved passwords; editing keys and
  // the page's own scripts and messages stay.
  bool apply_settings() {
    ComPtr<ICoreWebView2Settings> settings;
    // Only reading the settings object must succeed; the properties set below are not checked.
    if (!check(view_->get_Settings(&settings))) return false;
    settings->put_IsScriptEnabled(TRUE);
    settings->put_IsWebMessageEnabled(TRUE);
    settings->put_IsZoomControlEnabled(options_.zoom_keys ? TRUE : FALSE);
    settings->put_AreDevToolsEnabled(options_.dev_tools ? TRUE : FALSE);
    settings->put_IsStatusBarEnabled(FALSE);
    settings->put_AreDefaultContextMenusEnabled(FALSE);
    settings->put_AreHostObjectsAllowed(FALSE);
    ComPtr<ICoreWebView2Settings3> settings3;
    // The numbered settings interfaces exist only on newer runtimes; an older one just keeps those
    // defaults.
    if (SUCCEEDED(settings.As(&settings3))) settings3->put_AreBrowserAcceleratorKeysEnabled(FALSE);
    ComPtr<ICoreWebView2Settings4> settings4;
    if (SUCCEEDED(settings.As(&settings4))) {
      settings4->put_IsGeneralAutofillEnabled(FALSE);
      settings4->put_IsPasswordAutosaveEnabled(FALSE);
    }
    ComPtr<ICoreWebView2Settings5> settings5;
    if (SUCCEEDED(settings.As(&settings5))) settings5->put_IsPinchZoomEnabled(FALSE);
    return true;
  }

  bool add_handlers() {
    // One token is reused for every registration, and no handler is ever removed.
    EventRegistrationToken token;
    auto on_navigation = [this](ICoreWebView2NavigationStartingEventArgs* args) {
      LPWSTR uri = nullptr;
      // A failed get_Uri leaves null, which is judged as an empty address.
      args->get_Uri(&uri);
      // Top-level and frame navigations share this test, so a frame can go nowhere the page itself
      // could not.
      if (!events_.navigation_allowed(take_string(uri))) args->put_Cancel(TRUE);
      return S_OK;
    };
    // All eight handlers are registered while the array is built, before any result is checked.
    const HRESULT results[] = {
        view_->add_WebResourceRequested(
            handler<ICoreWebView2WebResourceRequestedEventHandler, ICoreWebView2*,
                    ICoreWebView2WebResourceRequestedEventArgs*>(
                [this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) { return serve(args); })
                .Get(),
            &token),
        view_->add_NavigationStarting(
            handler<ICoreWebView2NavigationStartingEventHandler, ICoreWebView2*,
                    ICoreWebView2NavigationStartingEventArgs*>([on_navigation](
                                                                   ICoreWebView2*,
                                                                   ICoreWebView2NavigationStartingEventArgs* args) {
              return on_navigation(args);
            }).Get(),
            &token),
        view_->add_FrameNavigationStarting(
            handler<ICoreWebView2NavigationStartingEventHandler, ICoreWebView2*,
                    ICoreWebView2NavigationStartingEventArgs*>([on_navigation](
                                                                   ICoreWebView2*,
                                                                   ICoreWebView2NavigationStartingEventArgs* args) {
              return on_navigation(args);
            }).Get(),
            &token),
        view_->add_NewWindowRequested(
            handler<ICoreWebView2NewWindowRequestedEventHandler, ICoreWebView2*,
                    ICoreWebView2NewWindowRequestedEventArgs*>([](ICoreWebView2*,
                                                                  ICoreWebView2NewWindowRequestedEventArgs* args) {
              // The request is marked handled without a new window, so no popup is created.
              args->put_Handled(TRUE);  // and no window given: none opens
              return S_OK;
            }).Get(),
            &token),
        view_->add_WebMessageReceived(
            handler<ICoreWebView2WebMessageReceivedEventHandler, ICoreWebView2*,
                    ICoreWebView2WebMessageReceivedEventArgs*>([this](ICoreWebView2*,
                                                                      ICoreWebView2WebMessageReceivedEventArgs* args) {
              return message(args);
            }).Get(),
            &token),
        view_->add_NavigationCompleted(
            handler<ICoreWebView2NavigationCompletedEventHandler, ICoreWebView2*,
                    ICoreWebView2NavigationCompletedEventArgs*>([this](
                                                                    ICoreWebView2*,
                                                                    ICoreWebView2NavigationCompletedEventArgs* args) {
              BOOL success = FALSE;
              // Runs after every successful navigation, including a reload after a renderer
              // failure.
              if (SUCCEEDED(args->get_IsSuccess(&success)) && success && loaded_) loaded_();
              return S_OK;
            }).Get(),
            &token),
        // A new top document (not a change of the fragment): what the one
        // before asked is not answered any more.
        view_->add_ContentLoading(
            handler<ICoreWebView2ContentLoadingEventHandler, ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*>(
                [this](ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*) {
                  // Lets the host drop the previous document's pending requests.
                  events_.document_started();
                  return S_OK;
                })
                .Get(),
            &token),
        view_->add_ProcessFailed(
            handler<ICoreWebView2ProcessFailedEventHandler, ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs*>(
                [this](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) { return process_failed(args); })
                .Get(),
            &token),
    };
    for (HRESULT result : results) {
      // The first failed registration is reported and ends set-up.
      if (!check(result)) return false;
    }
    return true;
  }

  // The SDK: a script runs in the documents created after its completion
  // handler has run. The page is loaded only once every script has.
  void add_script(const std::wstring& script) {
    // Counted before the call so navigate_when_ready cannot navigate while this script is pending;
    // three queued scripts navigate only when the third completion brings the count to zero.
    ++scripts_waiting_;
    auto alive = alive_;
    HRESULT added = view_->AddScriptToExecuteOnDocumentCreated(
        script.c_str(),
        handler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, HRESULT, LPCWSTR>([this, alive](
                                                                                                        HRESULT result,
                                                                                                        LPCWSTR) {
          if (!alive->load() || failed_) return S_OK;
          // A failed script stops the start-up and leaves the count above zero, so no navigation
          // follows.
          if (!check(result)) return S_OK;
          --scripts_waiting_;
          navigate_when_ready();
          return S_OK;
        }).Get());
    // A refused call marks the view failed, which also blocks navigation.
    check(added);
  }

  void navigate_when_ready() {
    // Navigation needs a view, no failure, no earlier navigation, no pending script and a URL;
    // each caller retries when one of these changes.
    if (!view_ || failed_ || navigated_ || scripts_waiting_ > 0 || url_.empty()) return;
    navigated_ = true;
    check(view_->Navigate(url_.c_str()));
  }

  // A renderer that ended or hangs gets the page again; without its browser
  // process the web view is gone for good.
  HRESULT process_failed(ICoreWebView2ProcessFailedEventArgs* args) {
    COREWEBVIEW2_PROCESS_FAILED_KIND kind = COREWEBVIEW2_PROCESS_FAILED_KIND_UNKNOWN_PROCESS_EXITED;
    // If the kind cannot be read, the default falls to the branch that does nothing.
    args->get_ProcessFailedKind(&kind);
    switch (kind) {
      case COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED:
        return fail_with("the web view's browser process ended");
      case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED:
      // A reload brings the page back in a new renderer.
      case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE: view_->Reload(); return S_OK;
      default: return S_OK;  // the runtime starts the others again itself
    }
  }

  HRESULT serve(ICoreWebView2WebResourceRequestedEventArgs* args) {
    ComPtr<ICoreWebView2WebResourceRequest> request;
    // Without the request no response is set.
    if (FAILED(args->get_Request(&request))) return S_OK;
    LPWSTR uri = nullptr;
    request->get_Uri(&uri);
    PageAnswer answer = events_.page_file_requested(take_string(uri));
    WebResource resource = web_resource(answer);
    // A failed answer sends its error text as the body of the 500 response, which web_resource
    // labels as plain UTF-8 text.
    const std::string& body = answer.ok ? answer.content : answer.error;
    ComPtr<IStream> stream;
    // SHCreateMemStream copies the bytes, so the stream does not depend on answer outliving this
    // call.
    stream.Attach(SHCreateMemStream(reinterpret_cast<const BYTE*>(body.data()), static_cast<UINT>(body.size())));
    ComPtr<ICoreWebView2WebResourceResponse> response;
    if (SUCCEEDED(environment_->CreateWebResourceResponse(stream.Get(), resource.status, resource.reason.c_str(),
                                                          resource.headers.c_str(), &response))) {
      // If the response cannot be built, none is set for this request.
      args->put_Response(response.Get());
    }
    return S_OK;
  }

  // The page's message as text: the string it posted, or the JSON of what
  // else it posted, so that its reply still carries the request's id.
  HRESULT message(ICoreWebView2WebMessageReceivedEventArgs* args) {
    LPWSTR source = nullptr;
    args->get_Source(&source);
    std::string from = take_string(source);
    LPWSTR text = nullptr;
    std::string body;
    // TryGetWebMessageAsString fails for a message that is not a string; its JSON is then taken
    // instead.
    if (SUCCEEDED(args->TryGetWebMessageAsString(&text))) {
      body = take_string(text);
    } else if (SUCCEEDED(args->get_WebMessageAsJson(&text))) {
      body = take_string(text);
    }
    // The reply callback keeps its own reference to the web view and checks alive, so a reply
    // after the view is destroyed is dropped.
    ComPtr<ICoreWebView2> view = view_;
    auto alive = alive_;
    events_.message_received(from, body, [view, alive](std::string reply) {
      // The reply text is posted as JSON, not as a string.
      if (alive->load()) view->PostWebMessageAsJson(wide(reply).c_str());
    });
    return S_OK;
  }

  WebViewEvents& events_;
  std::function<void()> loaded_;
  WebView2Options options_;
  // Shared with every callback and posted task, which outlive the view and test this before
  // touching it.
  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
  ComPtr<ICoreWebView2Environment> environment_;
  ComPtr<ICoreWebView2Controller> controller_;
  ComPtr<ICoreWebView2> view_;
  std::vector<std::wstring> scripts_;  // given before the view was ready
  int scripts_waiting_ = 0;            // added, their completion not yet run
  bool navigated_ = false;
  bool failed_ = false;
  std::wstring url_;
  RECT bounds_{};
};

}  // namespace

std::wstring user_data_folder(const std::string& identifier) {
  PWSTR local = nullptr;
  std::wstring folder;
  // KF_FLAG_CREATE makes the folder exist if it did not.
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &local))) folder = local;
  // The returned string is freed even when the call failed.
  if (local) CoTaskMemFree(local);
  if (folder.empty()) throw HostError("the local application data folder could not be found");
  // The identifier "notes" gives the local application data folder followed by "\notes".
  return folder + L"\\" + wide(identifier);
}

std::unique_ptr<ChildWebView> make_webview2_view(const WebView2Loader& loader, const WebView2Options& options,
                                                 HWND parent, WebViewEvents& events, std::function<void()> loaded) {
  auto view = std::make_unique<WebView2View>(parent, events, std::move(loaded), options);
  // If start throws, the unique_ptr destroys the view, which removes its subclass from the parent.
  view->start(loader);
  return view;
}

}  // namespace tarnix::host::win32

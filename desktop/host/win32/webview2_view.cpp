#include "desktop/host/win32/webview2_view.h"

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
  explicit Handler(Function function) : function_(std::move(function)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == __uuidof(IUnknown) || iid == __uuidof(Interface)) {
      *out = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --references_;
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
  made.Attach(new Handler<Interface, First, Second>(std::move(function)));
  return made;
}

std::string take_string(LPWSTR text) {
  std::string out = text ? narrow(text) : std::string();
  if (text) CoTaskMemFree(text);
  return out;
}

class WebView2View final : public ChildWebView {
 public:
  WebView2View(HWND parent, WebViewEvents& events, std::function<void()> loaded, WebView2Options options)
      : ChildWebView(parent), events_(events), loaded_(std::move(loaded)), options_(std::move(options)) {}

  ~WebView2View() override {
    alive_->store(false);
    if (controller_) controller_->Close();
  }

  void start(const WebView2Loader& loader) {
    auto alive = alive_;
    auto on_environment =
        handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT, ICoreWebView2Environment*>(
            [this, alive](HRESULT result, ICoreWebView2Environment* env) {
              if (!alive->load()) return S_OK;
              if (FAILED(result) || !env) return fail(result);
              environment_ = env;
              auto on_controller =
                  handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, HRESULT, ICoreWebView2Controller*>(
                      [this, alive](HRESULT made, ICoreWebView2Controller* controller) {
                        if (!alive->load()) return S_OK;
                        if (FAILED(made) || !controller) return fail(made);
                        ready(controller);
                        return S_OK;
                      });
              return environment_->CreateCoreWebView2Controller(parent(), on_controller.Get());
            });
    HRESULT started = loader.create_environment(options_.user_data_folder.c_str(), nullptr, on_environment.Get());
    if (FAILED(started)) throw HostError(describe_hresult(started));
  }

  // Only the top frame runs the host's scripts; WebView2 runs them in every frame.
  void add_document_script(const std::string& source) override {
    std::wstring script = L"if (window === window.top) {\n" + wide(source) + L"\n}\n";
    if (view_) {
      view_->AddScriptToExecuteOnDocumentCreated(script.c_str(), nullptr);
    } else {
      scripts_.push_back(std::move(script));
    }
  }

  void load_url(const std::string& url) override {
    url_ = wide(url);
    if (view_) view_->Navigate(url_.c_str());
  }

  void set_bounds(const RECT& client) override {
    bounds_ = client;
    if (controller_) controller_->put_Bounds(client);
  }

 private:
  HRESULT fail(HRESULT result) {
    if (on_failure) on_failure(describe_hresult(result));
    return S_OK;
  }

  void ready(ICoreWebView2Controller* controller) {
    controller_ = controller;
    controller_->get_CoreWebView2(&view_);
    ComPtr<ICoreWebView2Settings> settings;
    if (SUCCEEDED(view_->get_Settings(&settings))) {
      settings->put_IsZoomControlEnabled(options_.zoom_keys ? TRUE : FALSE);
      settings->put_AreDevToolsEnabled(options_.dev_tools ? TRUE : FALSE);
      settings->put_IsWebMessageEnabled(TRUE);
      settings->put_IsStatusBarEnabled(FALSE);
    }
    ComPtr<ICoreWebView2Controller4> controller4;
    if (SUCCEEDED(controller_.As(&controller4))) controller4->put_AllowExternalDrop(FALSE);

    std::wstring filter = wide(std::string(kPageOrigin) + "/*");
    view_->AddWebResourceRequestedFilter(filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
    EventRegistrationToken token;
    view_->add_WebResourceRequested(
        handler<ICoreWebView2WebResourceRequestedEventHandler, ICoreWebView2*,
                ICoreWebView2WebResourceRequestedEventArgs*>([this](ICoreWebView2*,
                                                                    ICoreWebView2WebResourceRequestedEventArgs* args) {
          return serve(args);
        }).Get(),
        &token);
    auto on_navigation = [this](ICoreWebView2NavigationStartingEventArgs* args) {
      LPWSTR uri = nullptr;
      args->get_Uri(&uri);
      if (!events_.navigation_allowed(take_string(uri))) args->put_Cancel(TRUE);
      return S_OK;
    };
    view_->add_NavigationStarting(
        handler<ICoreWebView2NavigationStartingEventHandler, ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs*>(
            [on_navigation](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
              return on_navigation(args);
            })
            .Get(),
        &token);
    view_->add_FrameNavigationStarting(
        handler<ICoreWebView2NavigationStartingEventHandler, ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs*>(
            [on_navigation](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
              return on_navigation(args);
            })
            .Get(),
        &token);
    view_->add_NewWindowRequested(
        handler<ICoreWebView2NewWindowRequestedEventHandler, ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs*>(
            [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
              args->put_Handled(TRUE);  // and no window given: none opens
              return S_OK;
            })
            .Get(),
        &token);
    view_->add_WebMessageReceived(
        handler<ICoreWebView2WebMessageReceivedEventHandler, ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs*>(
            [this](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) { return message(args); })
            .Get(),
        &token);
    view_->add_NavigationCompleted(
        handler<ICoreWebView2NavigationCompletedEventHandler, ICoreWebView2*,
                ICoreWebView2NavigationCompletedEventArgs*>([this](ICoreWebView2*,
                                                                   ICoreWebView2NavigationCompletedEventArgs*) {
          if (loaded_) loaded_();
          return S_OK;
        }).Get(),
        &token);

    controller_->put_Bounds(bounds_);
    for (const std::wstring& script : scripts_) view_->AddScriptToExecuteOnDocumentCreated(script.c_str(), nullptr);
    scripts_.clear();
    if (!url_.empty()) view_->Navigate(url_.c_str());
  }

  HRESULT serve(ICoreWebView2WebResourceRequestedEventArgs* args) {
    ComPtr<ICoreWebView2WebResourceRequest> request;
    if (FAILED(args->get_Request(&request))) return S_OK;
    LPWSTR uri = nullptr;
    request->get_Uri(&uri);
    PageAnswer answer = events_.page_file_requested(take_string(uri));
    WebResource resource = web_resource(answer);
    const std::string& body = answer.ok ? answer.content : answer.error;
    ComPtr<IStream> stream;
    stream.Attach(SHCreateMemStream(reinterpret_cast<const BYTE*>(body.data()), static_cast<UINT>(body.size())));
    ComPtr<ICoreWebView2WebResourceResponse> response;
    if (SUCCEEDED(environment_->CreateWebResourceResponse(stream.Get(), resource.status, resource.reason.c_str(),
                                                          resource.headers.c_str(), &response))) {
      args->put_Response(response.Get());
    }
    return S_OK;
  }

  HRESULT message(ICoreWebView2WebMessageReceivedEventArgs* args) {
    LPWSTR source = nullptr;
    args->get_Source(&source);
    std::string from = take_string(source);
    LPWSTR text = nullptr;
    std::string body = SUCCEEDED(args->TryGetWebMessageAsString(&text)) ? take_string(text) : std::string();
    ComPtr<ICoreWebView2> view = view_;
    auto alive = alive_;
    events_.message_received(from, body, [view, alive](std::string reply) {
      if (alive->load()) view->PostWebMessageAsJson(wide(reply).c_str());
    });
    return S_OK;
  }

  WebViewEvents& events_;
  std::function<void()> loaded_;
  WebView2Options options_;
  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
  ComPtr<ICoreWebView2Environment> environment_;
  ComPtr<ICoreWebView2Controller> controller_;
  ComPtr<ICoreWebView2> view_;
  std::vector<std::wstring> scripts_;
  std::wstring url_;
  RECT bounds_{};
};

}  // namespace

std::wstring user_data_folder(const std::string& identifier) {
  PWSTR local = nullptr;
  std::wstring folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &local))) folder = local;
  if (local) CoTaskMemFree(local);
  if (folder.empty()) throw HostError("the local application data folder could not be found");
  return folder + L"\\" + wide(identifier);
}

std::unique_ptr<ChildWebView> make_webview2_view(const WebView2Loader& loader, const WebView2Options& options,
                                                 HWND parent, WebViewEvents& events, std::function<void()> loaded) {
  auto view = std::make_unique<WebView2View>(parent, events, std::move(loaded), options);
  view->start(loader);
  return view;
}

}  // namespace tarnix::host::win32

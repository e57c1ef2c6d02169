// The desk's window host on Win32: COM in a single-threaded apartment, the
// window `main` with its web view behind the seam, and the message loop.
#include <objbase.h>

#include <iostream>

#include "desktop/host/bridge_script.h"
#include "desktop/host/win32/host_state.h"
#include "desktop/host/win32/win32_host.h"

namespace tarnix::host {
namespace {

// Posted to the main thread's queue before the loop runs: the loop creates
// the window once it is running.
constexpr UINT kCreateWindows = WM_APP + 2;

void create_window(Host::State& state, const WindowConfig& config) {
  state.window = std::make_unique<win32::MainWindow>(config, state.context.icon, state.dpi);
  HWND handle = state.window->handle();
  state.view = state.make_view(handle, *state.page, [&state] {
    if (state.page_loaded_called || !state.page_loaded) return;
    state.page_loaded_called = true;
    state.page_loaded(*state.self);
  });
  if (!state.view) throw HostError("the web view could not be created");
  state.view->on_failure = [&state](const std::string& why) {
    std::cerr << "Failed to setup app: " << why << '\n';
    state.self->quit(101);
  };
  state.window->on_resize = [&state](const RECT& client) {
    if (state.view) state.view->set_bounds(client);
  };
  // The loop ends once the command running, if any, has returned: the
  // program does not end in the middle of a switch or a save.
  state.window->on_destroy = [&state] {
    state.page->close([&state] { PostQuitMessage(state.exit_status); });
    state.view.reset();
  };
  RECT client{};
  GetClientRect(handle, &client);
  state.view->set_bounds(client);
  state.page->attach(*state.view, config, webview2_bridge_script(), handle);
}

void create_windows_when_running(Host::State& state) {
  try {
    if (state.before_window) state.before_window();
    for (const WindowConfig& config : state.context.windows) {
      if (config.label == state.context.access.window_label) create_window(state, config);
    }
    if (!state.window) throw HostError("no window named " + state.context.access.window_label);
  } catch (const std::exception& error) {
    std::cerr << "Failed to setup app: " << error.what() << '\n';
    state.exit_status = 101;
    state.page->close(nullptr);
    state.view.reset();
    if (state.window) {
      state.window->on_destroy = nullptr;
      state.window.reset();
    }
    PostQuitMessage(101);
  }
}

}  // namespace

std::unique_ptr<Host> win32::build_host(const HostBuilder& builder, AppContext context, WebViewFactory make_view,
                                        UINT dpi) {
  HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  if (FAILED(com)) throw HostError("COM could not be initialised (HRESULT " + std::to_string(com) + ")");
  auto state = std::make_unique<Host::State>();
  state->com_initialised = true;
  state->context = std::move(context);
  state->page_loaded = builder.page_loaded();
  state->tasks = std::make_unique<win32::TaskWindow>();
  HWND tasks = state->tasks->handle();
  // The commands run on a thread of their own, in the multithreaded
  // apartment: nothing they call needs the main thread's.
  auto command_com = std::make_shared<bool>(false);  // used on the command thread alone
  ThreadSetup setup{[command_com] { *command_com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)); },
                    [command_com] {
                      if (*command_com) CoUninitialize();
                    }};
  state->page = std::make_unique<PageHost>(
      state->context, builder, [tasks](std::function<void()> task) { win32::post_to_window(tasks, std::move(task)); },
      std::move(setup));
  state->make_view = std::move(make_view);
  state->dpi = dpi;
  std::unique_ptr<Host> host = Host::from_state(std::move(state));
  host->state().self = host.get();
  return host;
}

HWND win32::main_window(const Host& host) { return host.state().window ? host.state().window->handle() : nullptr; }

WebView* win32::main_web_view(const Host& host) { return host.state().view.get(); }

Host::Host(std::unique_ptr<State> state) : state_(std::move(state)) {}

std::unique_ptr<Host> Host::from_state(std::unique_ptr<State> state) {
  return std::unique_ptr<Host>(new Host(std::move(state)));
}

Host::~Host() {
  if (state_->window) state_->window->on_destroy = nullptr;
  state_->window.reset();
  state_->view.reset();
  state_->page.reset();
  state_->tasks.reset();
  if (state_->com_initialised) CoUninitialize();
}

int Host::run() {
  MSG message;
  PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // gives the thread its queue
  PostThreadMessageW(GetCurrentThreadId(), kCreateWindows, 0, 0);
  BOOL got;
  while ((got = GetMessageW(&message, nullptr, 0, 0)) > 0) {
    if (!message.hwnd && message.message == kCreateWindows) {
      create_windows_when_running(*state_);
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  if (got < 0) return 101;
  return static_cast<int>(message.wParam);
}

void Host::quit(int status) {
  state_->exit_status = status;
  if (state_->window && state_->window->handle()) {
    DestroyWindow(state_->window->handle());  // ends the loop
  } else {
    PostQuitMessage(status);
  }
}

const AppContext& Host::context() const { return state_->context; }

}  // namespace tarnix::host

#include "desktop/host/host.h"

#include <iostream>
#include <utility>

#include "desktop/host/host_platform.h"
#include "desktop/host/page_host.h"

namespace tarnix::host {

struct Host::State final : HostPlatform::WindowEvents {
  AppContext context;
  std::function<void(Host&)> page_loaded_hook;
  bool page_loaded_called = false;
  std::unique_ptr<HostPlatform> platform;
  std::unique_ptr<PageHost> page;  // refers to `context` and posts through `platform`
  Host* self = nullptr;
  bool window_made = false;
  bool loop_running = false;
  int exit_status = 0;

  void create_windows();

  void page_loaded() override {
    if (page_loaded_called || !page_loaded_hook) return;
    page_loaded_called = true;
    page_loaded_hook(*self);
  }

  void window_failed(const std::string& why) override {
    std::cerr << "Failed to setup app: " << why << '\n';
    self->quit(101);
  }

  // The loop ends once the command running, if any, has returned: the
  // program does not end in the middle of a switch or a save.
  void window_destroyed() override {
    window_made = false;
    page->close([this] {
      if (loop_running) platform->end_loop(exit_status);
    });
  }
};

namespace {

// The icon's pixels, when there are as many as its size says.
const WindowIcon* whole_icon(const WindowIcon& icon) {
  if (icon.width <= 0 || icon.height <= 0) return nullptr;
  const std::size_t size = static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height) * 4;
  return icon.rgba.size() == size ? &icon : nullptr;
}

}  // namespace

// Only the window that the access rules name is made: the page's messages
// are taken from it alone.
void Host::State::create_windows() {
  try {
    for (const WindowConfig& config : context.windows) {
      if (config.label != context.access.window_label) continue;
      WebView& view = platform->create_window(config, whole_icon(context.icon), *page, *this);
      window_made = true;
      page->attach(view, config, platform->bridge_script(), platform->native_window());
    }
    if (!window_made) throw HostError("no window named " + context.access.window_label);
  } catch (const std::exception& error) {
    std::cerr << "Failed to setup app: " << error.what() << '\n';
    exit_status = 101;
    platform->destroy_window();  // one made before the failure
    platform->end_loop(101);
  }
}

std::unique_ptr<Host> Host::make(const HostBuilder& builder, AppContext context,
                                 std::unique_ptr<HostPlatform> platform) {
  auto state = std::make_unique<State>();
  state->context = std::move(context);
  state->page_loaded_hook = builder.page_loaded();
  state->platform = std::move(platform);
  HostPlatform* poster = state->platform.get();
  state->page = std::make_unique<PageHost>(
      state->context, builder, [poster](std::function<void()> task) { poster->post(std::move(task)); },
      state->platform->command_thread_setup());
  std::unique_ptr<Host> host(new Host(std::move(state)));
  host->state_->self = host.get();
  return host;
}

Host::Host(std::unique_ptr<State> state) : state_(std::move(state)) {}

// The window goes first, then the page (whose command thread posts through
// the platform), then the platform.
Host::~Host() {
  state_->platform->destroy_window();
  state_->page.reset();
  state_->platform.reset();
}

int Host::run() {
  state_->loop_running = true;
  const int status = state_->platform->run_loop([this] { state_->create_windows(); });
  state_->loop_running = false;
  return status;
}

void Host::quit(int status) {
  state_->exit_status = status;
  if (state_->window_made) {
    state_->platform->destroy_window();  // the loop ends once the window is gone
  } else if (state_->loop_running) {
    state_->platform->end_loop(status);
  }
}

const AppContext& Host::context() const { return state_->context; }

HostPlatform& Host::platform() const { return *state_->platform; }

}  // namespace tarnix::host

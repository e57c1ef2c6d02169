// The window `main` on Win32: its class, its size in logical pixels scaled by
// the display's DPI, its smallest size, its frame (minimize, maximize and
// close; not resizable by its border when the settings say so), its place in
// the middle of the primary monitor's work area, and its icon. It also carries
// work from any thread back to the main thread.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "desktop/host/app_context.h"

namespace tarnix::host::win32 {

inline constexpr wchar_t kMainWindowClass[] = L"TarnixDeskWindow";

// The window's styles for its settings: WS_OVERLAPPEDWINDOW, without the
// sizing border when it is not resizable.
DWORD main_window_style(const WindowConfig& config);

// The outer size of a window of `style` whose client area is width x height
// logical pixels at `dpi`.
SIZE outer_size(DWORD style, int width, int height, UINT dpi);

// Runs `task` on the thread of `window` (the main thread) from any thread, in
// the order posted. False when the window is gone; the task is then dropped.
// `window` is the window `main` or a TaskWindow.
bool post_to_window(HWND window, std::function<void()> task);

// A message-only window of the main thread that runs the tasks posted to it
// (post_to_window), also while a modal loop of the main thread runs: the
// host's way back to the main thread, for as long as the host lives (the
// window `main` may be gone).
class TaskWindow {
 public:
  TaskWindow();  // throws HostError
  ~TaskWindow();
  TaskWindow(const TaskWindow&) = delete;
  TaskWindow& operator=(const TaskWindow&) = delete;

  HWND handle() const { return window_; }

 private:
  HWND window_ = nullptr;
};

class MainWindow {
 public:
  // Creates and shows the window from its settings, with `icon` (whole, or
  // none when null), at `dpi` (0: the display's). Throws HostError when it
  // cannot be created.
  MainWindow(const WindowConfig& config, const WindowIcon* icon, UINT dpi = 0);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  HWND handle() const { return window_; }

  // The client area changed (the web view follows it).
  std::function<void(const RECT& client)> on_resize;
  // The window is being destroyed (by the user or by the program).
  std::function<void()> on_destroy;

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT handle_message(UINT message, WPARAM wparam, LPARAM lparam);

  WindowConfig config_;
  HWND window_ = nullptr;
  HICON icon_ = nullptr;
  UINT dpi_ = 96;
  SIZE frame_{0, 0};  // outer size minus client size
};

}  // namespace tarnix::host::win32

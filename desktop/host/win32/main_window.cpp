/*
 * Creates the host's two Win32 windows: a message-only task window and the main window.
 * post_to_window puts a task on the heap and posts it as kRunTask. The receiving procedure takes
 * ownership and runs it, and on WM_NCDESTROY deletes any tasks still queued. MainWindow turns
 * logical sizes into physical ones by DPI, centres itself on the primary work area when asked, and
 * keeps frame_ and dpi_ current for minimum sizes and DPI changes. GWLP_USERDATA links each HWND
 * to its object.
 */
#include "desktop/host/win32/main_window.h"

#include <string>

#include "desktop/host/host.h"
#include "desktop/host/win32/text.h"

namespace tarnix::host::win32 {
namespace {

// Distinct from kLoopStarted (WM_APP + 2) in host.cpp, which the loop handles itself.
constexpr UINT kRunTask = WM_APP + 1;
constexpr wchar_t kTaskWindowClass[] = L"TarnixDeskTasks";

void run_posted_task(LPARAM lparam) {
  // Ownership is taken before running, so the task is deleted even if it throws. A null pointer or
  // an empty function does nothing.
  std::unique_ptr<std::function<void()>> task(reinterpret_cast<std::function<void()>*>(lparam));
  if (task && *task) (*task)();
}

// Work posted to a window that it will never run, as the window goes.
void drop_posted_tasks(HWND window) {
  MSG pending;
  // The filter leaves other messages queued. Each lParam removed here is a function that
  // post_to_window allocated.
  while (PeekMessageW(&pending, window, kRunTask, kRunTask, PM_REMOVE)) {
    if (pending.message == WM_QUIT) {
      // Handed out whatever the filter: it is the loop's, so it goes back.
      PostQuitMessage(static_cast<int>(pending.wParam));
      break;
    }
    delete reinterpret_cast<std::function<void()>*>(pending.lParam);
  }
}

LRESULT CALLBACK task_window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case kRunTask: run_posted_task(lparam); return 0;
    // After the queued tasks are freed, the default procedure still handles the message.
    case WM_NCDESTROY: drop_posted_tasks(window); break;
    default: break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// The icon from raw RGBA pixels: a 32-bit colour bitmap with its alpha, and
// an all-opaque mask (the alpha decides).
HICON icon_from_rgba(const WindowIcon& icon) {
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof(header);
  header.bV5Width = icon.width;
  header.bV5Height = -icon.height;  // top-down, as the pixels are stored
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP colour = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (!colour) return nullptr;
  auto* out = static_cast<unsigned char*>(bits);
  // Each RGBA pixel is written as B, G, R, A, the byte order these masks give in memory. The loop
  // stops at the last whole pixel of the source.
  for (std::size_t i = 0; i + 3 < icon.rgba.size(); i += 4) {
    out[i + 0] = icon.rgba[i + 2];
    out[i + 1] = icon.rgba[i + 1];
    out[i + 2] = icon.rgba[i + 0];
    out[i + 3] = icon.rgba[i + 3];
  }
  HBITMAP mask = CreateBitmap(icon.width, icon.height, 1, 1, nullptr);
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = colour;
  info.hbmMask = mask;
  HICON handle = CreateIconIndirect(&info);
  // CreateIconIndirect copies both bitmaps, so they are freed whether or not it succeeded.
  DeleteObject(colour);
  DeleteObject(mask);
  return handle;
}

void register_class(WNDPROC procedure) {
  // Registration happens once per process, with the procedure of the first call. Later calls reuse
  // the result and throw again if it failed. A class that already exists counts as registered.
  static const bool registered = [procedure] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kMainWindowClass;
    return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  if (!registered) throw HostError("the window class could not be registered");
}

RECT primary_work_area() {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  // The point (0,0) is on the primary monitor. If its info cannot be read, the full primary screen
  // size is used instead.
  HMONITOR monitor = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  if (monitor && GetMonitorInfoW(monitor, &info)) return info.rcWork;
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  return area;
}

}  // namespace

DWORD main_window_style(const WindowConfig& config) {
  DWORD style = WS_OVERLAPPEDWINDOW;
  if (!config.resizable) style &= ~static_cast<DWORD>(WS_THICKFRAME);
  if (!config.maximizable) style &= ~static_cast<DWORD>(WS_MAXIMIZEBOX);
  if (!config.minimizable) style &= ~static_cast<DWORD>(WS_MINIMIZEBOX);
  return style;
}

SIZE outer_size(DWORD style, int width, int height, UINT dpi) {
  // Example: 800 logical pixels at 144 DPI give MulDiv(800,144,96) = 1200. The rectangle then
  // grows by that DPI's frame, with no menu.
  RECT rect{0, 0, MulDiv(width, static_cast<int>(dpi), 96), MulDiv(height, static_cast<int>(dpi), 96)};
  AdjustWindowRectExForDpi(&rect, style, FALSE, 0, dpi);
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

bool post_to_window(HWND window, std::function<void()> task) {
  auto* held = new std::function<void()>(std::move(task));
  // The queue owns the task only once posting succeeds. With a null window or a failed post it is
  // deleted here and false is returned.
  if (window && PostMessageW(window, kRunTask, 0, reinterpret_cast<LPARAM>(held))) return true;
  delete held;
  return false;
}

TaskWindow::TaskWindow() {
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = task_window_procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kTaskWindowClass;
    return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  if (registered) {
    // HWND_MESSAGE makes the window message-only: it is never shown and only receives posted
    // tasks.
    window_ = CreateWindowExW(0, kTaskWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                              nullptr);
  }
  if (!window_) {
    throw HostError("the host's message window could not be created (os error " + std::to_string(GetLastError()) + ")");
  }
}

// Destroying the window sends WM_NCDESTROY, which frees tasks still queued.
TaskWindow::~TaskWindow() { DestroyWindow(window_); }

MainWindow::MainWindow(const WindowConfig& config, const WindowIcon* icon, UINT dpi) : config_(config) {
  register_class(&MainWindow::procedure);
  // A dpi of 0 means the system DPI.
  dpi_ = dpi ? dpi : GetDpiForSystem();
  const DWORD style = main_window_style(config);
  SIZE size = outer_size(style, config.width, config.height, dpi_);
  RECT area = primary_work_area();
  int x = CW_USEDEFAULT, y = CW_USEDEFAULT;
  if (config.center) {
    // Example: a work area 1920 wide and an outer width 1216 give x = 352.
    x = area.left + (area.right - area.left - size.cx) / 2;
    y = area.top + (area.bottom - area.top - size.cy) / 2;
  }
  window_ = CreateWindowExW(0, kMainWindowClass, wide(config.title).c_str(), style, x, y, size.cx, size.cy, nullptr,
                            nullptr, GetModuleHandleW(nullptr), this);
  if (!window_) throw HostError("the window could not be created (os error " + std::to_string(GetLastError()) + ")");
  // The frame as the system draws it: where it differs from what was asked
  // (a system that draws the frame at another scale), the client area still
  // gets its size, and the window its place.
  RECT client{}, outer{};
  GetClientRect(window_, &client);
  GetWindowRect(window_, &outer);
  frame_ = SIZE{(outer.right - outer.left) - (client.right - client.left),
                (outer.bottom - outer.top) - (client.bottom - client.top)};
  // Example: 800×600 at 96 DPI with a measured frame of 16×39 gives 816×639. The window is only
  // moved and resized when this differs from the estimate above.
  SIZE wanted{MulDiv(config.width, static_cast<int>(dpi_), 96) + frame_.cx,
              MulDiv(config.height, static_cast<int>(dpi_), 96) + frame_.cy};
  if (wanted.cx != size.cx || wanted.cy != size.cy) {
    if (config.center) {
      x = area.left + (area.right - area.left - wanted.cx) / 2;
      y = area.top + (area.bottom - area.top - wanted.cy) / 2;
    } else {
      // Not centred, so the window keeps the place the system gave it.
      x = outer.left;
      y = outer.top;
    }
    SetWindowPos(window_, nullptr, x, y, wanted.cx, wanted.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (icon) icon_ = icon_from_rgba(*icon);
  if (icon_) {
    // One icon serves both sizes. The window does not destroy it, so the destructor does.
    SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
    SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
  }
  if (config.visible) {
    ShowWindow(window_, config.maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    UpdateWindow(window_);
  }
}

MainWindow::~MainWindow() {
  if (window_) {
    // Cleared so the owner's callback is not run while the owner is tearing down.
    on_destroy = nullptr;
    DestroyWindow(window_);
  }
  if (icon_) DestroyIcon(icon_);
}

LRESULT CALLBACK MainWindow::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* created = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    auto* self = static_cast<MainWindow*>(created->lpCreateParams);
    // CreateWindowExW has not returned yet, so window_ is set here from the creation parameter.
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Messages before WM_NCCREATE or after WM_NCDESTROY have no object and get default handling.
  if (!self) return DefWindowProcW(window, message, wparam, lparam);
  return self->handle_message(message, wparam, lparam);
}

LRESULT MainWindow::handle_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    // Tasks can be posted to the main window as well as to the task window.
    case kRunTask: run_posted_task(lparam); return 0;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
      // Example: a minimum width of 400 at 120 DPI gives 500 plus the frame width.
      info->ptMinTrackSize = POINT{MulDiv(config_.min_width, static_cast<int>(dpi_), 96) + frame_.cx,
                                   MulDiv(config_.min_height, static_cast<int>(dpi_), 96) + frame_.cy};
      return 0;
    }
    case WM_DPICHANGED: {
      // The suggested rectangle keeps the logical size at the new scale.
      frame_.cx = MulDiv(frame_.cx, HIWORD(wparam), static_cast<int>(dpi_));
      frame_.cy = MulDiv(frame_.cy, HIWORD(wparam), static_cast<int>(dpi_));
      dpi_ = HIWORD(wparam);
      const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_SIZE: {
      RECT client{};
      GetClientRect(window_, &client);
      // The web view is resized to the new client area through the owner's callback.
      if (on_resize) on_resize(client);
      return 0;
    }
    case WM_DESTROY: {
      if (on_destroy) on_destroy();
      return 0;
    }
    case WM_NCDESTROY: {
      // Queued tasks are freed first. Clearing window_ and the user data then sends later messages
      // to the default procedure and makes the destructor skip DestroyWindow.
      drop_posted_tasks(window_);
      HWND gone = window_;
      window_ = nullptr;
      SetWindowLongPtrW(gone, GWLP_USERDATA, 0);
      return DefWindowProcW(gone, message, wparam, lparam);
    }
    default: return DefWindowProcW(window_, message, wparam, lparam);
  }
}

}  // namespace tarnix::host::win32

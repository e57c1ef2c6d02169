// An owned Windows handle, closed when it goes. Functions report failure as
// either INVALID_HANDLE_VALUE (files, pipes) or null (processes, events):
// both are kept as null, so one test covers every source.
#pragma once

#include <windows.h>

namespace tarnix::platform {

class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE h) { reset(h); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { reset(); }

  HANDLE get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }
  void reset(HANDLE h = nullptr) {
    if (h_ != nullptr) ::CloseHandle(h_);
    h_ = h == INVALID_HANDLE_VALUE ? nullptr : h;
  }

 private:
  HANDLE h_ = nullptr;
};

}  // namespace tarnix::platform

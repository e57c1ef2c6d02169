// Building the application settings on a start-up thread of their own.
#pragma once

#include <cstddef>
#include <stdexcept>

#include "desktop/host/app_context.h"

namespace tarnix::host {

inline constexpr std::size_t kStartupStackSize = 8 * 1024 * 1024;

class StartupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The body of the start-up thread.
AppContext context_thread_main(PageFiles page_files);

// Runs context_thread_main on a new thread with an 8 MiB stack and waits for
// it. Throws StartupError with the text to report when the thread cannot be
// created or ends abnormally.
AppContext build_context_on_startup_thread(PageFiles page_files);

}  // namespace tarnix::host

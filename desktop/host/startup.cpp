/*
 * Builds the application context on a thread of its own with an 8 MiB stack and hands the result
 * back. The caller blocks on the join, so the StartupJob on its stack outlives the thread. An
 * exception leaves the result empty, which becomes a StartupError.
 */
#include "desktop/host/startup.h"

#include <pthread.h>

#include <optional>
#include <string>

#include "core/platform/platform.h"

namespace tarnix::host {
namespace {

struct StartupJob {
  PageFiles page_files;
  std::optional<AppContext> result;
};

void* startup_thread(void* data) {
  auto* job = static_cast<StartupJob*>(data);
  pthread_setname_np(pthread_self(), "create-app-ctx");
  try {
    job->result = context_thread_main(job->page_files);
  } catch (...) {
    job->result.reset();
  }
  return nullptr;
}

std::string os_error(int code) { return platform::native().describe_os_error(static_cast<std::uint32_t>(code)); }

}  // namespace

AppContext context_thread_main(PageFiles page_files) { return create_app_context(page_files); }

AppContext build_context_on_startup_thread(PageFiles page_files) {
  StartupJob job{page_files, std::nullopt};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int rc = pthread_attr_setstacksize(&attributes, kStartupStackSize);
  pthread_t thread{};
  // Creation is skipped when setting the stack size failed, so rc carries either failure into the
  // message.
  if (rc == 0) rc = pthread_create(&thread, &attributes, startup_thread, &job);
  pthread_attr_destroy(&attributes);
  if (rc != 0) throw StartupError("unable to create thread with 8MiB stack: " + os_error(rc));
  pthread_join(thread, nullptr);
  if (!job.result) throw StartupError("the generated application context failed during its creation");
  return std::move(*job.result);
}

}  // namespace tarnix::host

// Running one piece of work per index on a few threads.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace tarnix {

// At most this many threads share one batch of work.
inline constexpr std::size_t kMaxWorkThreads = 8;

// Calls work(i) once for every i in [0, count). With at least `per_thread`
// indexes for each, up to kMaxWorkThreads threads (the caller's among them)
// take the indexes in turn; with fewer, the caller's thread does them all, in
// order. `work` must be safe to run side by side with itself. The first
// exception a call throws stops the handing out and is thrown again here,
// once every thread has stopped.
template <class Work>
void for_each_index(std::size_t count, std::size_t per_thread, Work&& work) {
  const unsigned cores = std::thread::hardware_concurrency();
  const std::size_t threads = std::min({static_cast<std::size_t>(cores == 0 ? 1 : cores), kMaxWorkThreads,
                                        count / std::max<std::size_t>(per_thread, 1)});
  if (threads <= 1) {
    for (std::size_t i = 0; i < count; ++i) work(i);
    return;
  }
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  std::mutex error_mutex;
  std::exception_ptr error;
  auto take_turns = [&] {
    while (!stop.load(std::memory_order_relaxed)) {
      const std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
      if (i >= count) return;
      try {
        work(i);
      } catch (...) {
        std::lock_guard lock(error_mutex);
        if (!error) error = std::current_exception();
        stop = true;
      }
    }
  };
  std::vector<std::thread> helpers;
  helpers.reserve(threads - 1);
  try {
    while (helpers.size() + 1 < threads) helpers.emplace_back(take_turns);
  } catch (const std::system_error&) {
    // No more threads to be had: those started and this one do the rest.
  }
  take_turns();
  for (std::thread& t : helpers) t.join();
  if (error) std::rethrow_exception(error);
}

}  // namespace tarnix

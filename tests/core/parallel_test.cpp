// Work handed out by index to a few threads.
#include "core/parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tarnix {
namespace {

TEST(ForEachIndex, EveryIndexRunsExactlyOnce) {
  for (std::size_t count : {0u, 1u, 7u, 64u, 1000u, 5000u}) {
    for (std::size_t per_thread : {1u, 16u, 100000u}) {
      auto calls = std::make_unique<std::atomic<int>[]>(count);
      for_each_index(count, per_thread, [&](std::size_t i) { calls[i].fetch_add(1); });
      for (std::size_t i = 0; i < count; ++i)
        ASSERT_EQ(calls[i].load(), 1) << "index " << i << " of " << count << ", " << per_thread << " per thread";
    }
  }
}

TEST(ForEachIndex, TooLittleWorkStaysInTheCallersThreadInOrder) {
  std::vector<std::size_t> order;
  const auto caller = std::this_thread::get_id();
  bool elsewhere = false;
  for_each_index(50, 64, [&](std::size_t i) {
    order.push_back(i);
    elsewhere = elsewhere || std::this_thread::get_id() != caller;
  });
  EXPECT_FALSE(elsewhere);
  ASSERT_EQ(order.size(), 50u);
  for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], i);
}

// Each call waits until as many threads as the work may have are inside a
// call at once: that happens only when every one of them was started (else
// the test hangs, and the test runner's time limit fails it).
TEST(ForEachIndex, EveryThreadItMayUseIsStartedAndTakesPart) {
  const unsigned cores = std::thread::hardware_concurrency();
  const std::size_t expected = std::min<std::size_t>(cores == 0 ? 1 : cores, kMaxWorkThreads);
  std::mutex mutex;
  std::condition_variable all_in;
  std::set<std::thread::id> ids;
  for_each_index(expected * 4, 1, [&](std::size_t) {
    std::unique_lock lock(mutex);
    ids.insert(std::this_thread::get_id());
    if (ids.size() >= expected) all_in.notify_all();
    all_in.wait(lock, [&] { return ids.size() >= expected; });
  });
  EXPECT_EQ(ids.size(), expected);
}

TEST(ForEachIndex, AThrownErrorComesOutOnceEveryThreadHasStopped) {
  for (std::size_t per_thread : {1u, 100000u}) {
    std::atomic<int> running{0};
    try {
      for_each_index(2000, per_thread, [&](std::size_t i) {
        running.fetch_add(1);
        struct Leave {
          std::atomic<int>& n;
          ~Leave() { n.fetch_sub(1); }
        } leave{running};
        if (i == 10) throw std::runtime_error("bad folder");
      });
      ADD_FAILURE() << "no error came out";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "bad folder");
      EXPECT_EQ(running.load(), 0) << "a call was still running";
    }
  }
}

}  // namespace
}  // namespace tarnix

// A web view behind the host's seam that only records the scripts it was
// given and the address it loaded; and the main thread's queue of a test, to
// which the bridge's command thread posts its replies.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "desktop/host/command_thread.h"
#include "desktop/host/web_view.h"

namespace tarnix::host::testing {

class FakeWebView final : public WebView {
 public:
  void add_document_script(const std::string& source) override { scripts.push_back(source); }
  void load_url(const std::string& url) override { loaded.push_back(url); }

  std::vector<std::string> scripts;
  std::vector<std::string> loaded;
};

// Tasks posted from any thread, run on the test's thread when it turns the
// queue.
class MainQueue {
 public:
  PostToMain poster() {
    return [this](std::function<void()> task) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        tasks_.push_back(std::move(task));
      }
      posted_.notify_all();
    };
  }

  // Runs posted tasks, waiting for more, until `done` holds; false when it
  // did not within the limit (a guard against a hang, not a measure).
  bool run_until(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      std::function<void()> task;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!posted_.wait_until(lock, deadline, [this] { return !tasks_.empty(); })) return false;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
    return true;
  }

  // Runs what has been posted so far, without waiting; how many ran.
  int run_posted() {
    int count = 0;
    for (;;) {
      std::function<void()> task;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (tasks_.empty()) return count;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
      ++count;
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> tasks_;
};

}  // namespace tarnix::host::testing

// The host's command thread: one thread of its own that runs the page's
// application commands one at a time, in the order they were handed to it,
// so that the main thread keeps running the window while a command takes
// its time.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace tarnix::host {

// Runs `task` on the main thread later, in the order posted; callable from
// any thread. A task posted when the main thread has stopped taking them is
// dropped.
using PostToMain = std::function<void(std::function<void()> task)>;

// What the platform needs on the command thread: `enter` runs on it before
// the first job, `leave` after the last (COM on Windows). Either may be empty.
struct ThreadSetup {
  std::function<void()> enter;
  std::function<void()> leave;
};

class CommandThread {
 public:
  explicit CommandThread(ThreadSetup setup = {});
  // Drops the jobs still waiting, waits for the one running and ends the thread.
  ~CommandThread();
  CommandThread(const CommandThread&) = delete;
  CommandThread& operator=(const CommandThread&) = delete;

  // Queues `job`; it runs on the command thread after every job queued before.
  void push(std::function<void()> job);

  // Removes the jobs that have not started; how many were removed. The job
  // running, if any, goes on.
  std::size_t drop_waiting();

 private:
  void loop(const ThreadSetup& setup);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::thread thread_;  // last: started once the members above exist
};

}  // namespace tarnix::host

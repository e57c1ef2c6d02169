/*
 * Runs queued jobs one at a time on a single worker thread. push appends under the mutex and wakes
 * the thread, which takes the front job under the lock but runs it unlocked, so a push never waits
 * for a running job.
 */
#include "desktop/host/command_thread.h"

#include <utility>

namespace tarnix::host {

CommandThread::CommandThread(ThreadSetup setup) : thread_([this, setup = std::move(setup)] { loop(setup); }) {}

CommandThread::~CommandThread() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.clear();
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void CommandThread::push(std::function<void()> job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

std::size_t CommandThread::drop_waiting() {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::size_t dropped = jobs_.size();
  jobs_.clear();
  return dropped;
}

void CommandThread::loop(const ThreadSetup& setup) {
  if (setup.enter) setup.enter();
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // This is checked before the queue, so once stopping_ is set no further job starts even if
      // some remain.
      if (stopping_) break;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
  if (setup.leave) setup.leave();
}

}  // namespace tarnix::host

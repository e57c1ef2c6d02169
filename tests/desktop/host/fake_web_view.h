// A web view behind the host's seam that only records: the scripts it was
// given, the address it loaded, and the tasks it was asked to run after a
// paint, which a test runs one at a time, as one turn of a loop each.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "desktop/host/web_view.h"

namespace tarnix::host::testing {

class FakeWebView final : public WebView {
 public:
  void add_document_script(const std::string& source) override { scripts.push_back(source); }
  void load_url(const std::string& url) override { loaded.push_back(url); }
  void run_after_paint(std::function<void()> task) override { tasks.push_back(std::move(task)); }

  // Runs the first waiting task; false when none waits.
  bool run_one() {
    if (tasks.empty()) return false;
    std::function<void()> task = std::move(tasks.front());
    tasks.pop_front();
    task();
    return true;
  }
  // Runs tasks until none waits (each may add more); how many ran.
  int run_all() {
    int count = 0;
    while (run_one()) ++count;
    return count;
  }

  std::vector<std::string> scripts;
  std::vector<std::string> loaded;
  std::deque<std::function<void()>> tasks;
};

}  // namespace tarnix::host::testing

#include "support/thread_group.h"

#include <string>
#include <system_error>

namespace orvane {

ThreadGroup::ThreadGroup(int count, const std::function<void(int)> &body) {
  threads_.reserve(static_cast<size_t>(count > 0 ? count : 0));
  for (int i = 0; i < count; ++i) {
    try {
      threads_.emplace_back(body, i);
    } catch (const std::system_error &error) {
      Join();
      throw ThreadStartError("cannot start " + std::to_string(count) + " threads: " + error.code().message());
    }
  }
}

ThreadGroup::~ThreadGroup() { Join(); }

void ThreadGroup::Join() {
  for (std::thread &thread : threads_)
    if (thread.joinable()) thread.join();
}

} // namespace orvane

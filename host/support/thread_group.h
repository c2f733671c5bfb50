// Threads started together and joined together. Starting a thread can fail
// (the system's limits on threads or memory); a group that cannot start all
// it was asked for says so as an error of the host, never by aborting.
#ifndef ORVANE_HOST_SUPPORT_THREAD_GROUP_H
#define ORVANE_HOST_SUPPORT_THREAD_GROUP_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace orvane {

// The most threads a command starts for its work: what --threads allows, and
// how many a check's steps are kept for.
inline constexpr int32_t kMostThreads = 1024;

// The size of the stack each thread's signal handlers run on, the main
// thread's (the crash report's) and every thread a group starts.
inline constexpr size_t kSignalStackBytes = 64 * 1024;

// "cannot start N threads: REASON".
class ThreadStartError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class ThreadGroup {
public:
  // Starts count threads, the i-th running body(i). When one cannot start,
  // release runs (where given: it lets go bodies that wait for threads that
  // never started), those started are joined (they run body to its end) and
  // ThreadStartError is thrown.
  ThreadGroup(int count, const std::function<void(int)> &body,
              const std::function<void()> &release = nullptr);
  // Joins every thread not joined yet.
  ~ThreadGroup();
  void Join();

  ThreadGroup(const ThreadGroup &) = delete;
  ThreadGroup &operator=(const ThreadGroup &) = delete;

private:
  std::vector<std::thread> threads_;
};

} // namespace orvane

#endif

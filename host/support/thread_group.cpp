#include "support/thread_group.h"

#ifndef _WIN32
#include <signal.h>
#endif

#include <memory>
#include <new>
#include <string>
#include <system_error>

namespace orvane {

namespace {

#ifndef _WIN32
// A stack of the thread's own for its signal handlers, while it lives, where
// it has none yet (a sanitizer's runtime gives each thread one): a handler
// installed to run on one (a crash report) then runs for a thread whose own
// stack has run out, as it does for the main thread.
class AlternateSignalStack {
public:
  AlternateSignalStack() {
    stack_t now{};
    if (sigaltstack(nullptr, &now) != 0 || (now.ss_flags & SS_DISABLE) == 0) return;
    memory_.reset(new (std::nothrow) char[kSignalStackBytes]);
    if (memory_ == nullptr) return;
    stack_t alternate{};
    alternate.ss_sp = memory_.get();
    alternate.ss_size = kSignalStackBytes;
    if (sigaltstack(&alternate, nullptr) != 0) memory_.reset();
  }
  ~AlternateSignalStack() {
    if (memory_ == nullptr) return;
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
  }
  AlternateSignalStack(const AlternateSignalStack &) = delete;
  AlternateSignalStack &operator=(const AlternateSignalStack &) = delete;

private:
  std::unique_ptr<char[]> memory_;
};
#endif

void RunOnItsOwnSignalStack(const std::function<void(int)> &body, int i) {
#ifndef _WIN32
  const AlternateSignalStack alternate;
#endif
  // (Windows reports a thread's stack overflow on that thread's own stack.)
  body(i);
}

} // namespace

ThreadGroup::ThreadGroup(int count, const std::function<void(int)> &body,
                         const std::function<void()> &release) {
  threads_.reserve(static_cast<size_t>(count > 0 ? count : 0));
  for (int i = 0; i < count; ++i) {
    try {
      threads_.emplace_back(RunOnItsOwnSignalStack, body, i);
    } catch (const std::system_error &error) {
      if (release) release();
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

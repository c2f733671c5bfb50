// A thread on which no system call gets through: a body handed to it runs
// under a filter of that thread alone, which traps every call but the two
// the thread is handed work and hands it back with, and a signal handler's
// return. The first call trapped is recorded with whose code made it, the
// body's or its guest's, and the thread stays in the trap for good, so
// that what it was running never goes on. Linux, through libseccomp; elsewhere there is none.
//
// The thread is the process's own, made when first needed and kept for the
// next body, so that only the bodies' code runs on it; one that a trap
// keeps is replaced.
#ifndef ORVANE_HOST_SUPPORT_FILTERED_THREAD_H
#define ORVANE_HOST_SUPPORT_FILTERED_THREAD_H

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace orvane {

// The filter cannot be had here: what says why (the system has no such
// filter, the kernel has no seccomp or refused the filter, a sanitizer's
// runtime makes calls of its own).
class NoSystemCallFilter : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A system call the filter trapped: plain data, which holds no memory of
// the heap's and may be copied anywhere (to memory shared with another
// process).
struct TrappedCall {
  int number = 0;            // as the kernel numbers it
  uint32_t architecture = 0; // the table it is numbered in (libseccomp's SCMP_ARCH_ value)
  // Whether it came inside a stretch the body gave to code not its own
  // (GuestCode): that code's call; otherwise the body's own.
  bool in_guest = false;
  // Whether it came in the handler of a crash on the thread, which the
  // filter kept from ending the process, and whose signal is not known
  // (see RunFiltered).
  bool in_crash_handler = false;
};

// Why no body can run under the filter in this process, or nothing when one
// may (whether the kernel takes the filter is known only when the thread
// puts it on: RunFiltered).
std::optional<std::string> WhyNoSystemCallFilter();

// Runs body(context) on the filtered thread and waits until it has ended or
// a call of it was trapped; answers that call, or nothing when the body
// ended without one. The body must make no system call of its own, take
// nothing it might have to wait for, and throw nothing: everything it needs
// is made before, and it hands its results back in memory made before.
//
// The thread a trap keeps stays where the call came, holding whatever locks
// it held: the C library's heap's, or a sanitizer allocator's, when the
// call came from inside an allocation. After a trap this function answers
// without allocating or taking a lock, and its caller must do the same
// until the process ends: memory it allocates may wait for ever on a lock
// of the kept thread's.
//
// A call that comes on the thread in the handler of a crash (a fault
// signal the thread took, whose handler the filter keeps from ending the
// process as it would) ends the process by that signal, from the calling
// thread, as the crash would have; where the signal is not known (the
// handler let its own signal in, as a sanitizer's does), the call is
// answered, marked as a crash handler's.
//
// NoSystemCallFilter when the filter cannot be had; ThreadStartError
// (thread_group.h) when the thread cannot be started. Calls from several
// threads run one after the other; never call it from a body.
std::optional<TrappedCall> RunFiltered(void (*body)(void *context), void *context);

// The call's name as the kernel's table of its architecture names it
// ("write"), "system call N" where the table has no such number, and
// " (of another architecture's table)" after the name of one that is not
// the host's own. It allocates: for a process that no trap keeps a thread
// of (the validator's, reading a call from the process that ran the body).
std::string SystemCallName(const TrappedCall &call);

// For a body, on the filtered thread: while it lives, a call trapped is the
// guest's (the code of a module the body calls), not the body's own.
class GuestCode {
public:
  GuestCode();
  ~GuestCode();
  GuestCode(const GuestCode &) = delete;
  GuestCode &operator=(const GuestCode &) = delete;
};

} // namespace orvane

#endif

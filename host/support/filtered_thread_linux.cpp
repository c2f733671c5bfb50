// The filtered thread on Linux: a seccomp filter that libseccomp builds,
// put on by the thread itself (no TSYNC: no other thread of the process is
// filtered), whose default action traps into a SIGSYS handler that records
// the call and parks the thread.
//
// What the filter lets through, and why:
// - rt_sigreturn, the return of a signal handler on the thread;
// - futex waits on the thread's request word and wakes on its answer word,
//   and no other futex call: the thread waits for work on the one and hands
//   it back on the other, and the trap handler parks the thread on the
//   first. A lock that the body or its guest waits for is a futex on an
//   address of its own, and is trapped.
// The thread never ends, so no call of a thread's end needs to get through:
// it waits for its next body, or stays parked in a trap, until the process
// ends.
#include "support/filtered_thread.h"

#include <linux/futex.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <linux/filter.h>
#include <linux/seccomp.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "support/sanitizers.h"
#include "support/seccomp_library.h"
#include "support/signal_names.h"
#include "support/thread_group.h"

#if defined(__SANITIZE_ADDRESS__) || defined(ORVANE_CLANG_ADDRESS_SANITIZER)
// Whether AddressSanitizer keeps the frames of functions on stacks of its
// own, which it maps on each thread as it first needs them.
extern "C" int __asan_option_detect_stack_use_after_return;
#define ORVANE_UNDER_ADDRESS_SANITIZER 1
#else
#define ORVANE_UNDER_ADDRESS_SANITIZER 0
#endif

namespace orvane {

namespace {

// What the thread's answer word holds besides the count of bodies it has
// ended: the thread is starting, could not put its filter on, or is kept
// by a trap.
constexpr uint32_t kStarting = 0xffffffffu;
constexpr uint32_t kStartFailed = 0xfffffffeu;
constexpr uint32_t kTrapped = 0xfffffffdu;

// The si_code of a SIGSYS that a seccomp filter raised (the kernel's
// SYS_SECCOMP, which the C library's headers do not give).
constexpr int kSeccompTrap = 1;

// The signals of a crash, at most: the table's (signal_names.h).
constexpr int kMostCrashSignals = 8;

// One filtered thread, and everything it and its trap handler touch, made
// before the filter goes on.
struct FilteredThread {
  // The count of bodies handed to the thread, which it waits on.
  std::atomic<uint32_t> request{0};
  // The count of bodies it has ended, or one of the words above; the
  // caller waits on it.
  std::atomic<uint32_t> answer{kStarting};
  void (*body)(void *) = nullptr;
  void *context = nullptr;
  // Whether the body is in its guest's code, written by the thread only,
  // read by its handler.
  std::atomic<bool> in_guest{false};
  // The trap's record, written once by the handler before it sets the
  // answer to kTrapped.
  int number = 0;
  uint32_t architecture = 0;
  bool trapped_in_guest = false;
  int crash_signal = 0;    // the crash whose handler the call came in, or 0
  bool in_handler = false; // the call came in a signal handler (a crash's)
  // What the thread could not do to put its filter on (an errno).
  int start_error = 0;
  int crash_signals[kMostCrashSignals] = {};
  int crash_signal_count = 0;
  std::vector<sock_filter> program;
  std::unique_ptr<char[]> signal_stack;
  pid_t process = 0; // the process the thread runs in
};

thread_local FilteredThread *this_thread = nullptr;

static_assert(std::atomic<uint32_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the trap handler writes the thread's atomics");

long Futex(std::atomic<uint32_t> &word, int operation, uint32_t value) {
  return syscall(SYS_futex, reinterpret_cast<uint32_t *>(&word), operation, value, nullptr, nullptr, 0);
}

void Wake(std::atomic<uint32_t> &word) { Futex(word, FUTEX_WAKE_PRIVATE, INT_MAX); }

// Waits while word holds value (or until a spurious wake-up).
void WaitWhile(std::atomic<uint32_t> &word, uint32_t value) { Futex(word, FUTEX_WAIT_PRIVATE, value); }

// The action SIGSYS had before the trap handler, for a SIGSYS that no
// filter raised: it is put back and the signal raised again.
struct sigaction previous_trap_action;

void OnTrap(int signal, siginfo_t *info, void *context);

bool TrapHandlerInstalled() {
  struct sigaction now {};
  return sigaction(SIGSYS, nullptr, &now) == 0 && (now.sa_flags & SA_SIGINFO) != 0 &&
         now.sa_sigaction == OnTrap;
}

// Puts the trap handler on SIGSYS, unless it is there; what was there is
// kept for the SIGSYS that no filter raises.
void InstallTrapHandler() {
  if (TrapHandlerInstalled()) return;
  struct sigaction action {};
  action.sa_sigaction = OnTrap;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  sigaction(SIGSYS, &action, &previous_trap_action);
}

// The crash signal that the context of a trap blocked: the thread blocks
// none of them but while it runs one's handler (unless the handler lets its
// own signal in, as a sanitizer's does).
int CrashBlocked(const FilteredThread &thread, const ucontext_t &context) {
  for (int i = 0; i < thread.crash_signal_count; ++i)
    if (sigismember(&context.uc_sigmask, thread.crash_signals[i]) == 1) return thread.crash_signals[i];
  return 0;
}

// The stack pointer of a trap's context; 0 where this file does not know
// the processor's registers.
uintptr_t StackPointer(const ucontext_t &context) {
#if defined(__x86_64__)
  return static_cast<uintptr_t>(context.uc_mcontext.gregs[REG_RSP]);
#elif defined(__i386__)
  return static_cast<uintptr_t>(context.uc_mcontext.gregs[REG_ESP]);
#elif defined(__aarch64__)
  return static_cast<uintptr_t>(context.uc_mcontext.sp);
#else
  static_cast<void>(context);
  return 0;
#endif
}

// Whether the context of a trap ran on the thread's signal stack, where
// only its handlers run: the crash handlers, since it takes no other signal.
bool OnSignalStack(const FilteredThread &thread, const ucontext_t &context) {
  const uintptr_t sp = StackPointer(context), base = reinterpret_cast<uintptr_t>(thread.signal_stack.get());
  return sp > base && sp - base <= kSignalStackBytes;
}

void OnTrap(int signal, siginfo_t *info, void *context) {
  FilteredThread *const thread = this_thread;
  if (thread == nullptr || info == nullptr || info->si_code != kSeccompTrap) {
    sigaction(signal, &previous_trap_action, nullptr);
    raise(signal);
    return;
  }
  thread->number = info->si_syscall;
  thread->architecture = info->si_arch;
  thread->trapped_in_guest = thread->in_guest.load(std::memory_order_relaxed);
  if (context != nullptr) {
    const ucontext_t &interrupted = *static_cast<const ucontext_t *>(context);
    thread->crash_signal = CrashBlocked(*thread, interrupted);
    thread->in_handler = thread->crash_signal != 0 || OnSignalStack(*thread, interrupted);
  }
  thread->answer.store(kTrapped, std::memory_order_release);
  Wake(thread->answer);
  // Parked for good: the call is not made, and what made it never goes on.
  while (true) WaitWhile(thread->request, thread->request.load(std::memory_order_relaxed));
}

// The filter for thread, as libseccomp builds it: every call trapped but
// those the file's comment lists. NoSystemCallFilter when libseccomp
// cannot build it; ThreadStartError when the program cannot be read back.
std::vector<sock_filter> BuildProgram(FilteredThread &thread) {
  const SeccompLibrary &seccomp = Seccomp();
  const std::unique_ptr<void, void (*)(scmp_filter_ctx)> filter(seccomp.init(SCMP_ACT_TRAP), seccomp.release);
  if (filter == nullptr) throw NoSystemCallFilter("libseccomp cannot make a filter");
  const auto address = [](const std::atomic<uint32_t> &word) {
    return static_cast<scmp_datum_t>(reinterpret_cast<uintptr_t>(&word));
  };
  // Argument argument of the call equals value (libseccomp's SCMP_A0 and
  // the like, with every field given, as clang's warnings want).
  const auto equals = [](unsigned argument, scmp_datum_t value) {
    return scmp_arg_cmp{argument, SCMP_CMP_EQ, value, 0};
  };
  // A call of another architecture's table (an x86-64 process may make
  // 32-bit calls) is trapped too.
  int failed = seccomp.attr_set(filter.get(), SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_TRAP);
  failed = failed != 0 ? failed : seccomp.rule_add(filter.get(), SCMP_ACT_ALLOW, SCMP_SYS(rt_sigreturn), 0);
  failed = failed != 0 ? failed
                       : seccomp.rule_add(filter.get(), SCMP_ACT_ALLOW, SCMP_SYS(futex), 2,
                                          equals(0, address(thread.request)), equals(1, FUTEX_WAIT_PRIVATE));
  failed = failed != 0 ? failed
                       : seccomp.rule_add(filter.get(), SCMP_ACT_ALLOW, SCMP_SYS(futex), 2,
                                          equals(0, address(thread.answer)), equals(1, FUTEX_WAKE_PRIVATE));
  if (failed != 0)
    throw NoSystemCallFilter(std::string("libseccomp cannot build the filter: ") + strerror(-failed));
  // libseccomp writes the program to a descriptor; it is read back here, so
  // that the thread puts it on without a call of libseccomp's.
  const int fd = memfd_create("orvane-filter", MFD_CLOEXEC);
  if (fd < 0) throw ThreadStartError(std::string("cannot make the thread's filter: ") + strerror(errno));
  struct Closed {
    int fd;
    ~Closed() { close(fd); }
  } closed{fd};
  if ((failed = seccomp.export_bpf(filter.get(), fd)) != 0)
    throw NoSystemCallFilter(std::string("libseccomp cannot export the filter: ") + strerror(-failed));
  struct stat written {};
  if (fstat(fd, &written) != 0 || written.st_size <= 0 ||
      written.st_size % static_cast<off_t>(sizeof(sock_filter)) != 0)
    throw ThreadStartError("cannot read the thread's filter back");
  std::vector<sock_filter> program(static_cast<size_t>(written.st_size) / sizeof(sock_filter));
  const size_t bytes = program.size() * sizeof(sock_filter);
  if (pread(fd, program.data(), bytes, 0) != static_cast<ssize_t>(bytes))
    throw ThreadStartError("cannot read the thread's filter back");
  return program;
}

// On the thread: a stack for its signal handlers, no signal but SIGSYS and
// a crash's, and the filter on. 0, or the errno of what failed.
int PutFilterOn(FilteredThread &thread) {
  stack_t alternate{};
  alternate.ss_sp = thread.signal_stack.get();
  alternate.ss_size = kSignalStackBytes;
  if (sigaltstack(&alternate, nullptr) != 0) return errno;
  sigset_t blocked;
  sigfillset(&blocked);
  sigdelset(&blocked, SIGSYS);
  for (int i = 0; i < thread.crash_signal_count; ++i) sigdelset(&blocked, thread.crash_signals[i]);
  if (const int error = pthread_sigmask(SIG_SETMASK, &blocked, nullptr)) return error;
  // A filter needs no new privileges for the thread (its own, not the
  // process's), unless the process may give itself any.
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return errno;
  sock_fprog program{};
  program.len = static_cast<unsigned short>(thread.program.size());
  program.filter = thread.program.data();
  if (prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program, 0, 0) != 0) return errno;
  return 0;
}

void *FilteredMain(void *argument) {
  FilteredThread &thread = *static_cast<FilteredThread *>(argument);
  this_thread = &thread;
  if (const int error = PutFilterOn(thread)) {
    thread.start_error = error;
    thread.answer.store(kStartFailed, std::memory_order_release);
    Wake(thread.answer);
    return nullptr;
  }
  // From here on the filter holds: atomics, and the two futex calls.
  uint32_t ended = 0;
  thread.answer.store(ended, std::memory_order_release);
  Wake(thread.answer);
  while (true) {
    uint32_t request;
    while ((request = thread.request.load(std::memory_order_acquire)) == ended)
      WaitWhile(thread.request, ended);
    thread.body(thread.context);
    ended = request;
    thread.answer.store(ended, std::memory_order_release);
    Wake(thread.answer);
  }
}

// Waits until the thread's answer is no longer awaited; answers it.
uint32_t AwaitAnswer(FilteredThread &thread, uint32_t awaited) {
  uint32_t answer;
  while ((answer = thread.answer.load(std::memory_order_acquire)) == awaited)
    WaitWhile(thread.answer, answer);
  return answer;
}

// A new filtered thread, running and filtered.
FilteredThread *StartFilteredThread() {
  auto thread = std::make_unique<FilteredThread>();
  for (const int signal : SignalsMeaning(SignalMeaning::Crash))
    if (thread->crash_signal_count < kMostCrashSignals)
      thread->crash_signals[thread->crash_signal_count++] = signal;
  thread->program = BuildProgram(*thread);
  thread->signal_stack.reset(new char[kSignalStackBytes]);
  thread->process = getpid();
  InstallTrapHandler();
  // Started with every signal blocked, so that none comes to it before it
  // chooses its own.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  pthread_t handle;
  const int error = pthread_create(&handle, nullptr, FilteredMain, thread.get());
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (error != 0) throw ThreadStartError(std::string("cannot start a filtered thread: ") + strerror(error));
  if (AwaitAnswer(*thread, kStarting) == kStartFailed) {
    pthread_join(handle, nullptr);
    throw NoSystemCallFilter(std::string("the kernel refused the filter: ") + strerror(thread->start_error));
  }
  pthread_detach(handle);
  return thread.release();
}

std::mutex running;
// The process's filtered thread, ready for a body; null before the first
// or after a trap kept it.
FilteredThread *ready = nullptr;

} // namespace

std::optional<std::string> WhyNoSystemCallFilter() {
#if ORVANE_UNDER_THREAD_SANITIZER
  return std::string("ThreadSanitizer's runtime makes system calls of its own on every thread");
#endif
#if ORVANE_UNDER_ADDRESS_SANITIZER
  if (__asan_option_detect_stack_use_after_return != 0)
    return std::string(
        "AddressSanitizer maps its stacks for use after return on each thread as it needs them");
#endif
  if (prctl(PR_GET_SECCOMP, 0, 0, 0, 0) < 0 && errno == EINVAL)
    return std::string("this kernel has no seccomp");
  try {
    Seccomp();
  } catch (const NoSystemCallFilter &error) {
    return std::string(error.what());
  }
  return std::nullopt;
}

std::optional<TrappedCall> RunFiltered(void (*body)(void *), void *context) {
  if (const std::optional<std::string> why = WhyNoSystemCallFilter()) throw NoSystemCallFilter(*why);
  const std::lock_guard<std::mutex> one_at_a_time(running);
  // A copy of the process that fork made has no thread of its parent's.
  if (ready == nullptr || ready->process != getpid()) ready = StartFilteredThread();
  InstallTrapHandler();
  FilteredThread &thread = *ready;
  const uint32_t handed = thread.request.load(std::memory_order_relaxed) + 1;
  thread.body = body;
  thread.context = context;
  thread.request.store(handed, std::memory_order_release);
  Wake(thread.request);
  if (AwaitAnswer(thread, handed - 1) != kTrapped) return std::nullopt;
  // The thread stays in the trap: the next body gets a new one.
  ready = nullptr;
  if (const int crash = thread.crash_signal) {
    // The crash's handler could not end the process; it ends as by the
    // signal's default. (A handler that let its own signal in leaves the
    // signal unknown: the call is answered, as one of a crash's handler.)
    signal(crash, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, crash);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(crash);
    std::abort();
  }
  TrappedCall call;
  call.number = thread.number;
  call.architecture = thread.architecture;
  call.in_guest = thread.trapped_in_guest;
  call.in_crash_handler = thread.in_handler;
  return call;
}

std::string SystemCallName(const TrappedCall &call) {
  const std::string number = "system call " + std::to_string(call.number);
  try {
    const SeccompLibrary &seccomp = Seccomp();
    char *const name = seccomp.syscall_resolve_num_arch(call.architecture, call.number);
    std::string text = name != nullptr ? name : number;
    std::free(name);
    if (call.architecture != seccomp.arch_native()) text += " (of another architecture's table)";
    return text;
  } catch (const NoSystemCallFilter &) {
    // No libseccomp in this process: the number alone.
    return number;
  }
}

GuestCode::GuestCode() {
  if (FilteredThread *const thread = this_thread) thread->in_guest.store(true, std::memory_order_relaxed);
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

GuestCode::~GuestCode() {
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (FilteredThread *const thread = this_thread) thread->in_guest.store(false, std::memory_order_relaxed);
}

} // namespace orvane

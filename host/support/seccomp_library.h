// libseccomp, opened when a thread is first put under a system call filter
// rather than linked, so that the host runs on a machine without it. Each
// function the filter needs is looked up by its name and checked.
#ifndef ORVANE_HOST_SUPPORT_SECCOMP_LIBRARY_H
#define ORVANE_HOST_SUPPORT_SECCOMP_LIBRARY_H

#include <seccomp.h>

namespace orvane {

// The functions of libseccomp the filtered thread calls, by their names
// without "seccomp_": one list, which the table and its look-up both follow.
#define ORVANE_SECCOMP_FUNCTIONS(F)                                                                          \
  F(init)                                                                                                    \
  F(release)                                                                                                 \
  F(attr_set)                                                                                                \
  F(rule_add)                                                                                                \
  F(export_bpf)                                                                                              \
  F(arch_native)                                                                                             \
  F(syscall_resolve_num_arch)

// One pointer of libseccomp's own type for each function of the list.
struct SeccompLibrary {
#define ORVANE_SECCOMP_POINTER(name) decltype(&::seccomp_##name) name = nullptr;
  ORVANE_SECCOMP_FUNCTIONS(ORVANE_SECCOMP_POINTER)
#undef ORVANE_SECCOMP_POINTER
};

// The file the system's loader is asked for: libseccomp's name on every
// Linux since libseccomp 2.0.
constexpr const char *kSeccompLibraryName = "libseccomp.so.2";

// libseccomp, opened on first use and kept for the life of the process.
// NoSystemCallFilter (filtered_thread.h) naming the library and what is
// wrong when it cannot be opened, or lacks one of the functions; the next
// call tries again.
const SeccompLibrary &Seccomp();

} // namespace orvane

#endif

// The end of every process a check started on Linux: its process group, and
// the processes that left it and that the validator, a subreaper, adopted.
#ifndef ORVANE_HOST_VALIDATE_RUNNERS_REAPER_POSIX_H
#define ORVANE_HOST_VALIDATE_RUNNERS_REAPER_POSIX_H

#include <sys/types.h>

#include <vector>

namespace orvane {

// A process as /proc tells it apart from a later one given the same id.
struct ProcessId {
  pid_t pid;
  unsigned long long start; // clock ticks after boot
  bool operator==(const ProcessId &other) const { return pid == other.pid && start == other.start; }
};

// Makes the processes a check orphans this process's children, so that it
// can end them.
void AdoptOrphans();

// The children of this process, from /proc.
std::vector<ProcessId> Children();

// Ends the check's process group, then every process the check left behind
// that this process has become the parent of (daemons, orphans), until none
// is left; the children this process had before the check (before) are
// not the check's.
void EndEverythingOf(pid_t group, const std::vector<ProcessId> &before);

} // namespace orvane

#endif

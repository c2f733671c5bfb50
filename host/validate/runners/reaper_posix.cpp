/*
 * Finds and kills what a check leaves running. AdoptOrphans has to come before the check's
 * processes are orphaned, so that they become children here and Children lists them.
 * EndEverythingOf then lists, kills and reaps in rounds, since each death can hand over further
 * orphans.
 */
#include "validate/runners/reaper_posix.h"

#include <dirent.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace orvane {

void AdoptOrphans() { prctl(PR_SET_CHILD_SUBREAPER, 1); }

std::vector<ProcessId> Children() {
  std::vector<ProcessId> children;
  const pid_t self = getpid();
  DIR *proc = opendir("/proc");
  if (proc == nullptr) return children;
  while (const dirent *entry = readdir(proc)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
    // Names that are not numbers, such as self, come out of atoi as 0.
    if (pid <= 0) continue;
    const std::string path = std::string("/proc/") + entry->d_name + "/stat";
    std::FILE *file = std::fopen(path.c_str(), "r");
    if (file == nullptr) continue;
    char stat[1024];
    const size_t n = std::fread(stat, 1, sizeof stat - 1, file);
    std::fclose(file);
    stat[n] = '\0';
    // "pid (name) state ppid ... starttime (the 22nd field)": the name may
    // hold anything but ends at the last ')'.
    const char *close = std::strrchr(stat, ')');
    char state = 0;
    int parent = 0;
    unsigned long long start = 0;
    // Starred fields are skipped and not counted, so 3 means state, parent and start were all
    // read.
    if (close != nullptr &&
        std::sscanf(close + 1,
                    " %c %d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu", &state,
                    &parent, &start) == 3 &&
        parent == self)
      children.push_back(ProcessId{pid, start});
  }
  closedir(proc);
  return children;
}

void EndEverythingOf(pid_t group, const std::vector<ProcessId> &before) {
  kill(-group, SIGKILL);
  for (int round = 0; round < 1000; ++round) {
    // A zombie keeps its /proc entry, so the dead are reaped before the list is taken.
    while (waitpid(-1, nullptr, WNOHANG) > 0) {}
    std::vector<ProcessId> left = Children();
    left.erase(std::remove_if(left.begin(), left.end(),
                              [&](const ProcessId &child) {
                                return std::find(before.begin(), before.end(), child) != before.end();
                              }),
               left.end());
    if (left.empty()) return;
    // All are sent the signal before the first wait, which blocks until that child is gone.
    for (const ProcessId &child : left) kill(child.pid, SIGKILL);
    for (const ProcessId &child : left) waitpid(child.pid, nullptr, 0);
  }
}

} // namespace orvane

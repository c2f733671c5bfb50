// What a validation run gives every check it runs: the module, how strict
// and how seeded, and how the checks run. These are the values of the
// options that shape the checks' verdicts, which the request also holds as
// the command line gave them (verdict_options.h).
#ifndef ORVANE_HOST_VALIDATE_MODEL_CHECK_OPTIONS_H
#define ORVANE_HOST_VALIDATE_MODEL_CHECK_OPTIONS_H

#include <cstdint>
#include <string>

#include "runtime/host_table.h"

namespace orvane {

struct CheckOptions {
  std::string folder;
  HostOptions host;   // the module's name, and the version every check loads it at
  int strictness = 5; // which checks run and how hard (the command line gives its range)
  uint64_t seed = 1;
  int threads = 0; // 0: all cores
  double timeout = 30.0;
  // Every check in this process, one after the other, for a debugger: a
  // crash or a hang of the module is then the run's, and no timeout holds.
  bool in_process = false;
};

} // namespace orvane

#endif

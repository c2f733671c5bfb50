// orvane-host validate: loads a shader module and tries it at rising
// strictness: cold and warm loads, the entry's every action and callbacks in
// many orders, the node's lifecycle, random and adversarial samples, many
// threads on one node, and what the module holds and releases.
#ifndef ORVANE_HOST_VALIDATE_VALIDATOR_H
#define ORVANE_HOST_VALIDATE_VALIDATOR_H

#include <cstdint>
#include <cstdio>
#include <string>

#include "runtime/module.h"

namespace orvane {

struct ValidateOptions {
  std::string folder;
  HostOptions host;   // the version is set by each check itself
  int strictness = 5; // 1 to 10
  uint64_t seed = 1;
  int threads = 0; // 0: all cores
};

struct ValidateSummary {
  int passed = 0;
  int failed = 0;
};

// Runs every check, writing one line per check to out:
// "PASS: what" or "FAIL: what: expected ..., saw ...", then a summary line.
ValidateSummary Validate(const ValidateOptions &options, std::FILE *out);

} // namespace orvane

#endif

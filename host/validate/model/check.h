// One check of orvane-host validate: what it is called, how strict a run
// must be to run it, what it needs of the module, and the body that finds a
// fault or none. The checks are tables, one row a check, by topic
// (checks/all_checks.h); each check runs on a module it loads itself,
// through a CheckContext (checks/check_context.h), and a CheckRunner runs it
// (runners/check_runner.h).
#ifndef ORVANE_HOST_VALIDATE_MODEL_CHECK_H
#define ORVANE_HOST_VALIDATE_MODEL_CHECK_H

#include <optional>
#include <stdexcept>
#include <string>

namespace orvane {

// What a check found wrong: what was expected, and what was seen.
struct Fault {
  std::string expected;
  std::string seen;
};
using Verdict = std::optional<Fault>;
inline Verdict Expected(const std::string &expected, const std::string &seen) {
  return Fault{expected, seen};
}

// What a check throws when what it needs cannot be had here (in this
// process, on this system), saying what it needs: the check is skipped,
// "needs " and what.
class CheckNeeds : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// What a check throws when the host's own code kept it from a verdict:
// a host error, naming what failed.
class HostCannotRun : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// What a check needs before it can say anything; without it, it is skipped.
enum class Needs {
  Nothing,           // it loads the module itself
  Shader,            // a started module with a registered shader
  FresnelParameters, // and a description that declares FRESNEL_IOR and FRESNEL_INVERT
};

class CheckContext;

struct Check {
  const char *id;    // short, kebab-case: what --only and --skip take
  const char *title; // the sentence the PASS and FAIL lines show
  int level;         // the lowest strictness that runs it
  Needs needs;
  Verdict (*run)(CheckContext &context);
  // Whether what the module leaves at unload is this check's to judge; the
  // other checks say nothing of it, so that one leak is one failure.
  bool judges_release = false;
};

} // namespace orvane

#endif

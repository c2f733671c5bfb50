// The apart runner: each check in a process of its own, so that a module
// that crashes, hangs, prints or forks in it fails that check and nothing
// more.
#ifndef ORVANE_HOST_VALIDATE_RUNNERS_APART_RUNNER_H
#define ORVANE_HOST_VALIDATE_RUNNERS_APART_RUNNER_H

#include <memory>
#include <string>
#include <vector>

#include "validate/runners/check_runner.h"

namespace orvane {

// The apart runner runs each check in a process of its own and waits at
// most options.timeout seconds for it to answer and end. The answer comes
// back on a channel of its own, a pipe, as one frame (result_frames.h): the
// run's random token, the length, then the encoded result; bytes outside a
// frame are ignored, so a module writing to any descriptor cannot give an
// answer. A process that dies of a signal or an exception gives Crashed
// ("the module crashed (SIGSEGV)"), one that ends itself gives Crashed with
// its exit status, one that ends without a whole frame Crashed "ended
// without an answer (exit status N)", and one that does not end in time
// (the time it ran: on Linux, none while a job stop, Ctrl-Z, holds it with
// the validator) is killed and gives TimedOut ("no answer within N s");
// each of those names the step the check was at where the host can read it
// ("during Output of the samples line '…'"; on Windows a crash only, which
// the child reports on its way out). Every process the check started ends with it. What the host
// itself cannot do for the check (a pipe, a process) gives HostError, and
// so, on Linux, does a signal another process sent the check's process that
// ended it, one of those the signal table (support/signal_names.h) holds for
// an end from outside ("its process was ended by SIGTERM from process N,
// outside the check"): the child notes the sender on the shared page. A
// signal the check's process sends itself, and every fault, stays Crashed;
// so does a crash signal sent from outside, whose handler would take the
// sanitizers' place.
// What running apart holds against, and what it does not, validate's help
// says (cli/validate_command.cpp). Its limit is where the module's code
// runs: in the check's process, where it can read the token, the shared
// page and everything the check holds, and write a passing frame of its own.
// - The Linux host forks: the child leads a process group of its own and
//   runs the check (RunCheckInChild), leaving its steps on a page it shares
//   with the validator; what it prints comes back on a pipe the validator
//   drains, keeping the first 64 KiB. At the check's end the group is
//   killed, and so is any process that left the group (a daemon) and became
//   the validator's child during the check: the validator is a subreaper.
//   A child the validator had before the check is left alone.
// - The Windows host starts its own executable again for the one check,
//   `orvane-host validate --run-check ID --result-handle H --result-token -`
//   with the run's options, in a job object that kills it and all it starts
//   when the check ends or the validator dies (RunCheckInChild). The token
//   is not on the command line: the child reads it from its standard input,
//   a pipe the validator writes it to and closes.
#ifdef _WIN32
// A check's process is started with option_words after its own
// ("--seed=1", …).
std::unique_ptr<CheckRunner> NewApartRunner(std::vector<std::string> option_words);
#else
std::unique_ptr<CheckRunner> NewApartRunner();
#endif

} // namespace orvane

#endif

// The failing samples of the check under way (model/failing_samples.h),
// kept as the check finds them: each sample with what was expected and seen
// there once, the first kMostFailingSamples of them within
// kMostFailingSampleBytes, the rest counted. A process runs one check at a
// time, so one keeper serves them all: it is emptied as a check's context is
// made, and taken when the check fails (RunCheck). Any of the check's threads
// may keep a sample but the one under a system call filter, since keeping
// takes a lock and memory.
#ifndef ORVANE_HOST_VALIDATE_CHECKS_FAILING_SAMPLE_KEEPER_H
#define ORVANE_HOST_VALIDATE_CHECKS_FAILING_SAMPLE_KEEPER_H

#include <string>

#include "samples/sample_lines.h"
#include "validate/model/failing_samples.h"

namespace orvane {

// Keeps as_run, the sample as the check ran it (with the index and invert
// switch its node held), with what was expected there and what was seen,
// each as a fault says it ("the reference grey 0.9467456", "0.053254426, 35
// units in the last place apart").
void KeepFailingSample(const SampleLine &as_run, const std::string &expected, const std::string &seen);

// A failing sample found and not kept: counted with those beyond the bound.
void CountFailingSample();

// What was kept since the last call; nothing is kept after it.
FailingSamples TakeFailingSamples();

} // namespace orvane

#endif

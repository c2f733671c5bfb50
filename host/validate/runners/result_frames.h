// The frames a check's process answers in, on a channel of its own: the
// run's random token, the length, then the payload, so that bytes outside
// a frame, or a frame without the token, are no answer.
#ifndef ORVANE_HOST_VALIDATE_RUNNERS_RESULT_FRAMES_H
#define ORVANE_HOST_VALIDATE_RUNNERS_RESULT_FRAMES_H

#include <optional>
#include <string>

#include "samples/sample_lines.h"
#include "validate/model/check_status.h"

namespace orvane {

// A fresh random token for one check's frame: 32 hexadecimal digits.
std::string NewResultToken();
// The frame that carries result: "ORVANE-RESULT <token> <length>\n" and the
// encoded result of that length: its status, its message and its failing
// samples.
std::string ResultFrame(const std::string &token, const CheckResult &result);
// The first whole frame with token in bytes; false when there is none. Its
// failing samples must be samples lines, no more than a check keeps; each is
// written back as this host writes the sample it reads.
bool FindResultFrame(const std::string &bytes, const std::string &token, CheckResult &result);
// The step a check's process was at when it crashed: the step's text
// (journal/steps.h), "" for none, and its sample when it was Output's.
struct CrashStep {
  std::string text;
  std::optional<SampleLine> sample;
};
// The frame that carries it, where no memory is shared with the process
// (Windows): "ORVANE-STEP <token> <length>\n", the step's text, and after a
// line break the sample's line.
std::string StepFrame(const std::string &token, const CrashStep &step);
// The step of the first whole step frame with token in bytes, or none.
CrashStep FindStepFrame(const std::string &bytes, const std::string &token);

} // namespace orvane

#endif

// The frames a check's process answers in, on a channel of its own: the
// run's random token, the length, then the payload, so that bytes outside
// a frame, or a frame without the token, are no answer.
#ifndef ORVANE_HOST_VALIDATE_RUNNERS_RESULT_FRAMES_H
#define ORVANE_HOST_VALIDATE_RUNNERS_RESULT_FRAMES_H

#include <string>

#include "validate/model/check_status.h"

namespace orvane {

// A fresh random token for one check's frame: 32 hexadecimal digits.
std::string NewResultToken();
// The frame that carries result: "ORVANE-RESULT <token> <length>\n" and the
// encoded result of that length.
std::string ResultFrame(const std::string &token, const CheckResult &result);
// The first whole frame with token in bytes; false when there is none.
bool FindResultFrame(const std::string &bytes, const std::string &token, CheckResult &result);
// The frame that carries the step a check's process was at when it crashed,
// where no memory is shared with it (Windows): "ORVANE-STEP <token>
// <length>\n" and the step's text.
std::string StepFrame(const std::string &token, const std::string &step);
// The step of the first whole step frame with token in bytes, or "".
std::string FindStepFrame(const std::string &bytes, const std::string &token);

} // namespace orvane

#endif

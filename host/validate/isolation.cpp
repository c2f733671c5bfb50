#include "validate/isolation.h"

#include <cstdio>
#include <cstring>

#include "support/output_file.h"

namespace orvane {

namespace {

// The statuses' letters, in the order of CheckStatus.
const char kStatusLetters[] = "PFCTSH";

} // namespace

std::string EncodeResult(const CheckResult &result) {
  return std::string(1, kStatusLetters[static_cast<int>(result.status)]) + result.message;
}

bool DecodeResult(const std::string &text, CheckResult &result) {
  if (text.empty() || text[0] == '\0') return false;
  const char *letter = std::strchr(kStatusLetters, text[0]);
  if (letter == nullptr) return false;
  result.status = static_cast<CheckStatus>(letter - kStatusLetters);
  result.message = text.substr(1);
  return true;
}

int RunCheckInChild(const CheckSpec &check, const ValidateOptions &options) {
  CheckResult result;
  try {
    result = RunCheck(check, options);
  } catch (const std::exception &error) {
    result = CheckResult{CheckStatus::Failed, std::string("expected the check to run, saw ") + error.what()};
  }
  WriteStandardOutput(EncodeResult(result));
  return 0;
}

} // namespace orvane

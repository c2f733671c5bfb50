#include "validate/isolation.h"

#include <chrono>
#include <cstring>
#include <random>

#include "support/numbers.h"
#include "support/quote.h"

namespace orvane {

namespace {

// The statuses' letters, in the order of CheckStatus.
const char kStatusLetters[] = "PFCTSHI";

const char kFrameMark[] = "ORVANE-RESULT ";

// The lines of a check's output shown, and the characters of each.
constexpr size_t kShownLines = 4;
constexpr size_t kShownLineBytes = 120;

// The status's letter, U or - for whether the module was unavailable, then
// the message.
std::string EncodeResult(const CheckResult &result) {
  return std::string(1, kStatusLetters[static_cast<int>(result.status)]) +
         (result.module_unavailable ? "U" : "-") + result.message;
}

bool DecodeResult(const std::string &text, CheckResult &result) {
  if (text.size() < 2 || text[0] == '\0') return false;
  const char *letter = std::strchr(kStatusLetters, text[0]);
  if (letter == nullptr || (text[1] != 'U' && text[1] != '-')) return false;
  result.status = static_cast<CheckStatus>(letter - kStatusLetters);
  result.module_unavailable = text[1] == 'U';
  result.message = text.substr(2);
  return true;
}

} // namespace

CheckResult ResultOfChild(const ChildEnd &end, const std::string &bytes, const std::string &token,
                          double timeout) {
  switch (end.way) {
  case ChildEnd::Way::Interrupted: return CheckResult{CheckStatus::Interrupted, "the validator was stopped"};
  case ChildEnd::Way::TimedOut:
    return CheckResult{CheckStatus::TimedOut, "no answer within " + FormatNumber(timeout) + " s"};
  case ChildEnd::Way::Crashed:
    return CheckResult{CheckStatus::Crashed, "the module crashed (" + end.crash + ")"};
  case ChildEnd::Way::Exited: break;
  }
  if (end.status != 0)
    return CheckResult{CheckStatus::Crashed,
                       "the module ended the process (exit status " + std::to_string(end.status) + ")"};
  CheckResult result;
  if (!FindResultFrame(bytes, token, result))
    return CheckResult{CheckStatus::Crashed, "the check's process ended without an answer (exit status 0)"};
  return result;
}

std::string NewResultToken() {
  std::random_device device;
  // The clock as well, where a runtime's random device is weak.
  std::seed_seq seed{device(), device(), device(), device(),
                     static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count())};
  std::mt19937_64 random(seed);
  const char digits[] = "0123456789abcdef";
  std::string token;
  for (int i = 0; i < 32; ++i) token += digits[random() & 15];
  return token;
}

std::string ResultFrame(const std::string &token, const CheckResult &result) {
  const std::string payload = EncodeResult(result);
  return kFrameMark + token + " " + std::to_string(payload.size()) + "\n" + payload;
}

bool FindResultFrame(const std::string &bytes, const std::string &token, CheckResult &result) {
  const std::string head = kFrameMark + token + " ";
  for (size_t at = bytes.find(head); at != std::string::npos; at = bytes.find(head, at + 1)) {
    size_t p = at + head.size();
    uint64_t length = 0;
    size_t digits = 0;
    for (; p < bytes.size() && bytes[p] >= '0' && bytes[p] <= '9' && digits < 12; ++p, ++digits)
      length = length * 10 + static_cast<uint64_t>(bytes[p] - '0');
    if (digits == 0 || p >= bytes.size() || bytes[p] != '\n') continue;
    ++p;
    if (length > bytes.size() - p) continue; // not whole
    if (DecodeResult(bytes.substr(p, static_cast<size_t>(length)), result)) return true;
  }
  return false;
}

std::string ShownOutput(const std::string &printed) {
  std::string shown;
  size_t lines = 0, start = 0;
  while (start < printed.size()) {
    size_t end = printed.find('\n', start);
    if (end == std::string::npos) end = printed.size();
    if (lines < kShownLines)
      shown += "    | " + CutAt(Escaped(printed.substr(start, end - start)), kShownLineBytes) + "\n";
    ++lines;
    start = end + 1;
  }
  if (lines > kShownLines) shown += "    | (" + std::to_string(lines - kShownLines) + " more lines)\n";
  return shown;
}

} // namespace orvane

#include "validate/isolation.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>

#include "support/numbers.h"
#include "support/quote.h"
#include "validate/steps.h"

namespace orvane {

namespace {

const char kFrameMark[] = "ORVANE-RESULT ";
const char kStepMark[] = "ORVANE-STEP ";

// The lines of a check's output shown, and the characters of each.
constexpr size_t kShownLines = 4;
constexpr size_t kShownLineCharacters = 120;
// The most of what a check's process printed that is kept: more than the
// lines shown can hold.
constexpr size_t kKeptPrintedBytes = 64u << 10;

// The most of the result pipe's bytes kept while no frame is whole.
constexpr size_t kMaxPipeBytes = 4u << 20;

// The status's letter, U or - for whether the module was unavailable, then
// the message.
std::string EncodeResult(const CheckResult &result) {
  return std::string(1, RowOf(result.status).letter) + (result.module_unavailable ? "U" : "-") +
         result.message;
}

bool DecodeResult(const std::string &text, CheckResult &result) {
  if (text.size() < 2 || (text[1] != 'U' && text[1] != '-')) return false;
  const StatusRow *row = nullptr;
  for (const StatusRow &each : kStatusRows)
    if (each.letter == text[0]) row = &each;
  if (row == nullptr) return false;
  result.status = row->status;
  result.module_unavailable = text[1] == 'U';
  result.message = text.substr(2);
  return true;
}

// "<mark><token> <length>\n" and the payload of that length.
std::string Frame(const char *mark, const std::string &token, const std::string &payload) {
  return mark + token + " " + std::to_string(payload.size()) + "\n" + payload;
}

// Hands the payload of each whole frame with mark and token in bytes to
// accept, in order, until it accepts one; false when none was accepted.
template <typename Accept>
bool FindFrame(const std::string &bytes, const char *mark, const std::string &token, Accept accept) {
  const std::string head = mark + token + " ";
  for (size_t at = bytes.find(head); at != std::string::npos; at = bytes.find(head, at + 1)) {
    size_t p = at + head.size();
    uint64_t length = 0;
    size_t digits = 0;
    for (; p < bytes.size() && bytes[p] >= '0' && bytes[p] <= '9' && digits < 12; ++p, ++digits)
      length = length * 10 + static_cast<uint64_t>(bytes[p] - '0');
    if (digits == 0 || p >= bytes.size() || bytes[p] != '\n') continue;
    ++p;
    if (length > bytes.size() - p) continue; // not whole
    if (accept(bytes.substr(p, static_cast<size_t>(length)))) return true;
  }
  return false;
}

} // namespace

ChildEnd EndOfChild(bool stopped, bool timed_out, const std::string &crash, long long status) {
  ChildEnd end;
  if (stopped)
    end.way = ChildEnd::Way::Interrupted;
  else if (timed_out)
    end.way = ChildEnd::Way::TimedOut;
  else if (!crash.empty())
    end.way = ChildEnd::Way::Crashed, end.crash = crash;
  else
    end.status = status;
  return end;
}

CheckResult ResultOfChild(const ChildEnd &end, const std::string &bytes, const std::string &token,
                          double timeout, const std::string &step) {
  const std::string during = step.empty() ? "" : " during " + step;
  // A module that crashes, hangs or ends the process as it is loaded or
  // started is unavailable to every check that starts it: one failure.
  const bool unavailable = IsStartupStep(step);
  switch (end.way) {
  case ChildEnd::Way::Interrupted: return CheckResult{CheckStatus::Interrupted, "the validator was stopped"};
  case ChildEnd::Way::TimedOut:
    return CheckResult{CheckStatus::TimedOut, "no answer within " + FormatNumber(timeout) + " s" + during,
                       unavailable};
  case ChildEnd::Way::Crashed:
    return CheckResult{CheckStatus::Crashed, "the module crashed (" + end.crash + ")" + during, unavailable};
  case ChildEnd::Way::Exited: break;
  }
  if (end.status != 0)
    return CheckResult{CheckStatus::Crashed,
                       "the module ended the process (exit status " + std::to_string(end.status) + ")" +
                           during,
                       unavailable};
  CheckResult result;
  if (!FindResultFrame(bytes, token, result))
    return CheckResult{CheckStatus::Crashed,
                       "the check's process ended without an answer (exit status 0)" + during};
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
  return Frame(kFrameMark, token, EncodeResult(result));
}

bool FindResultFrame(const std::string &bytes, const std::string &token, CheckResult &result) {
  return FindFrame(bytes, kFrameMark, token,
                   [&](const std::string &payload) { return DecodeResult(payload, result); });
}

std::string StepFrame(const std::string &token, const std::string &step) {
  return Frame(kStepMark, token, step);
}

std::string FindStepFrame(const std::string &bytes, const std::string &token) {
  std::string step;
  FindFrame(bytes, kStepMark, token, [&](const std::string &payload) {
    step = payload;
    return true;
  });
  return step;
}

void AnswerBytes::Reserve() { bytes_.reserve(kMaxPipeBytes + kPipeReadBytes); }

void AnswerBytes::Append(const char *bytes, size_t size) {
  bytes_.append(bytes, size);
  // Past the bound, the older bytes go, and half the bound stays.
  if (bytes_.size() > kMaxPipeBytes) bytes_.erase(0, bytes_.size() - kMaxPipeBytes / 2);
}

void PrintedOutput::Reserve() { kept_.reserve(kKeptPrintedBytes); }

void PrintedOutput::Append(const char *bytes, size_t size) {
  if (size == 0) return;
  if (kept_.size() < kKeptPrintedBytes) kept_.append(bytes, std::min(size, kKeptPrintedBytes - kept_.size()));
  bytes_ += size;
  for (const char *at = bytes, *end = bytes + size;
       (at = static_cast<const char *>(std::memchr(at, '\n', static_cast<size_t>(end - at)))) != nullptr;
       ++at)
    ++lines_;
  in_line_ = bytes[size - 1] != '\n';
}

std::string PrintedOutput::Shown() const {
  std::string shown;
  size_t start = 0;
  for (size_t line = 0; line < kShownLines && start < kept_.size(); ++line) {
    size_t end = kept_.find('\n', start);
    if (end == std::string::npos) end = kept_.size();
    shown += "    | " + Escaped(Cut(kept_.substr(start, end - start), kShownLineCharacters)) + "\n";
    start = end + 1;
  }
  const uint64_t lines = lines_ + (in_line_ ? 1 : 0);
  if (lines > kShownLines || bytes_ > kept_.size())
    shown += "    | (cut: " + std::to_string(lines) + " lines, " + std::to_string(bytes_) +
             " bytes printed in all)\n";
  return shown;
}

} // namespace orvane

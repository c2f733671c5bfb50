#include "validate/runners/result_frames.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <random>

#include "samples/sample_lines.h"

namespace orvane {

namespace {

const char kFrameMark[] = "ORVANE-RESULT ";
const char kStepMark[] = "ORVANE-STEP ";

// A decimal number of at most 12 digits at text[at], ended by end; where it
// ends moved past end. False when there is none.
bool ReadNumber(const std::string &text, size_t &at, char end, uint64_t &number) {
  number = 0;
  size_t digits = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 12; ++at, ++digits)
    number = number * 10 + static_cast<uint64_t>(text[at] - '0');
  if (digits == 0 || at >= text.size() || text[at] != end) return false;
  ++at;
  return true;
}

// The status's letter, U or - for whether the module was unavailable, the
// message's length and the count of failing samples beyond those kept, the
// message, then each kept failing sample as two lines, its samples line and
// what was wrong there.
std::string EncodeResult(const CheckResult &result) {
  std::string text = std::string(1, RowOf(result.status).letter) + (result.module_unavailable ? "U" : "-") +
                     std::to_string(result.message.size()) + " " + std::to_string(result.failing.more) +
                     "\n" + result.message;
  for (const FailingSample &sample : result.failing.kept) text += sample.line + "\n" + sample.why + "\n";
  return text;
}

// The failing samples of text from at on, as EncodeResult wrote them, each
// samples line as this host writes the sample it reads; false for lines that
// are not such pairs, a line no sample, or more than a check keeps.
bool DecodeFailingSamples(const std::string &text, size_t at, FailingSamples &failing) {
  if (text.size() - at > kMostFailingSampleBytes + 2 * kMostFailingSamples) return false;
  while (at < text.size()) {
    const size_t line_end = text.find('\n', at);
    const size_t why_end = line_end == std::string::npos ? line_end : text.find('\n', line_end + 1);
    if (why_end == std::string::npos || failing.kept.size() == kMostFailingSamples) return false;
    std::optional<SampleLine> sample;
    try {
      sample = ParseSampleLine(text.substr(at, line_end - at));
    } catch (const SampleLineError &) {
      return false;
    }
    if (!sample) return false;
    failing.kept.push_back({SampleLineText(*sample), text.substr(line_end + 1, why_end - line_end - 1)});
    at = why_end + 1;
  }
  return true;
}

bool DecodeResult(const std::string &text, CheckResult &result) {
  if (text.size() < 2 || (text[1] != 'U' && text[1] != '-')) return false;
  const StatusRow *row = nullptr;
  for (const StatusRow &each : kStatusRows)
    if (each.letter == text[0]) row = &each;
  if (row == nullptr) return false;
  size_t at = 2;
  uint64_t length = 0, more = 0;
  if (!ReadNumber(text, at, ' ', length) || !ReadNumber(text, at, '\n', more) || length > text.size() - at)
    return false;
  result.status = row->status;
  result.module_unavailable = text[1] == 'U';
  result.message = text.substr(at, static_cast<size_t>(length));
  result.failing = FailingSamples();
  result.failing.more = more;
  return DecodeFailingSamples(text, at + static_cast<size_t>(length), result.failing);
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
    if (!ReadNumber(bytes, p, '\n', length)) continue;
    if (length > bytes.size() - p) continue; // not whole
    if (accept(bytes.substr(p, static_cast<size_t>(length)))) return true;
  }
  return false;
}

} // namespace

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

std::string StepFrame(const std::string &token, const CrashStep &step) {
  return Frame(kStepMark, token, step.text + (step.sample ? "\n" + SampleLineText(*step.sample) : ""));
}

CrashStep FindStepFrame(const std::string &bytes, const std::string &token) {
  CrashStep step;
  FindFrame(bytes, kStepMark, token, [&](const std::string &payload) {
    const size_t line = payload.find('\n');
    step.text = payload.substr(0, line);
    if (line != std::string::npos) {
      try {
        step.sample = ParseSampleLine(payload.substr(line + 1));
      } catch (const SampleLineError &) {
        step.sample.reset();
      }
    }
    return true;
  });
  return step;
}

} // namespace orvane

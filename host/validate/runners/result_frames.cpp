#include "validate/runners/result_frames.h"

#include <chrono>
#include <cstdint>
#include <random>

namespace orvane {

namespace {

const char kFrameMark[] = "ORVANE-RESULT ";
const char kStepMark[] = "ORVANE-STEP ";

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

} // namespace orvane

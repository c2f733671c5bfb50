/*
 * Turns a line of text into a SampleLine and numbers back into text. A line is split into fields,
 * its field count decides between the form with vectors and the one without, and each field is
 * then converted in full or refused with SampleLineError, so a caller gets either a complete
 * sample or none.
 */
#include "sample_lines.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace orvane {

namespace {

std::vector<std::string> Fields(const std::string &line) {
  std::vector<std::string> fields;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    // After trailing blanks start equals the line's size and no empty field is added: " 1.6 0
    // none\r" gives three fields.
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > start) fields.push_back(line.substr(start, i - start));
  }
  return fields;
}

int32_t ParseInteger(const std::string &text, const char *what) {
  errno = 0;
  char *end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  // The end pointer must have moved and must stand on the terminator, which refuses both "x" and
  // "12x".
  if (end == text.c_str() || *end != '\0')
    throw SampleLineError(std::string(what) + " '" + text + "' is not an integer");
  // strtoll reports overflow of long long through errno alone, hence the reset before the call;
  // the comparisons catch what fits in 64 bits but not in 32.
  if (errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
    throw SampleLineError(std::string(what) + " '" + text + "' does not fit in 32 bits");
  return static_cast<int32_t>(value);
}

} // namespace

double ParseNumber(const std::string &text, const char *what) {
  char *end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (text.empty() || end == text.c_str() || *end != '\0')
    throw SampleLineError(std::string(what) + " '" + text + "' is not a number");
  return value;
}

float ToSingle(double x) {
  // Past the largest float plus half an ulp, rounding gives infinity; below
  // it, the largest float. Inside the range the cast rounds as IEEE does.
  constexpr double kLargest = 0x1.fffffep127;
  // The halfway point itself rounds to even, which is infinity, so the test against it includes
  // equality.
  constexpr double kOverflow = 0x1.ffffffp127;
  // A NaN fails both comparisons and takes the cast. Values outside the float range must not reach
  // it, since C++ leaves that conversion undefined.
  if (!(x > kLargest || x < -kLargest)) return static_cast<float>(x);
  const float sign = x < 0 ? -1.0f : 1.0f;
  if (x >= kOverflow || x <= -kOverflow) return sign * HUGE_VALF;
  return sign * 0x1.fffffep127f;
}

std::optional<SampleLine> ParseSampleLine(const std::string &line) {
  // The C conversions stop at a NUL, so the rest of such a field would go unnoticed.
  if (line.find('\0') != std::string::npos) throw SampleLineError("the line holds a NUL byte");
  const std::vector<std::string> fields = Fields(line);
  if (fields.empty() || fields[0][0] == '#') return std::nullopt;
  const bool none = fields.size() == 3 && fields[2] == "none";
  if (!none && fields.size() != 8)
    throw SampleLineError("expected IOR INVERT NX NY NZ DX DY DZ or IOR INVERT none, found " +
                          std::to_string(fields.size()) + " fields");
  SampleLine sample;
  sample.ior = ToSingle(ParseNumber(fields[0], "IOR"));
  sample.invert = ParseInteger(fields[1], "INVERT");
  sample.has_volume = !none;
  if (!none) {
    static const char *const names[6] = {"NX", "NY", "NZ", "DX", "DY", "DZ"};
    double v[6];
    for (int i = 0; i < 6; ++i) v[i] = ParseNumber(fields[2 + i], names[i]);
    sample.normal = OrvLVector{v[0], v[1], v[2]};
    sample.direction = OrvLVector{v[3], v[4], v[5]};
  }
  return sample;
}

// Nine significant digits tell any two floats apart: 1.6f prints as 1.60000002.
std::string FormatNumber(double x) {
  char text[48];
  std::snprintf(text, sizeof text, "%.9g", x);
  return text;
}

std::string FormatColour(const OrvVector &colour) {
  return FormatNumber(colour.x) + " " + FormatNumber(colour.y) + " " + FormatNumber(colour.z);
}

} // namespace orvane

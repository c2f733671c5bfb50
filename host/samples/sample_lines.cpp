#include "samples/sample_lines.h"

#include <charconv>
#include <vector>

#include "support/numbers.h"
#include "support/quote.h"

namespace orvane {

namespace {

// No field is ever empty, which lets ParseSampleLine look at the first character of the first one.
// A newline is not a separator and would stay in its field.
std::vector<std::string> Fields(const std::string &line) {
  std::vector<std::string> fields;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > start) fields.push_back(line.substr(start, i - start));
  }
  return fields;
}

// The word that stands for what a sample lacks: its volume data, or the ray.
constexpr const char *kNone = "none";

int32_t ParseInvert(const std::string &text) {
  const IntegerText parsed = ParseInteger(text);
  if (parsed.kind == IntegerText::Kind::NotInteger)
    throw SampleLineError("INVERT " + Quote(text) + " is not an integer");
  // The kind is tested first, so the value counts only for an integer that could be held.
  if (parsed.kind == IntegerText::Kind::TooLarge || parsed.value < INT32_MIN || parsed.value > INT32_MAX)
    throw SampleLineError("INVERT " + Quote(text) + " does not fit in 32 bits");
  // The switch is a boolean: any other value would be passed on unread.
  if (parsed.value != 0 && parsed.value != 1)
    throw SampleLineError("INVERT " + Quote(text) + " is neither 0 nor 1");
  return static_cast<int32_t>(parsed.value);
}

} // namespace

double ParseNumber(const std::string &text, const char *what) {
  const std::optional<double> value = ParseDouble(text);
  if (!value) throw SampleLineError(std::string(what) + " " + Quote(text) + " is not a number");
  return *value;
}

std::optional<SampleLine> ParseSampleLine(const std::string &line) {
  if (line.find('\0') != std::string::npos) throw SampleLineError("the line holds a NUL byte");
  const std::vector<std::string> fields = Fields(line);
  if (fields.empty() || fields[0][0] == '#') return std::nullopt;
  const bool none = fields.size() == 3 && fields[2] == kNone;
  const bool rayless = fields.size() == 6 && fields[5] == kNone;
  if (!none && !rayless && fields.size() != 8) {
    // A line of 3 or 6 fields is one that lacks something, and its last
    // word says what.
    const bool ends_in_a_word = fields.size() == 3 || fields.size() == 6;
    throw SampleLineError("found " + std::to_string(fields.size()) +
                          (fields.size() == 1 ? " field" : " fields") +
                          (ends_in_a_word ? ", the last " + Quote(fields.back()) + ", not " + kNone : "") +
                          ": expected 8 (IOR INVERT NX NY NZ DX DY DZ), 6 (IOR INVERT NX NY NZ none) or 3 "
                          "(IOR INVERT none)");
  }
  SampleLine sample;
  sample.ior = ToSingle(ParseNumber(fields[0], "IOR"));
  sample.invert = ParseInvert(fields[1]);
  sample.has_volume = !none;
  sample.has_ray = !none && !rayless;
  if (none) return sample;
  static const char *const names[6] = {"NX", "NY", "NZ", "DX", "DY", "DZ"};
  double v[6] = {};
  const int numbers = sample.has_ray ? 6 : 3;
  for (int i = 0; i < numbers; ++i) v[i] = ParseNumber(fields[2 + i], names[i]);
  sample.normal = OrvLVector{v[0], v[1], v[2]};
  if (sample.has_ray) sample.direction = OrvLVector{v[3], v[4], v[5]};
  return sample;
}

std::string FormatColour(const OrvVector &colour) {
  return FormatFloat(colour.x) + " " + FormatFloat(colour.y) + " " + FormatFloat(colour.z);
}

namespace {

// Where the next character of a line goes, up to end.
struct LineCursor {
  // The cursor keeps at <= end. WriteSampleLine sets end one short of the buffer's size, so the
  // terminator has a place even when the line is cut.
  char *at;
  char *end;

  void Put(const char *text) {
    while (*text != '\0' && at < end) *at++ = *text++;
  }
  // A word after a space.
  void PutWord(const char *word) {
    Put(" ");
    Put(word);
  }
  // A vector's three numbers, each after a space.
  void PutVector(const OrvLVector &v) {
    for (const double x : {v.x, v.y, v.z}) {
      Put(" ");
      PutNumber(x);
    }
  }
  // A number in full, or nothing more once one does not fit.
  template <typename Number> void PutNumber(Number number) {
    const std::to_chars_result result = std::to_chars(at, end, number);
    if (result.ec == std::errc())
      at = result.ptr;
    else
      end = at;
  }
};

} // namespace

size_t WriteSampleLine(const SampleLine &s, char *buffer, size_t size) {
  if (size == 0) return 0;
  LineCursor line{buffer, buffer + size - 1};
  line.PutNumber(s.ior);
  line.Put(" ");
  line.PutNumber(s.invert);
  if (!s.has_volume) {
    line.PutWord(kNone);
  } else {
    line.PutVector(s.normal);
    if (s.has_ray)
      line.PutVector(s.direction);
    else
      line.PutWord(kNone);
  }
  *line.at = '\0';
  return static_cast<size_t>(line.at - buffer);
}

std::string SampleLineText(const SampleLine &s) {
  // Room for the longest line: two numbers and six of 24 characters.
  char text[256];
  // At most 15 characters for the index, 12 with the space for the switch and 6 * 25 for the
  // vectors: 177, so nothing is cut.
  return std::string(text, WriteSampleLine(s, text, sizeof text));
}

} // namespace orvane

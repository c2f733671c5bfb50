// The lines `orvane-host samples` reads: `IOR INVERT NX NY NZ DX DY DZ`,
// `IOR INVERT NX NY NZ none` for a sample on a surface whose volume data
// holds no ray, or `IOR INVERT none` for a sample without volume data, and
// the colours it writes back.
#ifndef ORVANE_HOST_SAMPLES_SAMPLE_LINES_H
#define ORVANE_HOST_SAMPLES_SAMPLE_LINES_H

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "orvane_abi.h"

namespace orvane {

struct SampleLine {
  float ior = 0.0f;   // as the container stores it: single precision
  int32_t invert = 0; // stored as given
  bool has_volume = false;
  // With volume data: whether it holds a ray, and so a direction; a
  // renderer may hand a surface sample whose ray is null.
  bool has_ray = true;
  OrvLVector normal{};
  OrvLVector direction{};
};

// A sample with volume data: the normal and the ray's direction.
inline SampleLine VolumeSample(float ior, int32_t invert, const OrvLVector &normal,
                               const OrvLVector &direction) {
  SampleLine sample;
  sample.ior = ior;
  sample.invert = invert;
  sample.has_volume = true;
  sample.normal = normal;
  sample.direction = direction;
  return sample;
}

// A sample with volume data whose ray is null: the normal alone.
inline SampleLine RaylessSample(float ior, int32_t invert, const OrvLVector &normal) {
  SampleLine sample = VolumeSample(ior, invert, normal, OrvLVector{});
  sample.has_ray = false;
  return sample;
}

// A line that is not a sample; what() says what is wrong, without the line.
class SampleLineError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The sample on line, or nothing for a blank line or one starting with '#'.
// Numbers are read in C's notation: decimal, hexadecimal floats, inf, nan.
std::optional<SampleLine> ParseSampleLine(const std::string &line);
// A sample as a line ParseSampleLine reads back to the same bits (a NaN's
// payload aside): every number the shortest decimal that does.
std::string SampleLineText(const SampleLine &sample);
// The same text into buffer, cut to size - 1 characters and ended with '\0';
// answers the characters written. It allocates nothing, for a crash report
// to call from a signal handler.
size_t WriteSampleLine(const SampleLine &sample, char *buffer, size_t size);

// A number in C's notation, the whole of text; SampleLineError naming what
// otherwise.
double ParseNumber(const std::string &text, const char *what);

// A colour as the host prints it: three numbers, each the shortest decimal
// that reads back to the same float.
std::string FormatColour(const OrvVector &colour);

} // namespace orvane

#endif

// The laws of reflectance the greys obey, one row a law with its tolerance:
// what a module that does not give the reference's bits (another compiler,
// fused multiply-add, a changed constant) must still hold to. Each law is
// tried on samples built for it or on the check's seeded samples, every
// sample that breaks it kept as a failing sample, and its first breach
// names the samples line that shows it.
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "support/bits.h"
#include "support/colour_text.h"
#include "validate/checks/exact_laws.h"
#include "validate/checks/law_trial.h"
#include "validate/checks/shading_checks.h"
#include "validate/model/failing_samples.h"

namespace orvane {

namespace {

// ----------------------------------------------------------- the laws ---

void NormalIncidence(LawTrial &trial, const Law &law) {
  const SampleLine head_on = AtCosine(1.0);
  for (const float n : Indices()) {
    const OneRender render = trial.Render(n);
    const double ratio = (static_cast<double>(n) - 1.0) / (static_cast<double>(n) + 1.0);
    const float expected = static_cast<float>(ratio * ratio);
    const OrvVector seen = render.Shade(head_on);
    if (!Near(law.tolerance, expected, seen)) trial.Broken(law, render, head_on, expected, seen);
  }
}

void TotalInternalReflection(LawTrial &trial, const Law &law) {
  for (const float n : IndicesBelowOne()) {
    const OneRender render = trial.Render(n);
    // Beyond the critical angle: cosines below that of the critical angle.
    const double critical = std::sqrt(1.0 - static_cast<double>(n) * static_cast<double>(n));
    for (const double fraction : {0.95, 0.7, 0.4, 0.1, 0.01}) {
      const SampleLine sample = AtCosine(critical * fraction);
      const OrvVector seen = render.Shade(sample);
      if (!Near(law.tolerance, 1.0f, seen)) trial.Broken(law, render, sample, 1.0f, seen);
    }
  }
}

// A zero cosine: 1, or 0 inverted, at every tried index; n = 1, where the
// ratios are 0/0, is left out.
void ZeroCosine(LawTrial &trial, const Law &law) {
  const SampleLine samples[] = {// Normals and directions whose dot product is exactly 0.
                                Sample({0, 0, 1}, {1, 0, 0}), Sample({0, 0, 1}, {0, -1, 0}),
                                Sample({0, 0.6, 0.8}, {0, 0.8, -0.6}), Sample({0, 0, 2}, {-3, 4, 0}),
                                // A zero normal, and a zero direction.
                                Sample({0, 0, 0}, {0, 0, -1}), Sample({0, 0, 0}, {0.3, -0.5, -0.7}),
                                Sample({-0.0, 0, -0.0}, {1, 2, 3}), Sample({0, 0, 1}, {0, 0, 0}),
                                Sample({0.6, 0, -0.8}, {0, -0.0, 0})};
  for (const float n : Indices()) {
    for (int32_t invert = 0; invert < 2; ++invert) {
      const OneRender render = trial.Render(n, invert);
      const float expected = invert != 0 ? 0.0f : 1.0f;
      for (const SampleLine &sample : samples) {
        const OrvVector seen = render.Shade(sample);
        if (!Near(law.tolerance, expected, seen)) trial.Broken(law, render, sample, expected, seen);
      }
    }
  }
}

void BackFaces(LawTrial &trial, const Law &law) {
  for (const SampleLine &sample : trial.Seeded()) {
    if (!sample.has_volume) continue;
    SampleLine back = sample;
    back.normal = OrvLVector{-sample.normal.x, -sample.normal.y, -sample.normal.z};
    const OneRender render = trial.Render(sample.ior);
    const OrvVector front_colour = render.Shade(sample);
    const float front = front_colour.x;
    const OrvVector seen = render.Shade(back);
    if (Near(law.tolerance, front, seen)) continue;
    trial.PairBreach(
        law, {"the front face", render.AsRun(sample), GreyOrNaN(front_colour)},
        {Show(seen.x) + " (the grey of its back face, " + render.Line(back) + ")",
         SeenGrey(front_colour, seen.x)},
        {"the back face", render.AsRun(back), GreyOrNaN(seen)},
        {Show(front) + " (the grey of its front face, " + render.Line(sample) + ")", SeenGrey(seen, front)});
  }
}

void MatchedMedia(LawTrial &trial, const Law &law) {
  const OneRender render = trial.Render(1.0f);
  // From normal incidence to about 84 degrees.
  for (int tenths = 10; tenths >= 1; --tenths) {
    const SampleLine sample = AtCosine(tenths / 10.0);
    const OrvVector seen = render.Shade(sample);
    if (!Near(law.tolerance, 0.0f, seen)) trial.Breach(law, render, sample, "", ColourText(seen));
  }
}

// Above 2 + sqrt(3) the unpolarised reflectance does dip a little before it
// rises: the p-polarised one falls toward Brewster's angle faster than the
// s-polarised one rises.
constexpr double kRisesBelow = 3.7320508075688772;

void Rises(LawTrial &trial, const Law &law) {
  // The cosine from 1 to 0 in steps of 1/64, so the angle grows.
  constexpr int kSteps = 64;
  for (const float n : IndicesAboveOne()) {
    if (!(n < kRisesBelow)) continue;
    const OneRender render = trial.Render(n);
    SampleLine before = AtCosine(1.0);
    float grey_before = render.Shade(before).x;
    for (int step = kSteps - 1; step >= 0; --step) {
      const SampleLine sample = AtCosine(static_cast<double>(step) / kSteps);
      const OrvVector seen = render.Shade(sample);
      if (!Near(law.tolerance, grey_before, seen))
        trial.Broken(law, render, sample, grey_before, seen,
                     " or more (the grey at a smaller angle, " + render.Line(before) + ")");
      before = sample;
      grey_before = seen.x;
    }
  }
}

// The exponents the scale law gives the largest component of a vector, by
// multiplying it by a power of two: near 1, where the squared length stays a
// normal number (2^+-64, 2^+-500), where it is subnormal or overflows
// (2^+-520), where it is zero or infinite (2^+-1000), and where every
// component is subnormal (2^-1040).
constexpr int kScaledExponents[] = {-1, 1, -64, 64, -500, 500, -520, 520, -1000, 1000, -1040};
constexpr size_t kScalings = sizeof kScaledExponents / sizeof kScaledExponents[0];

// a times 2^k, where that is exact, and 2^k times that is a again.
std::optional<OrvLVector> ExactlyScaled(const OrvLVector &a, int k) {
  const OrvLVector scaled{std::ldexp(a.x, k), std::ldexp(a.y, k), std::ldexp(a.z, k)};
  for (const auto &[x, y] : {std::pair{a.x, scaled.x}, std::pair{a.y, scaled.y}, std::pair{a.z, scaled.z}})
    if (!std::isfinite(y) || Bits(std::ldexp(y, -k)) != Bits(x)) return std::nullopt;
  return scaled;
}

// a with its largest component brought to 2^(exponent - 1) by a power of
// two, exactly: first as it is, else with its components rounded to single
// precision, whose 24 bits a subnormal can keep; nothing when neither is
// exact, or a is zero or not finite.
std::optional<std::pair<OrvLVector, OrvLVector>> Scalable(const OrvLVector &a, int exponent) {
  const double largest = std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(a.z)});
  if (!(largest > 0.0) || !std::isfinite(largest)) return std::nullopt;
  int e = 0;
  std::frexp(largest, &e);
  if (const std::optional<OrvLVector> scaled = ExactlyScaled(a, exponent - e)) return std::pair{a, *scaled};
  const OrvLVector rounded{static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(a.z)};
  if (const std::optional<OrvLVector> scaled = ExactlyScaled(rounded, exponent - e))
    return std::pair{rounded, *scaled};
  return std::nullopt;
}

// Each seeded sample with finite vectors has its normal scaled one way and
// its direction another, the exponents taken in turn.
void Scaling(LawTrial &trial, const Law &law) {
  size_t i = 0;
  for (const SampleLine &sample : trial.Seeded()) {
    if (!sample.has_volume) continue;
    ++i;
    for (const bool normal : {true, false}) {
      const OrvLVector &vector = normal ? sample.normal : sample.direction;
      const auto pair = Scalable(vector, kScaledExponents[(normal ? i : i + kScalings / 2) % kScalings]);
      if (!pair) continue;
      SampleLine unscaled = sample, scaled = sample;
      (normal ? unscaled.normal : unscaled.direction) = pair->first;
      (normal ? scaled.normal : scaled.direction) = pair->second;
      const OneRender render = trial.Render(sample.ior);
      const OrvVector unscaled_colour = render.Shade(unscaled);
      const float grey = unscaled_colour.x;
      const OrvVector seen = render.Shade(scaled);
      if (Near(law.tolerance, grey, seen)) continue;
      const Compared before{"the unscaled sample", render.AsRun(unscaled), GreyOrNaN(unscaled_colour)},
          after{"the scaled sample", render.AsRun(scaled), GreyOrNaN(seen)};
      if (IsGrey(seen) && BothWithinRounding(before, after)) continue;
      trial.PairBreach(
          law, before,
          {Show(seen.x) + " (the grey scaled, " + render.Line(scaled) + ")",
           SeenGrey(unscaled_colour, seen.x)},
          after, {Show(grey) + " (the grey unscaled, " + render.Line(unscaled) + ")", SeenGrey(seen, grey)});
    }
  }
}

void Inversion(LawTrial &trial, const Law &law) {
  for (const SampleLine &sample : trial.Seeded()) {
    SampleLine plain_as_run;
    OrvVector plain_colour{};
    {
      const OneRender render = trial.Render(sample.ior, 0);
      plain_as_run = render.AsRun(sample);
      plain_colour = render.Shade(sample);
    }
    const float plain = plain_colour.x;
    const OneRender render = trial.Render(sample.ior, 1);
    const OrvVector seen = render.Shade(sample);
    if (IsGrey(seen) && IsInvertedGrey(seen.x, plain)) continue;
    trial.PairBreach(law, {"the plain grey", plain_as_run, GreyOrNaN(plain_colour)},
                     {"1 - " + Show(seen.x) + " (the inverted grey, " + render.Line(sample) + ")",
                      ColourText(plain_colour)},
                     {"the inverted grey", render.AsRun(sample), GreyOrNaN(seen)},
                     {"1 - " + Show(plain), ColourText(seen)});
  }
}

// The laws, in the order a fault is looked for.
const Law kLaws[] = {
    {"normal incidence",
     "normal incidence to give ((n - 1)/(n + 1))^2",
     {Tolerance::Kind::Within, 4},
     NormalIncidence},
    {"total internal reflection",
     "total internal reflection (n < 1 beyond the critical angle) to give 1",
     {Tolerance::Kind::Exact, 0},
     TotalInternalReflection},
    {"back faces",
     "a back face to shade as its front face (the normal reversed)",
     {Tolerance::Kind::Exact, 0},
     BackFaces},
    {"matched media",
     "n = 1 to reflect next to nothing away from grazing",
     {Tolerance::Kind::AtMost, 0x1p-20},
     MatchedMedia},
    {"the rise with the angle",
     "the grey, for 1 < n < 2 + sqrt(3), not to fall as the angle grows",
     {Tolerance::Kind::Falls, 2},
     Rises},
    {"scale",
     "scaling the normal or the direction by a power of two, to lengths from subnormal to 2^1000, to change "
     "nothing",
     {Tolerance::Kind::Rounding, 0},
     Scaling},
    {"invert",
     "the inverted grey to be one minus the plain grey",
     {Tolerance::Kind::Around, kInvertedGreyTolerance},
     Inversion},
    {"zero cosine",
     "a zero cosine (a normal perpendicular to the ray, a zero normal or a zero direction) to give 1, or 0 "
     "inverted,",
     {Tolerance::Kind::Around, kInvertedGreyTolerance},
     ZeroCosine},
    {"angles of incidence",
     "the grey at 30, 45 and 60 degrees and at Brewster's angle to be the exact reflectance",
     {Tolerance::Kind::Within, kExactGreyUnits},
     AnglesOfIncidence},
    {"overflowing squares",
     "an index whose square overflows single precision, up to the largest float, to give a mirror: 1, or 0 "
     "inverted,",
     {Tolerance::Kind::Around, kInvertedGreyTolerance},
     OverflowingSquares},
    {"no ray",
     "a sample without volume data or without a ray, invert on or off, to give black",
     {Tolerance::Kind::Equal, 0},
     WithoutARay},
    {"non-finite input",
     "a non-finite component of either vector, or a NaN index, invert on or off, to give black",
     {Tolerance::Kind::Equal, 0},
     NonFiniteInput},
};

static_assert(kFailingSamplesPerLaw * std::size(kLaws) <= kMostFailingSamples,
              "every law's failing samples fit in what a check keeps");

} // namespace

Verdict ObeysTheLaws(CheckContext &context) {
  LawTrial trial(context);
  const Law *first = nullptr;
  Verdict breach;
  std::string others;
  for (const Law &law : kLaws) {
    law.search(trial, law);
    Verdict found = trial.TakeFirstBreach();
    if (!found) continue;
    if (first == nullptr) {
      first = &law;
      breach = std::move(found);
    } else {
      others += (others.empty() ? "" : ", ") + std::string(law.name);
    }
  }
  if (first == nullptr) return std::nullopt;
  return Expected(std::string(first->says) + " " + Words(first->tolerance) + ", " + breach->expected,
                  breach->seen + (others.empty() ? "" : "; broken too: " + others));
}

} // namespace orvane

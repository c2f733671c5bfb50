// The laws of reflectance the greys obey, one row a law with its tolerance:
// what a module that does not give the reference's bits (another compiler,
// fused multiply-add, a changed constant) must still hold to. Each law is
// tried on samples built for it or on the check's seeded samples, and its
// breach names the samples line that shows it.
#include <cmath>
#include <string>
#include <vector>

#include "shader/fresnel_shader.h"
#include "support/bits.h"
#include "support/numbers.h"
#include "validate/checks/one_render.h"
#include "validate/checks/shading_checks.h"

namespace orvane {

namespace {

// How near a grey must come to what its law says.
struct Tolerance {
  enum class Kind {
    Exact,  // the same bits
    Within, // within amount units in the last place
    Falls,  // below the grey before it by amount units in the last place at most
    AtMost, // no more than amount
    Around, // within amount of it, either side
  };
  Kind kind;
  double amount;
};

std::string Units(double amount) {
  return FormatNumber(amount) + (amount == 1 ? " unit" : " units") + " in the last place";
}

// The tolerance as the fault says it, after the law.
std::string Words(const Tolerance &tolerance) {
  switch (tolerance.kind) {
  case Tolerance::Kind::Exact: return "exactly";
  case Tolerance::Kind::Within: return "within " + Units(tolerance.amount);
  case Tolerance::Kind::Falls: return "beyond " + Units(tolerance.amount);
  case Tolerance::Kind::AtMost: return "at most " + FormatNumber(tolerance.amount);
  case Tolerance::Kind::Around: return "within " + FormatNumber(tolerance.amount);
  }
  return "";
}

bool IsGrey(const OrvVector &c) { return Bits(c.x) == Bits(c.y) && Bits(c.x) == Bits(c.z); }

// Whether seen is a grey as near to expected as the tolerance allows.
bool Near(const Tolerance &tolerance, float expected, const OrvVector &seen) {
  if (!IsGrey(seen)) return false;
  const std::optional<uint64_t> units = UnitsApart(seen.x, expected);
  switch (tolerance.kind) {
  case Tolerance::Kind::Exact: return Bits(seen.x) == Bits(expected);
  case Tolerance::Kind::Within: return units && static_cast<double>(*units) <= tolerance.amount;
  case Tolerance::Kind::Falls:
    return seen.x >= expected || (units && static_cast<double>(*units) <= tolerance.amount);
  case Tolerance::Kind::AtMost: return seen.x >= 0.0f && seen.x <= tolerance.amount;
  case Tolerance::Kind::Around: return std::fabs(seen.x - expected) <= tolerance.amount;
  }
  return false;
}

// The renders a law asks for, all on one node of the check's.
class LawTrial {
public:
  explicit LawTrial(CheckContext &context)
      : context_(context), parameters_(FresnelParametersOf(context.Shader())), node_(context.NewNode()) {}

  OneRender Render(float ior, int32_t invert = 0) {
    return OneRender(context_, *node_, parameters_, ior, invert);
  }
  // The check's seeded samples: the edge cases, then random ones.
  const std::vector<SampleLine> &Seeded() { return context_.Samples(); }

private:
  CheckContext &context_;
  const FresnelParameters parameters_;
  const std::shared_ptr<ShaderNode> node_;
};

struct Law;
using Breach = Verdict (*)(LawTrial &trial, const Law &law);

struct Law {
  const char *name; // in the list of the laws broken besides the first
  const char *says; // what the law says, after "expected"
  Tolerance tolerance;
  Breach breach; // the first sample that breaks the law, or nothing
};

// A breach of law: expected for the sample as render runs it, what was seen
// and how far apart they are.
Verdict Broken(const OneRender &render, const SampleLine &sample, float expected, const OrvVector &seen,
               const std::string &as = "") {
  return Fault{Show(expected) + as + " for " + render.Line(sample), SeenGrey(seen, expected)};
}

// Indices the laws are tried at, above and below 1, the shader's default
// first; neither 0 nor 1, where the module's limits are its own choice.
const std::vector<float> &IndicesAboveOne() {
  static const std::vector<float> indices = {kFresnelDefaultIor, 1.1f, 1.33f, 1.5f, 2.0f, 2.42f, 3.0f, 10.0f};
  return indices;
}
const std::vector<float> &IndicesBelowOne() {
  static const std::vector<float> indices = {0.5f, 0.75f, 1 / 1.33f, 0.9f};
  return indices;
}
std::vector<float> Indices() {
  std::vector<float> all = IndicesAboveOne();
  all.insert(all.end(), IndicesBelowOne().begin(), IndicesBelowOne().end());
  return all;
}

// A sample whose index and invert switch are the render's, not its own.
SampleLine Sample(const OrvLVector &normal, const OrvLVector &direction) {
  return VolumeSample(0.0f, 0, normal, direction);
}

// The normal (0, 0, 1) met by a ray whose cosine of incidence is c.
SampleLine AtCosine(double c) { return Sample({0, 0, 1}, {std::sqrt(1.0 - c * c), 0, -c}); }

// ----------------------------------------------------------- the laws ---

Verdict NormalIncidence(LawTrial &trial, const Law &law) {
  const SampleLine head_on = AtCosine(1.0);
  for (const float n : Indices()) {
    const OneRender render = trial.Render(n);
    const double ratio = (static_cast<double>(n) - 1.0) / (static_cast<double>(n) + 1.0);
    const float expected = static_cast<float>(ratio * ratio);
    const OrvVector seen = render.Shade(head_on);
    if (!Near(law.tolerance, expected, seen)) return Broken(render, head_on, expected, seen);
  }
  return std::nullopt;
}

Verdict TotalInternalReflection(LawTrial &trial, const Law &law) {
  for (const float n : IndicesBelowOne()) {
    const OneRender render = trial.Render(n);
    // Beyond the critical angle: cosines below that of the critical angle.
    const double critical = std::sqrt(1.0 - static_cast<double>(n) * static_cast<double>(n));
    for (const double fraction : {0.95, 0.7, 0.4, 0.1, 0.01}) {
      const SampleLine sample = AtCosine(critical * fraction);
      const OrvVector seen = render.Shade(sample);
      if (!Near(law.tolerance, 1.0f, seen)) return Broken(render, sample, 1.0f, seen);
    }
  }
  return std::nullopt;
}

Verdict Grazing(LawTrial &trial, const Law &law) {
  // Normals and directions whose dot product is exactly 0.
  const SampleLine samples[] = {Sample({0, 0, 1}, {1, 0, 0}), Sample({0, 0, 1}, {0, -1, 0}),
                                Sample({0, 0.6, 0.8}, {0, 0.8, -0.6}), Sample({0, 0, 2}, {-3, 4, 0})};
  for (const float n : Indices()) {
    const OneRender render = trial.Render(n);
    for (const SampleLine &sample : samples) {
      const OrvVector seen = render.Shade(sample);
      if (!Near(law.tolerance, 1.0f, seen)) return Broken(render, sample, 1.0f, seen);
    }
  }
  return std::nullopt;
}

Verdict BackFaces(LawTrial &trial, const Law &law) {
  for (const SampleLine &sample : trial.Seeded()) {
    if (!sample.has_volume) continue;
    SampleLine back = sample;
    back.normal = OrvLVector{-sample.normal.x, -sample.normal.y, -sample.normal.z};
    const OneRender render = trial.Render(sample.ior);
    const float front = render.Shade(sample).x;
    const OrvVector seen = render.Shade(back);
    if (!Near(law.tolerance, front, seen))
      return Broken(render, back, front, seen, " (the grey of its front face, " + render.Line(sample) + ")");
  }
  return std::nullopt;
}

Verdict MatchedMedia(LawTrial &trial, const Law &law) {
  const OneRender render = trial.Render(1.0f);
  // From normal incidence to about 84 degrees.
  for (int tenths = 10; tenths >= 1; --tenths) {
    const SampleLine sample = AtCosine(tenths / 10.0);
    const OrvVector seen = render.Shade(sample);
    if (!Near(law.tolerance, 0.0f, seen))
      return Fault{"for " + render.Line(sample), IsGrey(seen) ? Show(seen.x) : Show(seen)};
  }
  return std::nullopt;
}

// Above 2 + sqrt(3) the unpolarised reflectance does dip a little before it
// rises: the p-polarised one falls toward Brewster's angle faster than the
// s-polarised one rises.
constexpr double kRisesBelow = 3.7320508075688772;

Verdict Rises(LawTrial &trial, const Law &law) {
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
        return Broken(render, sample, grey_before, seen,
                      " or more (the grey at a smaller angle, " + render.Line(before) + ")");
      before = sample;
      grey_before = seen.x;
    }
  }
  return std::nullopt;
}

// Whether scaling a by a power of two from 2^-64 to 2^64 keeps every product
// of the normalisation a normal number: each component 0 or of a magnitude
// from 2^-100 to 2^100.
bool Moderate(const OrvLVector &a) {
  for (const double x : {a.x, a.y, a.z}) {
    const double magnitude = std::fabs(x);
    if (magnitude != 0.0 && !(magnitude >= 0x1p-100 && magnitude <= 0x1p100)) return false;
  }
  return true;
}

OrvLVector Scaled(const OrvLVector &a, double s) { return OrvLVector{a.x * s, a.y * s, a.z * s}; }

Verdict Scaling(LawTrial &trial, const Law &law) {
  static const double kPowers[] = {0x1p-64, 0x1p-1, 0x1p1, 0x1p64};
  size_t i = 0;
  for (const SampleLine &sample : trial.Seeded()) {
    if (!sample.has_volume || !Moderate(sample.normal) || !Moderate(sample.direction)) continue;
    ++i;
    SampleLine normal_scaled = sample, direction_scaled = sample;
    normal_scaled.normal = Scaled(sample.normal, kPowers[i % 4]);
    direction_scaled.direction = Scaled(sample.direction, kPowers[(i + 1) % 4]);
    const OneRender render = trial.Render(sample.ior);
    const float unscaled = render.Shade(sample).x;
    for (const SampleLine *scaled : {&normal_scaled, &direction_scaled}) {
      const OrvVector seen = render.Shade(*scaled);
      if (!Near(law.tolerance, unscaled, seen))
        return Broken(render, *scaled, unscaled, seen, " (the grey unscaled, " + render.Line(sample) + ")");
    }
  }
  return std::nullopt;
}

Verdict Inversion(LawTrial &trial, const Law &) {
  for (const SampleLine &sample : trial.Seeded()) {
    float plain = 0.0f;
    {
      const OneRender render = trial.Render(sample.ior, 0);
      plain = render.Shade(sample).x;
    }
    const OneRender render = trial.Render(sample.ior, 1);
    const OrvVector seen = render.Shade(sample);
    if (!IsGrey(seen) || !IsInvertedGrey(seen.x, plain))
      return Fault{"1 - " + Show(plain) + " for " + render.Line(sample),
                   IsGrey(seen) ? Show(seen.x) : Show(seen)};
  }
  return std::nullopt;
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
    {"grazing incidence", "grazing incidence to give 1", {Tolerance::Kind::Exact, 0}, Grazing},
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
     "scaling the normal or the direction by a power of two to change nothing",
     {Tolerance::Kind::Exact, 0},
     Scaling},
    {"invert",
     "the inverted grey to be one minus the plain grey",
     {Tolerance::Kind::Around, kInvertedGreyTolerance},
     Inversion},
};

} // namespace

Verdict ObeysTheLaws(CheckContext &context) {
  LawTrial trial(context);
  const Law *first = nullptr;
  Verdict breach;
  std::string others;
  for (const Law &law : kLaws) {
    Verdict found = law.breach(trial, law);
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

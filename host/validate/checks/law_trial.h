// What the laws of reflectance share: a law's row (its name, what it says,
// its tolerance and how it looks for a breach), the renders a law asks for,
// the samples it builds, and how a law that compares two samples says which
// of them it takes to be wrong.
#ifndef ORVANE_HOST_VALIDATE_CHECKS_LAW_TRIAL_H
#define ORVANE_HOST_VALIDATE_CHECKS_LAW_TRIAL_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shader/fresnel_shader.h"
#include "validate/checks/check_context.h"
#include "validate/checks/one_render.h"
#include "validate/model/check.h"

namespace orvane {

// How near a grey must come to what its law says.
struct Tolerance {
  enum class Kind {
    Exact,    // the same bits
    Rounding, // the same bits to Near; the law lets two greys differ where both
              // lie within what rounding can give (BothWithinRounding)
    Equal,    // the same number: a zero of either sign is zero
    Within,   // within amount units in the last place
    Falls,    // below the grey before it by amount units in the last place at most
    AtMost,   // no more than amount
    Around,   // within amount of it, either side
  };
  Kind kind;
  double amount;
};

// The tolerance as a fault says it, after the law: "exactly", "within 4
// units in the last place".
std::string Words(const Tolerance &tolerance);

// The colour's grey, or NaN when its components differ: no grey at all.
float GreyOrNaN(const OrvVector &colour);

// Whether seen is a grey as near to expected as the tolerance allows.
bool Near(const Tolerance &tolerance, float expected, const OrvVector &seen);

// How far from the exact grey (shader/exact_grey.h) a module right within
// rounding may leave the grey of a sample whose grey is not steep, in units
// in the last place of single precision.
constexpr double kExactGreyUnits = 4;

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

// A breach of law: expected for the sample as render runs it (with as
// after the number), what was seen and how far apart they are.
Verdict Broken(const OneRender &render, const SampleLine &sample, float expected, const OrvVector &seen,
               const std::string &as = "");

// The tried indices (samples/tried_indices.h), above 1 (the shader's default
// first), below 1, and both.
const std::vector<float> &IndicesAboveOne();
const std::vector<float> &IndicesBelowOne();
std::vector<float> Indices();

// A sample whose index and invert switch are the render's, not its own.
SampleLine Sample(const OrvLVector &normal, const OrvLVector &direction);
// The normal (0, 0, 1) met by a ray whose cosine of incidence is c.
SampleLine AtCosine(double c);

// One of the two samples a law compares: what a fault calls it ("the back
// face"), the sample as its render ran it, and its grey.
struct Compared {
  const char *name;
  SampleLine as_run;
  float grey;
};

// Which of the two a law that found them apart takes to be wrong, as the
// end of its fault ("; the exact grey is 0.1, so the back face is the one
// wrong"): the one outside the greys rounding may give its sample
// (GreyWithinRounding) while the other lies inside its own; otherwise that
// it cannot tell, and why.
std::string WhichIsWrong(const Compared &first, const Compared &second);

// Whether both greys lie where rounding may take their samples' greys:
// two greys a module right within rounding may give, however far apart.
bool BothWithinRounding(const Compared &first, const Compared &second);

} // namespace orvane

#endif

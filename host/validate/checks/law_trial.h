// What the laws of reflectance share: a law's row (its name, what it says,
// its tolerance and how it looks for its breaches), the renders a law asks
// for and the breaches it finds, the samples it builds, and how a law that
// compares two samples says which of them it takes to be wrong.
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

struct Law;

// What a law gives at a sample, as a fault says it after the law ("0.1 to
// 0.10000001"; "" where the law says it all), and what was seen there.
struct Said {
  std::string expected;
  std::string seen;
};

// One of the two samples a law compares: what a fault calls it ("the back
// face"), the sample as its render ran it, and its grey.
struct Compared {
  const char *name;
  SampleLine as_run;
  float grey;
};

// The most failing samples one law keeps, so that the samples a check keeps
// show every law broken, not only the first one.
inline constexpr size_t kFailingSamplesPerLaw = 80;

// The renders a law asks for, all on one node of the check's, and the
// breaches the law finds there: each sample that breaks it is kept as a
// failing sample (failing_sample_keeper.h), up to kFailingSamplesPerLaw, and
// the first is the law's fault.
class LawTrial {
public:
  explicit LawTrial(CheckContext &context)
      : context_(context), parameters_(FresnelParametersOf(context.Shader())), node_(context.NewNode()) {}

  OneRender Render(float ior, int32_t invert = 0) {
    return OneRender(context_, *node_, parameters_, ior, invert);
  }
  // The check's seeded samples: the edge cases, then random ones.
  const std::vector<SampleLine> &Seeded() { return context_.Samples(); }

  // A breach of law by sample as render runs it: expected what the law
  // gives there, as a fault says it after the law ("0.1 to 0.10000001"; ""
  // where the law says it all), and what was seen.
  void Breach(const Law &law, const OneRender &render, const SampleLine &sample, const std::string &expected,
              const std::string &seen);
  // A breach of a law that gives the grey expected (with as after the
  // number), seen and how far apart they are.
  void Broken(const Law &law, const OneRender &render, const SampleLine &sample, float expected,
              const OrvVector &seen, const std::string &as = "");
  // A breach of a law that compares two samples, found apart: what the law
  // gives at each and what was seen there, as Breach takes them. The fault
  // is said of the second, with which of the two is wrong after it
  // (WhichIsWrong); the failing sample kept is the one the law takes to be
  // wrong, the second where it cannot tell.
  void PairBreach(const Law &law, const Compared &first, const Said &at_first, const Compared &second,
                  const Said &at_second);
  // The first breach found since the last call, as its law's fault
  // ("0.1 for the samples line '…'", what was seen), or none; none is kept
  // after it, and the next law keeps its own share of failing samples.
  Verdict TakeFirstBreach();

private:
  // Keeps as_run as a failing sample of law, up to kFailingSamplesPerLaw.
  void Keep(const Law &law, const SampleLine &as_run, const Said &said);

  CheckContext &context_;
  const FresnelParameters parameters_;
  const std::shared_ptr<ShaderNode> node_;
  Verdict first_;
  size_t breaches_ = 0; // since the last TakeFirstBreach
};

// Looks for the breaches of law over its samples, telling trial of each
// (LawTrial::Breach).
using LawSearch = void (*)(LawTrial &trial, const Law &law);

struct Law {
  const char *name; // in the list of the laws broken besides the first
  const char *says; // what the law says, after "expected"
  Tolerance tolerance;
  LawSearch search;
};

// The tried indices (samples/tried_indices.h), above 1 (the shader's default
// first), below 1, and both.
const std::vector<float> &IndicesAboveOne();
const std::vector<float> &IndicesBelowOne();
std::vector<float> Indices();

// A sample whose index and invert switch are the render's, not its own.
SampleLine Sample(const OrvLVector &normal, const OrvLVector &direction);
// The normal (0, 0, 1) met by a ray whose cosine of incidence is c.
SampleLine AtCosine(double c);

// Which of the two a law that found them apart takes to be wrong, as the
// end of its fault ("; the exact grey is 0.1, so the back face is the one
// wrong"): the one outside the greys rounding may give its sample
// (GreyWithinRounding) while the other lies inside its own; otherwise that
// it cannot tell, and why.
std::string WhichIsWrong(const Compared &first, const Compared &second);

// Which of two samples a law found apart it takes to be wrong, as
// WhichIsWrong says it.
enum class WrongOne { Unknown, First, Second };
WrongOne TakenToBeWrong(const Compared &first, const Compared &second);

// Whether both greys lie where rounding may take their samples' greys:
// two greys a module right within rounding may give, however far apart.
bool BothWithinRounding(const Compared &first, const Compared &second);

} // namespace orvane

#endif

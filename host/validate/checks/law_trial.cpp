/*
 * Decides whether a grey the module gave meets what a law expects, and gathers the breaches of
 * that law. Near judges a single colour by the law's tolerance, and Words puts the same tolerance
 * into text. Breach, Broken and PairBreach each pass the failing sample to Keep, and hold on to
 * the first fault alone until TakeFirstBreach hands it over and starts the count afresh. Where two
 * renders disagree, the exact grey of each, widened by rounding, settles which is blamed. The rest
 * supplies the indices and samples that laws run on.
 */
#include "validate/checks/law_trial.h"

#include <cmath>
#include <iterator>
#include <limits>
#include <optional>

#include "samples/tried_indices.h"
#include "shader/exact_grey.h"
#include "support/bits.h"
#include "support/colour_text.h"
#include "support/numbers.h"
#include "validate/checks/failing_sample_keeper.h"
#include "validate/checks/shading_checks.h"

namespace orvane {

namespace {

// Whether a grey lies where rounding may take the sample's grey.
bool WithinRounding(float grey, const GreyBounds &within_rounding) {
  // Zero units outside means the grey lies within the bounds; with no count to be had, it is taken
  // as not within them.
  const std::optional<uint64_t> units = UnitsOutside(grey, within_rounding);
  return units && *units == 0;
}

// "the exact grey is 0.1", with the greys rounding may give where they are
// more.
std::string ExactText(const GreyBounds &exact, const GreyBounds &within_rounding) {
  // The bounds are compared by their bits, so the rounding part is left out only when both ends
  // are identical.
  const bool same =
      Bits(exact.low) == Bits(within_rounding.low) && Bits(exact.high) == Bits(within_rounding.high);
  return BoundsText(exact) + (same ? "" : " (within rounding " + BoundsText(within_rounding) + ")");
}

} // namespace

std::string Words(const Tolerance &tolerance) {
  switch (tolerance.kind) {
  case Tolerance::Kind::Exact:
  case Tolerance::Kind::Equal: return "exactly";
  case Tolerance::Kind::Rounding: return "beyond what rounding in double precision can move the grey";
  case Tolerance::Kind::Within: return "within " + UnitsInTheLastPlace(tolerance.amount);
  case Tolerance::Kind::Falls: return "beyond " + UnitsInTheLastPlace(tolerance.amount);
  case Tolerance::Kind::AtMost: return "at most " + FormatNumber(tolerance.amount);
  case Tolerance::Kind::Around: return "within " + FormatNumber(tolerance.amount);
  }
  return "";
}

// NaN compares unequal to everything, itself included, so a colour that is no grey cannot pass for
// a match in a plain comparison.
float GreyOrNaN(const OrvVector &colour) {
  return IsGrey(colour) ? colour.x : std::numeric_limits<float>::quiet_NaN();
}

bool Near(const Tolerance &tolerance, float expected, const OrvVector &seen) {
  if (!IsGrey(seen)) return false;
  // Empty when there is no distance to give, which the cases below count as too far.
  const std::optional<uint64_t> units = UnitsApart(seen.x, expected);
  switch (tolerance.kind) {
  case Tolerance::Kind::Exact:
  case Tolerance::Kind::Rounding: return Bits(seen.x) == Bits(expected);
  // Unlike the comparison by bits above, this takes 0 and -0 as the same.
  case Tolerance::Kind::Equal: return seen.x == expected;
  case Tolerance::Kind::Within: return units && static_cast<double>(*units) <= tolerance.amount;
  // One-sided: a grey above expected passes however far it is, and one below may fall short by the
  // tolerated units at most.
  case Tolerance::Kind::Falls:
    return seen.x >= expected || (units && static_cast<double>(*units) <= tolerance.amount);
  case Tolerance::Kind::AtMost: return seen.x >= 0.0f && seen.x <= tolerance.amount;
  case Tolerance::Kind::Around: return std::fabs(seen.x - expected) <= tolerance.amount;
  }
  return false;
}

void LawTrial::Keep(const Law &law, const SampleLine &as_run, const Said &said) {
  // Counts on past the bound: with a bound of 3, breaches 0, 1 and 2 are kept with their text and
  // the fourth is only counted.
  if (breaches_++ < kFailingSamplesPerLaw)
    KeepFailingSample(as_run,
                      std::string(law.says) + " " + Words(law.tolerance) +
                          (said.expected.empty() ? "" : ", " + said.expected),
                      said.seen);
  else
    CountFailingSample();
}

void LawTrial::Breach(const Law &law, const OneRender &render, const SampleLine &sample,
                      const std::string &expected, const std::string &seen) {
  Keep(law, render.AsRun(sample), {expected, seen});
  // Later breaches leave the first fault as it is, though Keep has still recorded their samples.
  if (!first_) first_ = Fault{(expected.empty() ? "" : expected + " ") + "for " + render.Line(sample), seen};
}

void LawTrial::PairBreach(const Law &law, const Compared &first, const Said &at_first, const Compared &second,
                          const Said &at_second) {
  const std::string which = WhichIsWrong(first, second);
  // The sample kept is the one taken to be wrong, and the second when that cannot be told; the
  // fault below quotes the second either way.
  if (TakenToBeWrong(first, second) == WrongOne::First)
    Keep(law, first.as_run, {at_first.expected, at_first.seen + which});
  else
    Keep(law, second.as_run, {at_second.expected, at_second.seen + which});
  if (!first_)
    first_ = Fault{at_second.expected + " for " + CheckContext::SamplesLine(second.as_run),
                   at_second.seen + which};
}

void LawTrial::Broken(const Law &law, const OneRender &render, const SampleLine &sample, float expected,
                      const OrvVector &seen, const std::string &as) {
  Breach(law, render, sample, Show(expected) + as, SeenGrey(seen, expected));
}

Verdict LawTrial::TakeFirstBreach() {
  Verdict first;
  // Swapping with an empty verdict leaves first_ empty; a move would leave it engaged, and the
  // next breach would not be recorded.
  first.swap(first_);
  breaches_ = 0;
  return first;
}

static_assert(kTriedIndicesAboveOne[0] == kFresnelDefaultIor, "the tried indices start with the default");

const std::vector<float> &IndicesAboveOne() {
  static const std::vector<float> indices(std::begin(kTriedIndicesAboveOne), std::end(kTriedIndicesAboveOne));
  return indices;
}

const std::vector<float> &IndicesBelowOne() {
  static const std::vector<float> indices(std::begin(kTriedIndicesBelowOne), std::end(kTriedIndicesBelowOne));
  return indices;
}

std::vector<float> Indices() {
  std::vector<float> all = IndicesAboveOne();
  // Both calls return the same static vector, so the two iterators belong together.
  all.insert(all.end(), IndicesBelowOne().begin(), IndicesBelowOne().end());
  return all;
}

SampleLine Sample(const OrvLVector &normal, const OrvLVector &direction) {
  return VolumeSample(0.0f, 0, normal, direction);
}

// The direction has unit length: c = 0.5 gives (0.866, 0, -0.5), 60 degrees from the normal. c
// must lie in [-1, 1], or the root is NaN.
SampleLine AtCosine(double c) { return Sample({0, 0, 1}, {std::sqrt(1.0 - c * c), 0, -c}); }

std::string WhichIsWrong(const Compared &first, const Compared &second) {
  const std::optional<GreyBounds> a = ExactGrey(first.as_run), b = ExactGrey(second.as_run);
  const std::optional<GreyBounds> a_rounded = GreyWithinRounding(first.as_run),
                                  b_rounded = GreyWithinRounding(second.as_run);
  // Without bounds for both samples there is nothing to judge by, and the dereferences below rely
  // on this return.
  if (!a || !b || !a_rounded || !b_rounded)
    return "; which of the two is wrong it cannot tell: the grey here is the module's own choice";
  // The exact greys, named once where they are the same.
  const std::string exact =
      ExactText(*a, *a_rounded) == ExactText(*b, *b_rounded)
          ? "the exact grey is " + ExactText(*a, *a_rounded)
          : "the exact greys are " + ExactText(*a, *a_rounded) + " and " + ExactText(*b, *b_rounded);
  switch (TakenToBeWrong(first, second)) {
  case WrongOne::Second: return "; " + exact + ", so " + second.name + " is the one wrong";
  case WrongOne::First: return "; " + exact + ", so " + first.name + " is the one wrong";
  case WrongOne::Unknown: break;
  }
  return "; " + exact + ", which does not tell which of the two is wrong";
}

WrongOne TakenToBeWrong(const Compared &first, const Compared &second) {
  const std::optional<GreyBounds> a = GreyWithinRounding(first.as_run), b = GreyWithinRounding(second.as_run);
  if (!a || !b) return WrongOne::Unknown;
  // Each grey is held against its own sample's bounds, so the two samples may differ in their
  // exact grey. Blame needs exactly one to be outside; both within or both outside stays Unknown.
  const bool first_right = WithinRounding(first.grey, *a), second_right = WithinRounding(second.grey, *b);
  if (first_right && !second_right) return WrongOne::Second;
  if (second_right && !first_right) return WrongOne::First;
  return WrongOne::Unknown;
}

// False also when either sample has no bounds, so true means both greys were really checked.
bool BothWithinRounding(const Compared &first, const Compared &second) {
  const std::optional<GreyBounds> a = GreyWithinRounding(first.as_run), b = GreyWithinRounding(second.as_run);
  return a && b && WithinRounding(first.grey, *a) && WithinRounding(second.grey, *b);
}

} // namespace orvane

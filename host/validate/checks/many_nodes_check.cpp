// Eight nodes, each with an index and an invert switch of its own, between
// InitRender and FreeRender together, their Output called from many threads
// while the check's own thread makes, renders and ends other nodes. Every
// grey must be the one its node gives when it renders alone, one sample at a
// time: a module that keeps a render's values, or a sample's, where all its
// nodes share them gives one node's grey for another's.
//
// The calls are made twice over. First in turns (support/turns.h): the
// threads call one after another, in an order the seed fixes, so that a grey
// that comes out wrong comes out wrong in every run with that seed. Then at
// once, every thread through its share of the calls while the others go
// through theirs and the check's thread makes and ends nodes.
#include "validate/checks/many_nodes_check.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <memory>
#include <numeric>

#include "samples/sample_generator.h"
#include "shader/fresnel_shader.h"
#include "support/bits.h"
#include "support/colour_text.h"
#include "support/splitmix.h"
#include "support/thread_group.h"
#include "support/turns.h"
#include "validate/checks/check_context.h"
#include "validate/checks/one_render.h"

namespace orvane {

namespace {

// The rendering nodes' parameters: every index differs, invert takes both
// values, and n = 1, which reflects nothing head-on, is among them. The
// nodes the check's thread makes meanwhile take them too.
struct NodeParameters {
  float ior;
  int32_t invert;
};
constexpr NodeParameters kNodeParameters[] = {{1.6f, 0},  {1.0f, 0}, {2.42f, 1}, {1.33f, 1},
                                              {0.75f, 0}, {1.5f, 1}, {3.0f, 0},  {1.1f, 1}};
constexpr uint32_t kNodes = static_cast<uint32_t>(std::size(kNodeParameters));

// One call of Output: on a node, of the rendering nodes or of their
// parameters, for one of the check's samples.
struct Call {
  uint32_t node;
  uint32_t sample;
};
using Calls = std::vector<Call>;

// sample as a node renders it that holds held's index and invert switch.
SampleLine AsRunBy(const SampleLine &held, const SampleLine &sample) {
  SampleLine line = sample;
  line.ior = held.ior;
  line.invert = held.invert;
  return line;
}

// The nodes in an order the seed picks.
std::vector<uint32_t> NodeOrder(SplitMix64 &random) {
  std::vector<uint32_t> order(kNodes);
  std::iota(order.begin(), order.end(), 0u);
  for (uint32_t i = kNodes - 1; i > 0; --i)
    std::swap(order[i], order[static_cast<size_t>(random.Below(i + 1))]);
  return order;
}

// The check's samples as the runs draw them: as often an edge case, whose
// lines are the shortest to name, as any sample at all.
struct SampleDraw {
  uint32_t count; // of the samples
  uint32_t edges; // of the edge cases, which come first
  uint32_t Draw(SplitMix64 &random) const {
    return static_cast<uint32_t>(random.Below(random.Below(2) == 0 ? edges : count));
  }
};

// How the runs draw from samples, the check's.
SampleDraw DrawOf(const std::vector<SampleLine> &samples) {
  const size_t edges = std::min(EdgeCaseSamples().size(), samples.size());
  return SampleDraw{static_cast<uint32_t>(samples.size()), static_cast<uint32_t>(edges)};
}

// A run of calls that interleaves nodes and samples, of a kind the seed
// picks: one sample on several nodes one after the other, several samples
// one after the other on one node, or any node with any sample.
Calls RandomRun(SplitMix64 &random, const SampleDraw &samples) {
  Calls run;
  const auto below = [&](uint64_t n) { return static_cast<uint32_t>(random.Below(n)); };
  switch (random.Below(3)) {
  case 0: {
    const uint32_t sample = samples.Draw(random);
    const std::vector<uint32_t> order = NodeOrder(random);
    const uint32_t length = 2 + below(kNodes - 1);
    for (uint32_t i = 0; i < length; ++i) run.push_back(Call{order[i], sample});
    break;
  }
  case 1: {
    const uint32_t node = below(kNodes), first = samples.Draw(random), length = 2 + below(15);
    for (uint32_t i = 0; i < length; ++i) run.push_back(Call{node, (first + i) % samples.count});
    break;
  }
  default: {
    const uint32_t length = 2 + below(15);
    for (uint32_t i = 0; i < length; ++i) run.push_back(Call{below(kNodes), samples.Draw(random)});
  }
  }
  return run;
}

// What the check's own thread does in a turn: it makes a node of some
// parameters and begins its render, shades samples on it, or ends it.
enum class Step { Make, Shade, End };

struct Turn {
  int thread;          // a worker's, or the check's own thread's (the last)
  Step step;           // the check's own thread's
  uint32_t parameters; // of the node the check's thread makes (kNodeParameters)
  // A worker's calls on the rendering nodes; the check's thread's on the
  // node it made, whose parameters are .node's.
  Calls calls;
};

// The turns: a worker's run of calls each, the worker the seed's, and
// before one in three of them a turn of the check's thread, which in its
// turns makes a node, shades samples on it twice and ends it, over and over.
std::vector<Turn> TurnSchedule(SplitMix64 &random, int workers, const SampleDraw &samples, int strictness) {
  std::vector<Turn> turns;
  const int worker_turns = 16 + 8 * strictness;
  uint32_t parameters = 0;
  int made_step = 0; // where the check's thread is in its cycle of four turns
  for (int w = 0; w < worker_turns; ++w) {
    if (random.Below(3) == 0) {
      Turn own{workers, Step::Shade, parameters, {}};
      if (made_step == 0) {
        own.step = Step::Make;
        own.parameters = parameters = static_cast<uint32_t>(random.Below(kNodes));
      } else if (made_step == 3) {
        own.step = Step::End;
      } else {
        const uint32_t first = samples.Draw(random);
        const uint64_t length = 2 + random.Below(7);
        for (uint32_t i = 0; i < length; ++i)
          own.calls.push_back(Call{parameters, (first + i) % samples.count});
      }
      made_step = (made_step + 1) % 4;
      turns.push_back(std::move(own));
    }
    turns.push_back(
        Turn{random.IntBelow(static_cast<uint64_t>(workers)), Step::Shade, 0, RandomRun(random, samples)});
  }
  if (made_step != 0) turns.push_back(Turn{workers, Step::End, parameters, {}});
  return turns;
}

// Every call on every rendering node, dealt to the workers in chunks of
// consecutive samples, each chunk to the worker the seed picks, which takes
// it one sample across the nodes or one node along the samples.
std::vector<Calls> Shares(SplitMix64 &random, int workers, uint32_t samples) {
  constexpr uint32_t kChunk = 16;
  std::vector<Calls> shares(static_cast<size_t>(workers));
  for (uint32_t first = 0; first < samples; first += kChunk) {
    const uint32_t end = std::min(samples, first + kChunk);
    Calls &share = shares[static_cast<size_t>(random.Below(static_cast<uint64_t>(workers)))];
    const std::vector<uint32_t> order = NodeOrder(random);
    if (random.Below(2) == 0) {
      for (uint32_t sample = first; sample < end; ++sample)
        for (const uint32_t node : order) share.push_back(Call{node, sample});
    } else {
      for (const uint32_t node : order)
        for (uint32_t sample = first; sample < end; ++sample) share.push_back(Call{node, sample});
    }
  }
  return shares;
}

// The greys that differ from what their nodes give alone: for each
// rendering node the one whose samples line is the shortest, and of the
// nodes made meanwhile how many differed, with the shortest line of the
// first that did.
class Differences {
public:
  explicit Differences(const std::vector<std::vector<OrvVector>> &alone) : alone_(alone), first_(kNodes) {}

  // seen, for call as_run on a rendering node, or on the node made now,
  // whose parameters are call.node's.
  void Compare(const Call &call, const SampleLine &as_run, const OrvVector &seen, bool made) {
    const OrvVector &alone = alone_[call.node][call.sample];
    if (SameBits(alone, seen)) return;
    std::optional<Difference> &kept = made ? made_now_ : first_[call.node];
    std::string line = CheckContext::SamplesLine(as_run);
    if (!kept || line.size() < kept->line.size()) kept = Difference{std::move(line), seen, alone};
  }
  // The node made now has ended.
  void EndOfMadeNode() {
    ++made_;
    if (!made_now_) return;
    if (made_differed_++ == 0) first_made_ = made_now_;
    made_now_.reset();
  }

  bool found() const {
    return made_differed_ != 0 ||
           std::any_of(first_.begin(), first_.end(), [](const auto &d) { return d.has_value(); });
  }
  // What was seen, for a fault.
  std::string Seen() const {
    std::string text;
    size_t nodes = 0;
    for (const std::optional<Difference> &d : first_)
      if (d) text += (nodes++ == 0 ? "" : "; ") + Text(*d);
    if (nodes != 0) text = "others from " + Count(nodes, "node") + ": " + text;
    if (made_differed_ != 0)
      text += (nodes == 0 ? "others from " : "; and from ") + std::to_string(made_differed_) + " of the " +
              Count(made_, "node") + " made meanwhile, the first " + Text(*first_made_);
    return text;
  }

private:
  struct Difference {
    std::string line; // "the samples line '...'"
    OrvVector seen, alone;
  };

  static std::string Text(const Difference &d) {
    return ColourText(d.seen) + " for " + d.line + " (alone " + ColourText(d.alone) + ")";
  }
  static std::string Count(size_t n, const char *what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
  }

  const std::vector<std::vector<OrvVector>> &alone_;
  std::vector<std::optional<Difference>> first_; // of each rendering node
  std::optional<Difference> made_now_;           // of the node made now
  std::optional<Difference> first_made_;         // of the first made node that differed
  size_t made_ = 0, made_differed_ = 0;
};

// The first exception of each thread, for the check's thread to throw
// once they have all ended.
class ThreadErrors {
public:
  explicit ThreadErrors(int threads) : errors_(static_cast<size_t>(threads)) {}
  void Keep(int thread) { errors_[static_cast<size_t>(thread)] = std::current_exception(); }
  void RethrowAny() const {
    for (const std::exception_ptr &error : errors_)
      if (error) std::rethrow_exception(error);
  }

private:
  std::vector<std::exception_ptr> errors_;
};

class ManyNodes {
public:
  explicit ManyNodes(CheckContext &context)
      : context_(context), parameters_(FresnelParametersOf(context.Shader())), samples_(context.Samples()),
        count_(static_cast<uint32_t>(samples_.size())), draw_(DrawOf(samples_)),
        workers_(context.threads()), random_{context.options().seed} {}

  Verdict Run() {
    RenderEachAlone();
    // Every node renders from here on, each render begun in the seed's order.
    std::vector<std::unique_ptr<CheckContext::Render>> renders;
    for (const uint32_t node : NodeOrder(random_))
      renders.push_back(std::make_unique<CheckContext::Render>(*nodes_[node]));
    if (Verdict fault = InTurns()) return fault;
    return AtOnce();
  }

private:
  // A node the check's thread makes while the others render, of the
  // parameters of a rendering node, and ends again: its calls name those
  // parameters as their node.
  struct MadeNode {
    std::shared_ptr<ShaderNode> node;
    std::unique_ptr<OneRender> render; // goes before the node
    SampleLine held;
  };

  // Each node's greys of every sample, rendered alone, one sample at a time.
  void RenderEachAlone() {
    for (const NodeParameters &p : kNodeParameters) {
      nodes_.push_back(context_.NewNode());
      ShaderNode &node = *nodes_.back();
      const OneRender render(context_, node, parameters_, p.ior, p.invert);
      held_.push_back(render.AsRun(SampleLine{}));
      std::vector<OrvVector> greys(count_);
      for (uint32_t i = 0; i < count_; ++i)
        greys[i] = CheckContext::ShadeAsRun(node, AsRunBy(held_.back(), samples_[i]));
      alone_.push_back(std::move(greys));
    }
  }

  // call on its rendering node, on any thread.
  OrvVector Shade(const Call &call) const {
    return CheckContext::ShadeAsRun(*nodes_[call.node], AsRunBy(held_[call.node], samples_[call.sample]));
  }

  void Make(MadeNode &made, uint32_t parameters) {
    const NodeParameters &p = kNodeParameters[parameters];
    made.node = context_.NewNode();
    made.render = std::make_unique<OneRender>(context_, *made.node, parameters_, p.ior, p.invert);
    made.held = made.render->AsRun(SampleLine{});
  }
  void ShadeOnMade(const MadeNode &made, const Calls &calls, Differences &differences) {
    for (const Call &call : calls) {
      const SampleLine as_run = AsRunBy(made.held, samples_[call.sample]);
      differences.Compare(call, as_run, CheckContext::ShadeAsRun(*made.node, as_run), true);
    }
  }
  void End(MadeNode &made, Differences &differences) {
    made.render.reset();
    made.node.reset();
    differences.EndOfMadeNode();
  }

  // What the check's thread does in its turn.
  void TakeTurn(const Turn &turn, MadeNode &made, Differences &differences) {
    switch (turn.step) {
    case Step::Make: Make(made, turn.parameters); break;
    case Step::Shade: ShadeOnMade(made, turn.calls, differences); break;
    case Step::End: End(made, differences); break;
    }
  }

  // The fault of what the calls gave, made as way says ("in turns from 4
  // threads"), or none.
  Verdict Judged(const Differences &differences, const std::string &way) const {
    if (!differences.found()) return std::nullopt;
    return Expected("each node's greys as it gives them alone, with " + std::to_string(kNodes) +
                        " nodes rendering at once and Output called " + way +
                        ", other nodes made and ended meanwhile",
                    differences.Seen());
  }

  std::string Threads() const { return std::to_string(workers_) + (workers_ == 1 ? " thread" : " threads"); }

  // The workers' and the check's thread's turns, one at a time, in the
  // seed's order.
  Verdict InTurns() {
    const std::vector<Turn> schedule = TurnSchedule(random_, workers_, draw_, context_.strictness());
    std::vector<int> owners;
    for (const Turn &turn : schedule) owners.push_back(turn.thread);
    Turns turns(owners, workers_ + 1);
    // Made here, so that a thread allocates nothing.
    std::vector<std::vector<size_t>> mine;
    for (int thread = 0; thread <= workers_; ++thread) mine.push_back(turns.TurnsOf(thread));
    std::vector<std::vector<OrvVector>> seen;
    for (const Turn &turn : schedule) seen.emplace_back(turn.calls.size());
    ThreadErrors errors(workers_);
    Differences differences(alone_);
    {
      const ThreadGroup group(
          workers_,
          [&](int t) {
            const ThreadSteps steps(t);
            try {
              for (const size_t j : mine[static_cast<size_t>(t)]) {
                if (!turns.Await(j)) return;
                for (size_t c = 0; c < schedule[j].calls.size(); ++c)
                  seen[j][c] = Shade(schedule[j].calls[c]);
                turns.End(j);
              }
            } catch (...) {
              errors.Keep(t);
              turns.Abandon();
            }
          },
          [&] { turns.Abandon(); });
      // Should the check's thread leave its turns by an exception, the
      // workers are let go before the group joins them.
      struct LetGo {
        Turns &turns;
        bool needed = true;
        ~LetGo() {
          if (needed) turns.Abandon();
        }
      } let_go{turns};
      MadeNode made;
      for (const size_t j : mine[static_cast<size_t>(workers_)]) {
        if (!turns.Await(j)) break;
        TakeTurn(schedule[j], made, differences);
        turns.End(j);
      }
      let_go.needed = false;
    }
    errors.RethrowAny();
    for (size_t j = 0; j < schedule.size(); ++j)
      if (schedule[j].thread != workers_)
        for (size_t c = 0; c < schedule[j].calls.size(); ++c) {
          const Call &call = schedule[j].calls[c];
          differences.Compare(call, AsRunBy(held_[call.node], samples_[call.sample]), seen[j][c], false);
        }
    return Judged(differences, "in turns from " + Threads() + " in the seed's order");
  }

  // Every call on every rendering node, the workers' shares at once, while
  // the check's thread makes a node, shades samples on it and ends it, a
  // few times over.
  Verdict AtOnce() {
    const std::vector<Calls> shares = Shares(random_, workers_, count_);
    std::vector<std::vector<OrvVector>> seen;
    for (const Calls &share : shares) seen.emplace_back(share.size());
    std::vector<std::pair<uint32_t, Calls>> made_nodes;
    for (int n = 0; n < 2 + context_.strictness(); ++n) {
      const uint32_t parameters = static_cast<uint32_t>(random_.Below(kNodes));
      Calls calls;
      for (int i = 0; i < 32; ++i) calls.push_back(Call{parameters, draw_.Draw(random_)});
      made_nodes.emplace_back(parameters, std::move(calls));
    }
    ThreadErrors errors(workers_);
    Differences differences(alone_);
    {
      const ThreadGroup group(workers_, [&](int t) {
        const ThreadSteps steps(t);
        try {
          const Calls &share = shares[static_cast<size_t>(t)];
          for (size_t c = 0; c < share.size(); ++c) seen[static_cast<size_t>(t)][c] = Shade(share[c]);
        } catch (...) {
          errors.Keep(t);
        }
      });
      for (const auto &[parameters, calls] : made_nodes) {
        MadeNode made;
        Make(made, parameters);
        ShadeOnMade(made, calls, differences);
        End(made, differences);
      }
    }
    errors.RethrowAny();
    for (size_t t = 0; t < shares.size(); ++t)
      for (size_t c = 0; c < shares[t].size(); ++c) {
        const Call &call = shares[t][c];
        differences.Compare(call, AsRunBy(held_[call.node], samples_[call.sample]), seen[t][c], false);
      }
    return Judged(differences, "from " + Threads() + " at once");
  }

  CheckContext &context_;
  const FresnelParameters parameters_;
  const std::vector<SampleLine> &samples_;
  const uint32_t count_; // of the samples
  const SampleDraw draw_;
  const int workers_;
  SplitMix64 random_;
  std::vector<std::shared_ptr<ShaderNode>> nodes_; // the rendering nodes, of kNodeParameters
  std::vector<SampleLine> held_;                   // the index and invert switch each node holds
  std::vector<std::vector<OrvVector>> alone_;      // each node's grey of each sample, rendered alone
};

Verdict ManyNodesAtOnce(CheckContext &context) { return ManyNodes(context).Run(); }

} // namespace

const std::vector<Check> &ManyNodesChecks() {
  static const std::vector<Check> checks = {
      {"many-nodes",
       "Output on many nodes rendering at once, from many threads, while other nodes come and go, gives each "
       "node's own greys",
       2, Needs::FresnelParameters, ManyNodesAtOnce},
  };
  return checks;
}

} // namespace orvane

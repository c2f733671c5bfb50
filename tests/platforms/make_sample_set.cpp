// make_sample_set COUNT SEED: writes the shared set of samples that every
// module must answer with the same bits: the edge cases, then COUNT random
// ones from SEED, one `orvane-host samples` line each, as
// `orvane-host compare --count COUNT --seed SEED` draws them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "samples/sample_generator.h"

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_sample_set COUNT SEED\n");
    return 2;
  }
  const long count = std::strtol(argv[1], nullptr, 10);
  const uint64_t seed = std::strtoull(argv[2], nullptr, 10);
  for (const orvane::SampleLine &sample : orvane::SeededSamples(seed, static_cast<size_t>(count)))
    std::printf("%s\n", orvane::SampleLineText(sample).c_str());
  return 0;
}

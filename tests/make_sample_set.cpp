// Writes the shared set of samples that every module must answer with the
// same bits: the edge cases, then COUNT random ones (default 4000), one
// `orvane-host samples` line each.
#include <cstdio>
#include <cstdlib>

#include "samples/sample_generator.h"

int main(int argc, char **argv) {
  const long count = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 4000;
  for (const orvane::SampleLine &sample : orvane::EdgeCaseSamples())
    std::printf("%s\n", orvane::SampleLineText(sample).c_str());
  for (const orvane::SampleLine &sample : orvane::RandomSamples(20261218, static_cast<size_t>(count)))
    std::printf("%s\n", orvane::SampleLineText(sample).c_str());
  return 0;
}

// The fixed workload every case runs over: 4096 samples, seeded random
// directions and normals over the sphere, a quarter of them unnormalised, a
// few percent near grazing, laid out as the host hands them to Output.
#ifndef ORVANE_BENCH_BENCH_SAMPLES_H
#define ORVANE_BENCH_BENCH_SAMPLES_H

#include <cstddef>
#include <memory>
#include <vector>

#include "samples/sample_records.h"

namespace orvane::bench {

constexpr size_t kSamples = 4096;

class BenchSamples {
public:
  BenchSamples();
  const OrvChannelData &Channel(size_t i) const { return records_[i % kSamples]->channel; }
  const OrvVolumeData &Volume(size_t i) const { return records_[i % kSamples]->volume; }

private:
  std::vector<std::unique_ptr<SampleRecords>> records_;
};

// The one shared set.
const BenchSamples &Samples();

} // namespace orvane::bench

#endif

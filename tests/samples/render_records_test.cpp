// The records a sample line is handed to Output with, as a render hands
// them, and Output watched for what it writes besides its colour.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "samples/sample_generator.h"
#include "samples/sample_records.h"
#include "shader/fresnel_shader.h"
#include "shader/guarded_output.h"
#include "shader/reference_grey.h"
#include "support/vec3.h"
#include "test_support.h"

namespace orvane::test {
namespace {

double Length(const OrvLVector &a) { return std::sqrt(Dot(a, a)); }

bool SameBits(const OrvLVector &a, const OrvLVector &b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The geometric normal and the point stand apart from the shading normal as
// bump mapping leaves them: the geometric normal on the same side, at most
// 19 degrees away and never at none but where the tilt has no room; the
// ray ends at the point.
TEST(SampleRecords, StandForABumpMappedSurface) {
  for (const SampleLine &sample : EdgeCaseSamples()) {
    if (!sample.has_volume) continue;
    const OrvLVector &n = sample.normal;
    if (!std::isfinite(Dot(n, n)) || Dot(n, n) < 1e-300 || Dot(n, n) > 1e300) continue;
    SCOPED_TRACE(SampleLineText(sample));
    const SampleRecords records = RecordsOf(sample);
    ASSERT_EQ(&records.volume, records.channel.vd);
    EXPECT_TRUE(SameBits(n, records.volume.bumpn));
    const OrvLVector &g = records.volume.n;
    const double cosine = Dot(g, n) / (Length(g) * Length(n));
    EXPECT_GE(cosine, std::cos(19.0 / 180.0 * M_PI));
    // A normal along the tilt's axis is left as it is; no edge case is one.
    EXPECT_LT(cosine, 1.0 - 1e-6);
    EXPECT_FALSE(SameBits(records.volume.p, n));
    if (!sample.has_ray) {
      EXPECT_EQ(nullptr, records.volume.ray);
      continue;
    }
    ASSERT_EQ(&records.ray, records.volume.ray);
    EXPECT_TRUE(SameBits(sample.direction, records.ray.v));
    const double reach = Length(records.volume.p) + Length(records.ray.v);
    if (!std::isfinite(reach)) continue;
    const OrvLVector end = Add(records.ray.p, records.ray.v);
    EXPECT_LE(Length(Sub(end, records.volume.p)), 1e-15 * reach);
  }
}

// A module that reads another vector of the records in place of the shading
// normal or the ray's direction shades most samples otherwise than the
// reference does: each misreading, as the reference would shade it.
TEST(SampleRecords, AFieldReadForAnotherShadesOtherwise) {
  const struct {
    const char *what;
    bool reads_normal; // else the direction
    OrvLVector (*field)(const SampleRecords &);
  } misreadings[] = {
      {"the geometric normal for the shading normal", true,
       [](const SampleRecords &r) { return r.volume.n; }},
      {"the point for the shading normal", true, [](const SampleRecords &r) { return r.volume.p; }},
      {"the ray's origin for its direction", false, [](const SampleRecords &r) { return r.ray.p; }},
      {"the point for the ray's direction", false, [](const SampleRecords &r) { return r.volume.p; }},
  };
  std::vector<SampleLine> samples = EdgeCaseSamples();
  const std::vector<SampleLine> random = RandomSamples(3, 4000);
  samples.insert(samples.end(), random.begin(), random.end());
  for (const auto &m : misreadings) {
    SCOPED_TRACE(m.what);
    size_t shaded = 0, otherwise = 0;
    for (const SampleLine &sample : samples) {
      if (!sample.has_volume || !sample.has_ray) continue;
      const SampleRecords records = RecordsOf(sample);
      SampleLine misread = sample;
      (m.reads_normal ? misread.normal : misread.direction) = m.field(records);
      const float expected = ReferenceGrey(sample), seen = ReferenceGrey(misread);
      ++shaded;
      if (Bits(expected) != Bits(seen)) ++otherwise;
    }
    EXPECT_GT(otherwise, shaded / 2) << otherwise << " of " << shaded << " samples shaded otherwise";
  }
}

// The built module writes only its colour: no sample the validator draws
// is seen writing elsewhere, and the colour is ShadeSample's, bit for bit.
TEST(GuardedShade, TheBuiltModuleWritesOnlyItsColour) {
  const std::unique_ptr<Module> module = StartedModule();
  std::vector<SampleLine> samples = EdgeCaseSamples();
  const std::vector<SampleLine> random = RandomSamples(11, 5000);
  samples.insert(samples.end(), random.begin(), random.end());
  const std::shared_ptr<ShaderNode> node = module->NewNode(kFresnelId);
  node->InitRender(&RenderSetup());
  for (const SampleLine &sample : samples) {
    const GuardedColour seen = GuardedShade(*node, sample);
    const OrvVector plain = ShadeSample(*node, sample);
    ASSERT_FALSE(seen.stray.has_value()) << SampleLineText(sample) << ": " << StrayWriteText(*seen.stray);
    ASSERT_EQ(0, std::memcmp(&plain, &seen.colour, sizeof plain)) << SampleLineText(sample);
  }
  node->FreeRender();
}

// What a stray write reads as, for each place it may land.
TEST(GuardedShade, AStrayWriteSaysWhereItLanded) {
  using Place = StrayWrite::Place;
  const struct {
    StrayWrite stray;
    const char *text;
  } cases[] = {
      {{Place::VolumeData, "bumpn.z", "bumpn.z", 64, 71},
       "wrote into the volume data it was handed, at bumpn.z (bytes 64 to 71)"},
      {{Place::ChannelData, "p.x", "t", 0, 23},
       "wrote into the channel data it was handed, at p.x to t (bytes 0 to 23)"},
      {{Place::ChannelData, nullptr, nullptr, 13, 13},
       "wrote into the channel data it was handed, at padding (byte 13)"},
      {{Place::Ray, "v.x", "v.x", 24, 31}, "wrote into the ray it was handed, at v.x (bytes 24 to 31)"},
      {{Place::Colour, nullptr, nullptr, 12, 15},
       "wrote past its colour, at bytes 12 to 15 from the colour's start, of which it owns 0 to 11"},
      {{Place::Colour, nullptr, nullptr, -4, -1},
       "wrote before its colour, at bytes -4 to -1 from the colour's start, of which it owns 0 to 11"},
      {{Place::Colour, nullptr, nullptr, -4, 15},
       "wrote either side of its colour, at bytes -4 to 15 from the colour's start, of which it owns 0 to "
       "11"},
  };
  for (const auto &c : cases) EXPECT_EQ(c.text, StrayWriteText(c.stray));
}

} // namespace
} // namespace orvane::test

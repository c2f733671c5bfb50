// Output called so that whatever it writes besides its colour is seen. The
// module may only read the records it is handed and write its colour
// (orvane_abi.h); one that normalises a vector in place, or stores its
// colour with a store wider than the colour, breaks a renderer that hands
// the same records to the next shader, or keeps its own data beside the
// colour. So the records are compared, after the call, with a copy of their
// bytes taken before it, and the colour lies between guard bytes that must
// stay as they were. It allocates nothing and takes no lock: any thread may
// call it, on any node.
#ifndef ORVANE_HOST_SHADER_GUARDED_OUTPUT_H
#define ORVANE_HOST_SHADER_GUARDED_OUTPUT_H

#include <cstdint>
#include <optional>
#include <string>

#include "orvane_abi.h"
#include "runtime/shader_node.h"
#include "samples/sample_lines.h"

namespace orvane {

// How many guard bytes lie on each side of the colour: as many as the
// widest store of a vector register reaches past its 12 bytes.
inline constexpr int32_t kColourGuardBytes = 32;

// Where Output wrote outside its colour: the first and last byte it changed
// in one place, counted from that place's start. For the guard bytes the
// place is the colour itself, and the bytes before it count negative.
struct StrayWrite {
  enum class Place { ChannelData, VolumeData, Ray, Colour };
  Place place;
  // The record's fields of the first and the last byte changed; null for
  // padding and guard bytes.
  const char *first_field;
  const char *last_field;
  int32_t first;
  int32_t last;
};

struct GuardedColour {
  OrvVector colour;
  // The first place written: the channel data, the volume data, the ray,
  // then the guard bytes; nothing when Output wrote only its colour.
  std::optional<StrayWrite> stray;
};

// node's colour for sample, on the records RecordsOf makes of it, as
// ShadeSample gives it, and what Output wrote besides.
GuardedColour GuardedShade(const ShaderNode &node, const SampleLine &sample);

// What Output did, as a line says it: "wrote into the volume data it was
// handed, at bumpn.z (bytes 64 to 71)", "… at p.x to p.z (bytes 0 to 11)",
// "wrote past its colour, at bytes 12 to 15 from the colour's start, of
// which it owns 0 to 11".
std::string StrayWriteText(const StrayWrite &stray);

} // namespace orvane

#endif

#include "shader/guarded_output.h"

#include <cstddef>
#include <cstring>

#include "samples/sample_records.h"
#include "support/filtered_thread.h"

namespace orvane {

namespace {

// One field of a record: its name, and where its bytes lie.
struct Field {
  const char *name;
  size_t offset;
  size_t size;
};

constexpr Field At(const char *name, size_t offset, size_t size) { return Field{name, offset, size}; }

// The three components of a vector member of a record, each a field.
#define ORV_VECTOR_FIELDS(Record, member, Vector, Component)                                                 \
  At(#member ".x", offsetof(Record, member) + offsetof(Vector, x), sizeof(Component)),                       \
      At(#member ".y", offsetof(Record, member) + offsetof(Vector, y), sizeof(Component)),                   \
      At(#member ".z", offsetof(Record, member) + offsetof(Vector, z), sizeof(Component))

const Field kChannelFields[] = {
    ORV_VECTOR_FIELDS(OrvChannelData, p, OrvVector, float),
    At("t", offsetof(OrvChannelData, t), sizeof(double)),
    At("vd", offsetof(OrvChannelData, vd), sizeof(void *)),
};
const Field kVolumeFields[] = {
    ORV_VECTOR_FIELDS(OrvVolumeData, p, OrvLVector, double),
    ORV_VECTOR_FIELDS(OrvVolumeData, n, OrvLVector, double),
    ORV_VECTOR_FIELDS(OrvVolumeData, bumpn, OrvLVector, double),
    At("ray", offsetof(OrvVolumeData, ray), sizeof(void *)),
};
const Field kRayFields[] = {
    ORV_VECTOR_FIELDS(OrvRay, p, OrvLVector, double),
    ORV_VECTOR_FIELDS(OrvRay, v, OrvLVector, double),
};

#undef ORV_VECTOR_FIELDS

// The field of a record the byte at offset belongs to; null for padding.
template <size_t N> const Field *FieldAt(const Field (&fields)[N], size_t offset) {
  for (const Field &field : fields)
    if (offset >= field.offset && offset < field.offset + field.size) return &field;
  return nullptr;
}

// The first and last of size bytes that differ between was and now, or
// false when none does.
bool Differing(const unsigned char *was, const unsigned char *now, size_t size, size_t &first, size_t &last) {
  size_t i = 0;
  while (i < size && was[i] == now[i]) ++i;
  if (i == size) return false;
  first = i;
  last = size - 1;
  while (was[last] == now[last]) --last;
  return true;
}

// A record's bytes as they were before the call.
template <typename Record> struct Kept {
  explicit Kept(const Record &record) { std::memcpy(bytes, &record, sizeof record); }
  unsigned char bytes[sizeof(Record)];
};

// What changed in record since was, named by its fields.
template <typename Record, size_t N>
std::optional<StrayWrite> Changed(StrayWrite::Place place, const Field (&fields)[N], const Kept<Record> &was,
                                  const Record &record) {
  // One comparison of the whole, which nearly every call ends with.
  if (std::memcmp(was.bytes, &record, sizeof record) == 0) return std::nullopt;
  unsigned char now[sizeof(Record)];
  std::memcpy(now, &record, sizeof record);
  size_t first = 0, last = 0;
  if (!Differing(was.bytes, now, sizeof now, first, last)) return std::nullopt;
  // The fields written, whole: a double made 1 from 5 differs in its top
  // two bytes alone.
  const Field *first_field = FieldAt(fields, first), *last_field = FieldAt(fields, last);
  if (first_field != nullptr) first = first_field->offset;
  if (last_field != nullptr) last = last_field->offset + last_field->size - 1;
  return StrayWrite{place, first_field != nullptr ? first_field->name : nullptr,
                    last_field != nullptr ? last_field->name : nullptr, static_cast<int32_t>(first),
                    static_cast<int32_t>(last)};
}

constexpr unsigned char kGuardByte = 0xA5;

// What the guard bytes on either side of the colour hold before the call.
struct GuardBytes {
  GuardBytes() { std::memset(bytes, kGuardByte, sizeof bytes); }
  unsigned char bytes[kColourGuardBytes];
};
const GuardBytes kGuard;

// The colour and the guard bytes either side of it, as one array, so that
// the pointer the module is handed leads into all of it. Aligned as a
// vector register's store would be, which a module's wider store may
// assume.
struct alignas(64) GuardedSlot {
  static constexpr size_t kColourAt = kColourGuardBytes, kAfterColour = kColourAt + sizeof(OrvVector);
  unsigned char bytes[kAfterColour + kColourGuardBytes];

  GuardedSlot() {
    std::memcpy(bytes, kGuard.bytes, kColourGuardBytes);
    std::memset(bytes + kColourAt, 0, sizeof(OrvVector)); // black until the module writes its colour
    std::memcpy(bytes + kAfterColour, kGuard.bytes, kColourGuardBytes);
  }
  OrvVector *colour() { return reinterpret_cast<OrvVector *>(bytes + kColourAt); }
  OrvVector Colour() const {
    OrvVector colour;
    std::memcpy(&colour, bytes + kColourAt, sizeof colour);
    return colour;
  }
  // The first and last guard byte changed, from the colour's start.
  std::optional<StrayWrite> Stray() const {
    if (std::memcmp(bytes, kGuard.bytes, kColourGuardBytes) == 0 &&
        std::memcmp(bytes + kAfterColour, kGuard.bytes, kColourGuardBytes) == 0)
      return std::nullopt;
    int32_t first = 0, last = 0;
    bool changed = false;
    for (int32_t i = 0; i < static_cast<int32_t>(sizeof bytes); ++i) {
      const bool colour =
          i >= kColourGuardBytes && i < kColourGuardBytes + static_cast<int32_t>(sizeof(OrvVector));
      if (colour || bytes[i] == kGuardByte) continue;
      if (!changed) first = i - kColourGuardBytes;
      last = i - kColourGuardBytes;
      changed = true;
    }
    if (!changed) return std::nullopt;
    return StrayWrite{StrayWrite::Place::Colour, nullptr, nullptr, first, last};
  }
};

std::string Bytes(int32_t first, int32_t last) {
  if (first == last) return "byte " + std::to_string(first);
  return "bytes " + std::to_string(first) + " to " + std::to_string(last);
}

} // namespace

GuardedColour GuardedShade(const ShaderNode &node, const SampleLine &sample) {
  SampleRecords records = RecordsOf(sample);
  // Which records the module is handed: the volume data and the ray only
  // where the records lead to them.
  const bool has_volume = records.channel.vd != nullptr,
             has_ray = has_volume && records.volume.ray != nullptr;
  const Kept<OrvChannelData> channel(records.channel);
  const Kept<OrvVolumeData> volume(records.volume);
  const Kept<OrvRay> ray(records.ray);
  GuardedSlot slot;
  {
    // On a filtered thread (support/filtered_thread.h), what the call
    // makes of the kernel is the module's.
    const GuestCode guest;
    node.OutputInto(records.channel, slot.colour());
  }
  GuardedColour result{slot.Colour(), std::nullopt};
  using Place = StrayWrite::Place;
  result.stray = Changed(Place::ChannelData, kChannelFields, channel, records.channel);
  if (!result.stray && has_volume)
    result.stray = Changed(Place::VolumeData, kVolumeFields, volume, records.volume);
  if (!result.stray && has_ray) result.stray = Changed(Place::Ray, kRayFields, ray, records.ray);
  if (!result.stray) result.stray = slot.Stray();
  return result;
}

std::string StrayWriteText(const StrayWrite &stray) {
  const std::string bytes = Bytes(stray.first, stray.last);
  static const char *const kRecords[] = {"the channel data", "the volume data", "the ray"};
  if (stray.place != StrayWrite::Place::Colour) {
    const char *first = stray.first_field != nullptr ? stray.first_field : "padding";
    const char *last = stray.last_field != nullptr ? stray.last_field : "padding";
    const std::string fields = std::strcmp(first, last) == 0 ? first : std::string(first) + " to " + last;
    return std::string("wrote into ") + kRecords[static_cast<int>(stray.place)] + " it was handed, at " +
           fields + " (" + bytes + ")";
  }
  const char *side = stray.last < 0 ? "before" : stray.first >= 0 ? "past" : "either side of";
  return std::string("wrote ") + side + " its colour, at " + bytes +
         " from the colour's start, of which it owns 0 to " + std::to_string(sizeof(OrvVector) - 1);
}

} // namespace orvane

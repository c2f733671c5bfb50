// The host's side of the handles that cross to modules: what a string, a
// resource, a container and a node are inside the host.
#ifndef ORVANE_HOST_RUNTIME_HOST_OBJECTS_H
#define ORVANE_HOST_RUNTIME_HOST_OBJECTS_H

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "orvane_abi.h"

struct OrvString {
  std::string text; // UTF-8
};

namespace orvane {

// A string table as resources hand it out: one copy, shared by every
// resource loaded from the same files, its strings side by side so that
// whether a handle is one of them is a comparison of addresses.
struct ResourceStrings {
  std::vector<int32_t> ids;     // ascending
  std::vector<OrvString> texts; // texts[i] is the string under ids[i]

  // The string under id, or null.
  const OrvString *Find(int32_t id) const {
    const auto found = std::lower_bound(ids.begin(), ids.end(), id);
    return found != ids.end() && *found == id ? &texts[static_cast<size_t>(found - ids.begin())] : nullptr;
  }
  bool Holds(const OrvString *s) const {
    const std::less<const OrvString *> before;
    return !texts.empty() && !before(s, texts.data()) && before(s, texts.data() + texts.size());
  }
};

} // namespace orvane

struct OrvResource {
  std::string folder;
  std::shared_ptr<const orvane::ResourceStrings> strings; // never null
};

struct OrvContainer {
  std::map<int32_t, std::variant<float, int32_t>> values;
};

struct OrvNode {
  OrvContainer *container; // null for a node without a container
};

namespace orvane {

// The value of type T under id, or preset when the container holds no T there.
template <typename T> T ContainerGet(const OrvContainer &container, int32_t id, T preset) {
  const auto found = container.values.find(id);
  if (found == container.values.end()) return preset;
  const T *value = std::get_if<T>(&found->second);
  return value != nullptr ? *value : preset;
}

} // namespace orvane

#endif

// The host's side of the handles that cross to modules: what a string, a
// resource, a container and a node are inside the host.
#ifndef ORVANE_HOST_RUNTIME_HOST_OBJECTS_H
#define ORVANE_HOST_RUNTIME_HOST_OBJECTS_H

#include <cstdint>
#include <map>
#include <string>
#include <variant>

#include "orvane_abi.h"

struct OrvString {
  std::string text; // UTF-8
};

struct OrvResource {
  std::string folder;
  std::map<int32_t, OrvString> strings;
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

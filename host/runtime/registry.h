// What a module registered with the host: its descriptions and its shader
// plug-ins, as the host keeps them until the module ends.
#ifndef ORVANE_HOST_RUNTIME_REGISTRY_H
#define ORVANE_HOST_RUNTIME_REGISTRY_H

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "orvane_abi.h"
#include "resources/resource_files.h"

namespace orvane {

struct RegisteredShader {
  int32_t id = 0;
  std::string name;
  int32_t info = 0;
  std::string description_name;
  OrvShaderPlugin record{};
  std::optional<Description> description; // registered for this id, if any

  // The parameter the description declares under symbol, of this type: where
  // host code finds a shader's parameters, instead of knowing their ids.
  // HostError when the description is missing or declares no such parameter.
  const Parameter &ParameterNamed(const std::string &symbol, ParameterType type) const;
  // Whether it declares that parameter.
  bool Declares(const std::string &symbol, ParameterType type) const;
};

class Registry {
public:
  // The description of plug-in id, replacing an earlier one.
  void AddDescription(int32_t id, Description description);
  // A shader; the description registered for its id joins it when the names
  // agree. HostError when its id is registered already.
  void AddShader(RegisteredShader shader);
  // References and pointers to a shader stay valid until Clear, however many
  // the module registers after it (a module may register from a node's alloc
  // or init, while the host holds one).
  const RegisteredShader *Find(int32_t id) const;
  const std::deque<RegisteredShader> &shaders() const { return shaders_; }
  // Forgets everything: the module has ended.
  void Clear();

private:
  std::deque<RegisteredShader> shaders_; // grows at the end only
  std::map<int32_t, Description> descriptions_;
};

} // namespace orvane

#endif

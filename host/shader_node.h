// A shader node as the host keeps it: the module's node object, the node
// handle the module sees, and its parameter container.
#ifndef ORVANE_HOST_SHADER_NODE_H
#define ORVANE_HOST_SHADER_NODE_H

#include <cstdint>

#include "host_objects.h"
#include "module.h"
#include "orvane_abi.h"

namespace orvane {

class ShaderNode {
public:
  // Allocates the node object of shader id and initialises it. Throws
  // HostError when the module registered no such shader or its allocator
  // returns null.
  ShaderNode(Module &module, int32_t id, bool with_container = true);
  ~ShaderNode();

  // The answer of init when the node was made.
  bool initialised() const { return initialised_; }

  int32_t Init();
  int32_t InitRender(const void *irs = nullptr);
  void FreeRender();
  // One sample; may run on any number of threads at once.
  OrvVector Output(const OrvChannelData &cd) const;

  // The node's container, as the host's attribute interface edits it.
  void SetReal(int32_t id, float value);
  void SetBool(int32_t id, int32_t value);
  float GetReal(int32_t id, float preset) const;
  int32_t GetBool(int32_t id, int32_t preset) const;
  bool Holds(int32_t id) const;
  // Whether the container holds a real, or a 32-bit integer (a boolean or a
  // LONG), under id.
  bool HoldsReal(int32_t id) const;
  bool HoldsInteger(int32_t id) const;
  bool has_container() const { return node_.container != nullptr; }
  // From now on the node has no container.
  void DetachContainer() { node_.container = nullptr; }

  const RegisteredShader &shader() const { return shader_; }

  // Runs the module's destructor on the node object now; the node is unusable
  // after it. The destructor of ShaderNode does this when it has not happened.
  void Dispose();

  ShaderNode(const ShaderNode &) = delete;
  ShaderNode &operator=(const ShaderNode &) = delete;

private:
  OrvContainer &Container() const;

  Module &module_;
  RegisteredShader shader_;
  OrvContainer container_;
  mutable OrvNode node_;
  OrvNodeObject *object_ = nullptr;
  bool initialised_ = false;
};

} // namespace orvane

#endif

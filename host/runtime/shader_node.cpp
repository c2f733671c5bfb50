#include "runtime/shader_node.h"

#include "runtime/host_error.h"

namespace orvane {

ShaderNode::ShaderNode(const RegisteredShader &shader, bool with_container) : shader_(shader) {
  node_.container = with_container ? &container_ : nullptr;
  object_ = shader_.record.alloc(shader_.record.allocator);
  if (object_ == nullptr)
    throw HostError("the allocator of shader " + std::to_string(shader_.id) + " returned null");
}

ShaderNode::~ShaderNode() { Dispose(); }

void ShaderNode::Dispose() {
  if (object_ == nullptr) return;
  shader_.record.destructor(object_);
  object_ = nullptr;
}

int32_t ShaderNode::Init() { return shader_.record.init(object_, &node_); }

int32_t ShaderNode::InitRender(const void *irs) { return shader_.record.init_render(object_, &node_, irs); }

void ShaderNode::FreeRender() { shader_.record.free_render(object_, &node_); }

OrvContainer &ShaderNode::Container() const {
  if (node_.container == nullptr) throw HostError("the node has no container");
  return *node_.container;
}

void ShaderNode::SetReal(int32_t id, float value) { Container().values[id] = value; }

void ShaderNode::SetBool(int32_t id, int32_t value) { Container().values[id] = value; }

float ShaderNode::GetReal(int32_t id, float preset) const {
  return ContainerGet<float>(Container(), id, preset);
}

int32_t ShaderNode::GetBool(int32_t id, int32_t preset) const {
  return ContainerGet<int32_t>(Container(), id, preset);
}

bool ShaderNode::Holds(int32_t id) const { return Container().values.count(id) != 0; }

bool ShaderNode::HoldsReal(int32_t id) const {
  const auto found = Container().values.find(id);
  return found != Container().values.end() && std::holds_alternative<float>(found->second);
}

bool ShaderNode::HoldsInteger(int32_t id) const {
  const auto found = Container().values.find(id);
  return found != Container().values.end() && std::holds_alternative<int32_t>(found->second);
}

} // namespace orvane

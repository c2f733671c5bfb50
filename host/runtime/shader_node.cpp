#include "runtime/shader_node.h"

#include <string>

#include "runtime/host_error.h"

namespace orvane {

ShaderNode::ShaderNode(const RegisteredShader &shader, bool with_container) : shader_(shader) {
  node_.container = with_container ? &container_ : nullptr;
  object_ = shader_.record.alloc(shader_.record.allocator);
  if (object_ == nullptr)
    throw HostError("the allocator of shader " + std::to_string(shader_.id) + " returned null");
}

ShaderNode::~ShaderNode() { Dispose(); }

namespace {

const char *StateText(int state) {
  static const char *const texts[] = {"before Init", "between renders", "during a render",
                                      "after the destructor"};
  return texts[state];
}

} // namespace

void ShaderNode::Require(const char *call, State allowed) const {
  const State now = state_.load(std::memory_order_relaxed);
  if (now == allowed || (out_of_order_ && now != State::Disposed)) return;
  Refuse(call);
}

void ShaderNode::Refuse(const char *call) const {
  throw CallOrderError(std::string("the host called ") + call + " on a node " +
                       StateText(static_cast<int>(state_.load(std::memory_order_relaxed))) +
                       ", out of the contract's order");
}

void ShaderNode::Dispose() {
  if (object_ == nullptr) return;
  // A render under way ends before the node does.
  if (rendering()) FreeRender();
  shader_.record.destructor(object_);
  object_ = nullptr;
  state_.store(State::Disposed, std::memory_order_relaxed);
}

int32_t ShaderNode::Init() {
  Require("Init", State::Allocated);
  const int32_t answer = shader_.record.init(object_, &node_);
  if (state_.load(std::memory_order_relaxed) == State::Allocated)
    state_.store(State::Initialised, std::memory_order_relaxed);
  return answer;
}

int32_t ShaderNode::InitRender(const void *irs) {
  Require("InitRender", State::Initialised);
  // Rendering from the call on: FreeRender balances it whatever it answers.
  state_.store(State::Rendering, std::memory_order_relaxed);
  ++renders_begun_;
  return shader_.record.init_render(object_, &node_, irs);
}

void ShaderNode::FreeRender() {
  Require("FreeRender", State::Rendering);
  shader_.record.free_render(object_, &node_);
  state_.store(State::Initialised, std::memory_order_relaxed);
}

OrvContainer &ShaderNode::Container() const {
  if (node_.container == nullptr) throw HostError("the node has no container");
  return *node_.container;
}

void ShaderNode::SetReal(int32_t id, float value) { Container().values[id] = value; }

void ShaderNode::SetBool(int32_t id, int32_t value) { Container().values[id] = value; }

float ShaderNode::GetReal(int32_t id, float preset) const {
  return ContainerGet<float>(Container(), id, preset);
}

int32_t ShaderNode::GetInteger(int32_t id, int32_t preset) const {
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

#include "runtime/shader_node.h"

#include <string>

#include "runtime/host_error.h"

namespace orvane {

ShaderNode::ShaderNode(const RegisteredShader &shader, bool with_container) : shader_(shader) {
  Enter(State::Allocated);
  node_.container = with_container ? &container_ : nullptr;
  object_ = shader_.record.alloc(shader_.record.allocator);
  if (object_ == nullptr)
    throw HostError("the allocator of shader " + std::to_string(shader_.id) + " returned null");
}

ShaderNode::~ShaderNode() { Dispose(); }

namespace {

// The refusal of call on a node in state (a ShaderNode::State).
[[noreturn]] void RefuseCall(const char *call, int state) {
  static const char *const texts[] = {"before Init", "between renders", "during a render",
                                      "after the destructor"};
  throw CallOrderError(std::string("the host called ") + call + " on a node " + texts[state] +
                       ", out of the contract's order");
}

// Output's entry on a node in state, which is not rendering: the refusal,
// before anything reaches the module.
template <int state>
void ORV_CALL RefuseOutput(OrvNodeObject *, OrvNode *, const OrvChannelData *, OrvVector *) {
  RefuseCall("Output", state);
}

} // namespace

void ShaderNode::Require(const char *call, State allowed) const {
  const State now = state_.load(std::memory_order_relaxed);
  if (now != allowed) RefuseCall(call, static_cast<int>(now));
}

void ShaderNode::Enter(State state) {
  state_.store(state, std::memory_order_relaxed);
  switch (state) {
  case State::Allocated: output_ = RefuseOutput<static_cast<int>(State::Allocated)>; break;
  case State::Initialised: output_ = RefuseOutput<static_cast<int>(State::Initialised)>; break;
  case State::Rendering: output_ = shader_.record.output; break;
  case State::Disposed: output_ = RefuseOutput<static_cast<int>(State::Disposed)>; break;
  }
}

void ShaderNode::Dispose() {
  if (object_ == nullptr) return;
  // A render under way ends before the node does.
  if (rendering()) FreeRender();
  shader_.record.destructor(object_);
  object_ = nullptr;
  Enter(State::Disposed);
}

int32_t ShaderNode::Init() {
  Require("Init", State::Allocated);
  const int32_t answer = shader_.record.init(object_, &node_);
  Enter(State::Initialised);
  return answer;
}

int32_t ShaderNode::InitRender(const void *irs) {
  Require("InitRender", State::Initialised);
  // Rendering from the call on: FreeRender balances it whatever it answers.
  Enter(State::Rendering);
  ++renders_begun_;
  return shader_.record.init_render(object_, &node_, irs);
}

void ShaderNode::FreeRender() {
  Require("FreeRender", State::Rendering);
  shader_.record.free_render(object_, &node_);
  Enter(State::Initialised);
}

OrvContainer &ShaderNode::Container() const {
  if (node_.container == nullptr) throw HostError("the node has no container");
  return *node_.container;
}

// The argument's type picks the alternative stored: after SetReal, HoldsReal is true for the id
// and HoldsInteger false, whatever it held before.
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

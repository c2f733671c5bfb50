// A shader node as the host keeps it: the module's node object, the node
// handle the module sees, and its parameter container. A Module makes them
// (Module::NewNode) and disposes of those still alive when it shuts down.
//
// The node keeps the contract's order of calls: alloc, init, then for each
// render InitRender, any number of Output calls, FreeRender; the destructor
// last. A call out of that order is refused with CallOrderError before it
// reaches the module, and disposing of a node that is rendering ends its
// render first.
#ifndef ORVANE_HOST_RUNTIME_SHADER_NODE_H
#define ORVANE_HOST_RUNTIME_SHADER_NODE_H

#include <atomic>
#include <cstdint>

#include "orvane_abi.h"
#include "runtime/host_objects.h"
#include "runtime/registry.h"

namespace orvane {

class ShaderNode {
public:
  // Allocates the node object of shader; HostError when its allocator
  // returns null. The node is not initialised yet (see Initialise).
  ShaderNode(const RegisteredShader &shader, bool with_container);
  ~ShaderNode();

  // Runs init, as a new node gets it, and keeps the answer.
  void Initialise() { init_answer_ = Init(); }
  // The answer of init when the node was made, as given and as a boolean.
  int32_t init_answer() const { return init_answer_; }
  bool initialised() const { return init_answer_ != 0; }

  // Init once, after alloc; InitRender on a node not rendering; FreeRender
  // on one that is. CallOrderError otherwise.
  int32_t Init();
  int32_t InitRender(const void *irs = nullptr);
  void FreeRender();
  // How many renders InitRender has begun on the node.
  uint64_t renders_begun() const { return renders_begun_; }
  // Whether the node is between InitRender and FreeRender.
  bool rendering() const { return state_.load(std::memory_order_relaxed) == State::Rendering; }
  // One sample, during a render (CallOrderError otherwise); may run on any
  // number of threads at once. Inline, as a renderer's own call site is:
  // the host adds no call of its own to the module's, and no check of its
  // own either: outside a render, the call goes to the host's refusal
  // instead of the module's output (see output_).
  OrvVector Output(const OrvChannelData &cd) const {
    OrvVector colour{};
    OutputInto(cd, &colour);
    return colour;
  }
  // The same, the module writing the colour into *out, memory of the
  // caller's that it may watch (shader/guarded_output.h).
  void OutputInto(const OrvChannelData &cd, OrvVector *out) const { output_(object_, &node_, &cd, out); }

  // The node's container, as the host's attribute interface edits it.
  void SetReal(int32_t id, float value);
  void SetBool(int32_t id, int32_t value);
  float GetReal(int32_t id, float preset) const;
  // A boolean and a LONG are both held as a 32-bit integer, and read so.
  int32_t GetInteger(int32_t id, int32_t preset) const;
  bool Holds(int32_t id) const;
  // Whether the container holds a real, or a 32-bit integer, under id.
  bool HoldsReal(int32_t id) const;
  bool HoldsInteger(int32_t id) const;

  const RegisteredShader &shader() const { return shader_; }
  // The handles the module is given for this node and its container.
  const OrvNode *handle() const { return &node_; }
  const OrvContainer *container_handle() const { return node_.container; }

  // Runs the module's destructor on the node object now; the node is unusable
  // after it. The destructor of ShaderNode does this when it has not happened.
  void Dispose();
  bool disposed() const { return object_ == nullptr; }

  ShaderNode(const ShaderNode &) = delete;
  ShaderNode &operator=(const ShaderNode &) = delete;

private:
  enum class State { Allocated, Initialised, Rendering, Disposed };

  using OutputEntry = decltype(OrvShaderPlugin::output);

  OrvContainer &Container() const;
  // CallOrderError naming the call and the state it came in, unless the
  // node is in the state allowed.
  void Require(const char *call, State allowed) const;
  // Moves the node into state, and Output with it (output_).
  void Enter(State state);

  RegisteredShader shader_;
  OrvContainer container_;
  mutable OrvNode node_;
  OrvNodeObject *object_ = nullptr;
  int32_t init_answer_ = 0;
  // Written by the thread that calls InitRender and FreeRender, while no
  // Output runs (Enter); read by every Output. output_ is the module's
  // output during a render and, in any other state, the host's entry that
  // refuses Output in that state with CallOrderError: the order is kept
  // where the state changes, once a render, instead of in every sample.
  std::atomic<State> state_{State::Allocated};
  OutputEntry output_ = nullptr;
  uint64_t renders_begun_ = 0; // the thread's that calls InitRender
};

} // namespace orvane

#endif

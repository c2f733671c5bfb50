// The shader nodes a module's host has made and not yet seen disposed of:
// what the host disposes of at shutdown, and what it checks the node and
// container handles a module passes back against.
#ifndef ORVANE_HOST_RUNTIME_LIVE_NODES_H
#define ORVANE_HOST_RUNTIME_LIVE_NODES_H

#include <memory>
#include <mutex>
#include <vector>

#include "runtime/shader_node.h"

namespace orvane {

class LiveNodes {
public:
  void Add(const std::shared_ptr<ShaderNode> &node);
  // Whether handle is the node handle, or the container, of a live node.
  bool HoldsNode(const OrvNode *handle) const;
  bool HoldsContainer(const OrvContainer *handle) const;
  // Runs the module's destructor on every node still alive.
  void DisposeAll();

private:
  std::vector<std::shared_ptr<ShaderNode>> Alive() const;

  mutable std::mutex mutex_;
  std::vector<std::weak_ptr<ShaderNode>> nodes_;
};

} // namespace orvane

#endif

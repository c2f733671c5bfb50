/*
 * Tracks shader nodes by weak pointer, so the list never keeps one alive. Every query works on a
 * snapshot from Alive, which leaves out nodes that are gone or already disposed.
 */
#include "runtime/live_nodes.h"

#include <algorithm>

namespace orvane {

void LiveNodes::Add(const std::shared_ptr<ShaderNode> &node) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Forget the nodes whose owners let them go, so the list stays as long as
  // the nodes alive.
  nodes_.erase(std::remove_if(nodes_.begin(), nodes_.end(), [](const auto &n) { return n.expired(); }),
               nodes_.end());
  nodes_.push_back(node);
}

std::vector<std::shared_ptr<ShaderNode>> LiveNodes::Alive() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::shared_ptr<ShaderNode>> alive;
  for (const std::weak_ptr<ShaderNode> &weak : nodes_)
    if (std::shared_ptr<ShaderNode> node = weak.lock(); node && !node->disposed()) alive.push_back(node);
  return alive;
}

bool LiveNodes::HoldsNode(const OrvNode *handle) const {
  for (const auto &node : Alive())
    if (node->handle() == handle) return true;
  return false;
}

bool LiveNodes::HoldsContainer(const OrvContainer *handle) const {
  for (const auto &node : Alive())
    if (node->container_handle() == handle) return true;
  return false;
}

void LiveNodes::DisposeAll() {
  // Runs without the mutex held: a module's destructor may call the table, whose handle checks
  // take the same non-recursive mutex and would deadlock.
  for (const auto &node : Alive()) node->Dispose();
  std::lock_guard<std::mutex> lock(mutex_);
  nodes_.clear();
}

} // namespace orvane

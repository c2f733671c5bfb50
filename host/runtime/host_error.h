// What the host cannot do for its caller, in one line.
#ifndef ORVANE_HOST_RUNTIME_HOST_ERROR_H
#define ORVANE_HOST_RUNTIME_HOST_ERROR_H

#include <stdexcept>

namespace orvane {

class HostError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A call the host was about to make into a node out of the contract's order
// (alloc, init, then for each render init_render, output calls, free_render;
// the destructor last): the host's own fault, refused before the module
// sees it.
class CallOrderError : public HostError {
public:
  using HostError::HostError;
};

} // namespace orvane

#endif

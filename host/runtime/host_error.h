// What the host cannot do for its caller, in one line.
#ifndef ORVANE_HOST_RUNTIME_HOST_ERROR_H
#define ORVANE_HOST_RUNTIME_HOST_ERROR_H

#include <stdexcept>

namespace orvane {

class HostError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

} // namespace orvane

#endif

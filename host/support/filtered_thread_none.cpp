// Where the host has no per-thread system call filter (Windows): no body
// runs under one.
#include "support/filtered_thread.h"

namespace orvane {

std::optional<std::string> WhyNoSystemCallFilter() {
  return std::string("this system has no system call filter for one thread");
}

std::optional<TrappedCall> RunFiltered(void (*)(void *), void *) {
  throw NoSystemCallFilter(*WhyNoSystemCallFilter());
}

std::string SystemCallName(const TrappedCall &call) { return "system call " + std::to_string(call.number); }

GuestCode::GuestCode() = default;

GuestCode::~GuestCode() = default;

} // namespace orvane

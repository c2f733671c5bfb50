// What a module's c4d_main must answer, action by action, for a host that
// hands it a valid table: the reference the validator and the fuzzer hold
// every answer to.
#ifndef ORVANE_HOST_VALIDATE_MAIN_ENTRY_MODEL_H
#define ORVANE_HOST_VALIDATE_MAIN_ENTRY_MODEL_H

#include <cstdint>

namespace orvane {

// The action and message id one byte stands for, so that byte strings and
// random numbers both make sequences that reach every row of the table.
struct Action {
  int32_t action;
  int32_t message_id; // for action 6
};
Action DecodeAction(uint8_t byte);

class MainEntryModel {
public:
  // resource_loads: whether the plug-in's resource files are sound.
  explicit MainEntryModel(bool resource_loads) : resource_loads_(resource_loads) {}

  // The answer to action (with message id for action 6), and the state after.
  int32_t Answer(int32_t action, int32_t message_id);

  int open_inits() const { return open_inits_; }
  bool registered() const { return registered_; }
  // Starts so far that registered again what was registered, which the host
  // refuses (and records).
  int refused_registrations() const { return refused_registrations_; }

private:
  bool resource_loads_;
  int open_inits_ = 0;
  bool asked_ = false;      // message 1 has asked for the resource
  bool registered_ = false; // the shader is registered
  int refused_registrations_ = 0;
};

} // namespace orvane

#endif

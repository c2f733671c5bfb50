// What a module's c4d_main must answer, action by action, for a host that
// hands it a valid table and a plug-in folder whose resource loads: the
// reference the validator and the fuzzer hold every answer to.
#ifndef ORVANE_HOST_VALIDATE_CHECKS_MAIN_ENTRY_MODEL_H
#define ORVANE_HOST_VALIDATE_CHECKS_MAIN_ENTRY_MODEL_H

#include <cstdint>
#include <string>

namespace orvane {

// The action and message id one byte stands for, so that byte strings and
// random numbers both make sequences that reach every row of the table.
struct Action {
  int32_t action;
  int32_t message_id; // for ORV_ACTION_MESSAGE
};
Action DecodeAction(uint8_t byte);

// An action as a fault names it: "system init", "start", "end", "query",
// "the load-resource message", "message 2", "action 5".
std::string ActionText(const Action &action);

class MainEntryModel {
public:
  // The answer to action (with the message id for ORV_ACTION_MESSAGE), and
  // the state after it.
  int32_t Answer(int32_t action, int32_t message_id);

  // Starts so far that registered again what was registered, which the host
  // refuses (and records).
  int refused_registrations() const { return refused_registrations_; }

private:
  int open_inits_ = 0;
  bool asked_ = false;      // the load-resource message has asked for the resource
  bool registered_ = false; // the shader is registered
  int refused_registrations_ = 0;
};

} // namespace orvane

#endif

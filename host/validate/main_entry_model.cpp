/*
 * Maps a byte to an action and predicts its answer from state left by earlier ones, so Answer must
 * be called once per action, in the module's order.
 */
#include "validate/main_entry_model.h"

#include "orvane_abi.h"

namespace orvane {

Action DecodeAction(uint8_t byte) {
  static const int32_t actions[] = {1, 1, 2, 2, 3, 3, 4, 6, 6, 6, 6, 0, 5, -1};
  static const int32_t ids[] = {0, 1, 1, 2, -1};
  constexpr unsigned kActions = sizeof actions / sizeof *actions;
  // The remainder picks the action and the quotient the id: byte 23 gives actions[9], 6, with
  // ids[1], 1.
  return Action{actions[byte % kActions], ids[(byte / kActions) % (sizeof ids / sizeof *ids)]};
}

int32_t MainEntryModel::Answer(int32_t action, int32_t message_id) {
  const bool open = open_inits_ > 0;
  switch (action) {
  case ORV_ACTION_SYSTEM_INIT: ++open_inits_; return 1;
  case ORV_ACTION_START:
    if (!open) return 0;
    // Without a resource there is no display name: nothing is registered,
    // successfully. A second registration of the same id is refused.
    if (!asked_ || !resource_loads_) return 1;
    if (registered_) {
      ++refused_registrations_;
      return 0;
    }
    registered_ = true;
    return 1;
  case ORV_ACTION_END:
    // Only the end matching the outermost init forgets the registration; the open test keeps a
    // surplus end from taking the count below zero.
    if (open && --open_inits_ == 0) asked_ = registered_ = false;
    return 1;
  case ORV_ACTION_QUERY: return 3;
  case ORV_ACTION_MESSAGE:
    if (!open) return -1;
    if (message_id == ORV_MSG_QUERY) return 1;
    if (message_id != ORV_MSG_LOAD_RESOURCE) return -1;
    asked_ = true;
    return resource_loads_ ? 1 : -1;
  default: return -1;
  }
}

} // namespace orvane

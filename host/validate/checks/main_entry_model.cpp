/*
 * Turns bytes into actions, names actions for messages, and works out the answer expected to each
 * one. The answers depend on order: the model counts inits not yet ended and remembers whether the
 * resource was asked for and a registration made, so one model must be given a sequence's actions
 * in the order they happen.
 */
#include "validate/checks/main_entry_model.h"

#include "orvane_abi.h"

namespace orvane {

Action DecodeAction(uint8_t byte) {
  // Every action, the common ones more often, and actions no contract has.
  static const int32_t actions[] = {ORV_ACTION_SYSTEM_INIT,
                                    ORV_ACTION_SYSTEM_INIT,
                                    ORV_ACTION_START,
                                    ORV_ACTION_START,
                                    ORV_ACTION_END,
                                    ORV_ACTION_END,
                                    ORV_ACTION_QUERY,
                                    ORV_ACTION_MESSAGE,
                                    ORV_ACTION_MESSAGE,
                                    ORV_ACTION_MESSAGE,
                                    ORV_ACTION_MESSAGE,
                                    0,
                                    5,
                                    -1};
  static const int32_t ids[] = {ORV_MSG_QUERY, ORV_MSG_LOAD_RESOURCE, ORV_MSG_LOAD_RESOURCE, 2, -1};
  constexpr unsigned kActions = sizeof actions / sizeof *actions;
  // The id moves on only after a full pass over the actions, so bytes 0 to 69 already reach every
  // pairing of the 14 entries with the 5 ids. Byte 21 gives entry 7, a message, and id entry 1,
  // load-resource.
  return Action{actions[byte % kActions], ids[(byte / kActions) % (sizeof ids / sizeof *ids)]};
}

std::string ActionText(const Action &a) {
  switch (a.action) {
  case ORV_ACTION_SYSTEM_INIT: return "system init";
  case ORV_ACTION_START: return "start";
  case ORV_ACTION_END: return "end";
  case ORV_ACTION_QUERY: return "query";
  case ORV_ACTION_MESSAGE:
    if (a.message_id == ORV_MSG_QUERY) return "the query message";
    if (a.message_id == ORV_MSG_LOAD_RESOURCE) return "the load-resource message";
    return "message " + std::to_string(a.message_id);
  default: return "action " + std::to_string(a.action);
  }
}

int32_t MainEntryModel::Answer(int32_t action, int32_t message_id) {
  // Taken before the switch, so it tells the state before this action.
  const bool open = open_inits_ > 0;
  switch (action) {
  case ORV_ACTION_SYSTEM_INIT: ++open_inits_; return ORV_ANSWER_OK;
  case ORV_ACTION_START:
    if (!open) return ORV_ANSWER_FAILED;
    // Without a resource there is no display name: nothing is registered,
    // successfully. A second registration of the same id is refused.
    if (!asked_) return ORV_ANSWER_OK;
    if (registered_) {
      ++refused_registrations_;
      return ORV_ANSWER_FAILED;
    }
    registered_ = true;
    return ORV_ANSWER_OK;
  case ORV_ACTION_END:
    // An end with nothing open leaves the count at zero. After two inits the first end keeps the
    // registration, and only the second clears it; the refusal count stays.
    if (open && --open_inits_ == 0) asked_ = registered_ = false;
    return ORV_ANSWER_OK;
  case ORV_ACTION_QUERY: return ORV_ANSWER_QUERY;
  case ORV_ACTION_MESSAGE:
    if (!open) return ORV_ANSWER_UNKNOWN;
    if (message_id == ORV_MSG_QUERY) return ORV_ANSWER_OK;
    if (message_id != ORV_MSG_LOAD_RESOURCE) return ORV_ANSWER_UNKNOWN;
    asked_ = true;
    return ORV_ANSWER_OK;
  default: return ORV_ANSWER_UNKNOWN;
  }
}

} // namespace orvane

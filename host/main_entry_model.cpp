#include "main_entry_model.h"

#include "orvane_abi.h"

namespace orvane {

int32_t MainEntryModel::Answer(int32_t action, int32_t message_id) {
  const bool open = open_inits_ > 0;
  switch (action) {
  case ORV_ACTION_SYSTEM_INIT:
    ++open_inits_;
    return 1;
  case ORV_ACTION_START:
    if (!open) return 0;
    // Without a resource there is no display name: nothing is registered,
    // successfully. A second registration of the same id is refused.
    if (!asked_ || !resource_loads_) return 1;
    if (registered_) return 0;
    registered_ = true;
    return 1;
  case ORV_ACTION_END:
    if (open && --open_inits_ == 0) asked_ = registered_ = false;
    return 1;
  case ORV_ACTION_QUERY:
    return 3;
  case ORV_ACTION_MESSAGE:
    if (!open) return -1;
    if (message_id == ORV_MSG_QUERY) return 1;
    if (message_id != ORV_MSG_LOAD_RESOURCE) return -1;
    asked_ = true;
    return resource_loads_ ? 1 : -1;
  default:
    return -1;
  }
}

} // namespace orvane

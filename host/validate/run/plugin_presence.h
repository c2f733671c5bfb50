// Whether the plug-in a run found as it began is still where it was, for a
// run whose plug-in folder is moved or removed while it goes on: a check
// that fails then failed for want of what is gone, the host's trouble, not
// for a fault of the module.
#ifndef ORVANE_HOST_VALIDATE_RUN_PLUGIN_PRESENCE_H
#define ORVANE_HOST_VALIDATE_RUN_PLUGIN_PRESENCE_H

#include <string>

namespace orvane {

class PluginPresence {
public:
  // Notes what is there now: the plug-in folder, the module file at
  // module_path in it, and whether the folder has a res/.
  PluginPresence(std::string folder, std::string module_path);
  // What of that is gone now ("the plug-in folder /a/K is gone"); "" while
  // all of it is there. A res/ the folder had none of is not missed.
  std::string Gone() const;

private:
  std::string folder_, module_path_;
  bool had_resources_;
};

} // namespace orvane

#endif

// The module's start, message and end callbacks.
#include "c4d.h"
#include "orvane.h"

Bool PluginStart() { return RegisterFresnel() != 0 ? TRUE : FALSE; }

Bool PluginMessage(LONG id, void *) {
  switch (id) {
  case C4DMSG_QUERY: // the host asks whether the module is alive
    return TRUE;
  case C4DMSG_LOAD_RESOURCE: // load the resource the display name and description come from
    return resource.Init() ? TRUE : FALSE;
  default: return FALSE;
  }
}

// The api layer releases the resource right after this returns.
void PluginEnd() {}

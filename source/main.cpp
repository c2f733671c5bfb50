// The module's message and end callbacks. Its start callback, which
// registers the shader, is start.cpp's: a module built on this plug-in with
// a start of its own keeps these two.
#include "c4d.h"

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

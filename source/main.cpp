// The module's start, message and end callbacks.
#include "c4d.h"

// The Fresnel shader's registration (orvane.cpp).
LONG RegisterFresnel();

Bool PluginStart() { return RegisterFresnel() != 0 ? TRUE : FALSE; }

Bool PluginMessage(LONG id, void *) {
  switch (id) {
  case 0: // the host asks whether the module is alive
    return TRUE;
  case 1: // load the resource the display name and description come from
    return resource.Init() ? TRUE : FALSE;
  default:
    return FALSE;
  }
}

// The api layer releases the resource right after this returns.
void PluginEnd() {}

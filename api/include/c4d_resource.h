// The plug-in's resource: its string table, which the host reads from the
// plug-in's folder when the plug-in asks for it.
#ifndef ORVANE_API_C4D_RESOURCE_H
#define ORVANE_API_C4D_RESOURCE_H

#include "c4d_string.h"

struct OrvResource; // the host's loaded resource, opaque here

class GeResource {
public:
  constexpr GeResource() : handle_(nullptr), asked_(false) {}

  // Asks the host to load the resource from the plug-in's folder. Only the
  // first call asks; later ones answer as that attempt did. Nonzero if a
  // resource is loaded.
  Bool Init();

private:
  friend struct ApiAccess;
  // Releases the resource and forgets the attempt. The api layer calls this
  // after PluginEnd.
  void Free();

  OrvResource *handle_;
  bool asked_;
};

// The module's resource. Constant-initialised; it needs no destructor, as the
// api layer releases what it holds when the module ends.
extern GeResource resource;

// A copy of the string id from the loaded resource; empty while no resource is
// loaded or the table has no such id.
String GeLoadString(LONG id);

#endif

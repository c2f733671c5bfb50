// Nodes and their parameter containers, which the host owns. Both classes are
// opaque: a pointer to one is the host's handle, and every operation goes to
// the host through its table.
#ifndef ORVANE_API_C4D_BASECONTAINER_H
#define ORVANE_API_C4D_BASECONTAINER_H

#include "ge_math.h"

class BaseContainer {
public:
  // The real stored under id, or preset when the container holds none there.
  Real GetReal(LONG id, Real preset = 0.0f) const;
  void SetReal(LONG id, Real value);
  // The boolean stored under id, exactly as stored, or preset.
  Bool GetBool(LONG id, Bool preset = FALSE) const;
  void SetBool(LONG id, Bool value);

  BaseContainer() = delete;
  BaseContainer(const BaseContainer &) = delete;
  BaseContainer &operator=(const BaseContainer &) = delete;
};

class GeListNode {
public:
  // The node's parameter container, or null when the host has none for it.
  BaseContainer *GetDataInstance();

  GeListNode() = delete;
  GeListNode(const GeListNode &) = delete;
  GeListNode &operator=(const GeListNode &) = delete;
};

// A shader node, as the renderer sees it.
class PluginShader : public GeListNode {};

#endif

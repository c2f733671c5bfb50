// Containers and nodes: each call goes to the host with the handle that the
// object's address is. Before system init, and after the end, there is no
// host: reads answer their preset, writes do nothing.
#include "c4d_api.h"

namespace {

const OrvContainer *Handle(const BaseContainer *container) {
  return reinterpret_cast<const OrvContainer *>(container);
}

OrvContainer *Handle(BaseContainer *container) { return reinterpret_cast<OrvContainer *>(container); }

} // namespace

Real BaseContainer::GetReal(LONG id, Real preset) const {
  const OrvHostTable *host = ApiHost();
  if (host == nullptr) return preset;
  return host->container_get_real(host, Handle(this), id, preset);
}

void BaseContainer::SetReal(LONG id, Real value) {
  const OrvHostTable *host = ApiHost();
  if (host == nullptr) return;
  host->container_set_real(host, Handle(this), id, value);
}

Bool BaseContainer::GetBool(LONG id, Bool preset) const {
  const OrvHostTable *host = ApiHost();
  if (host == nullptr) return preset;
  return host->container_get_bool(host, Handle(this), id, preset);
}

void BaseContainer::SetBool(LONG id, Bool value) {
  const OrvHostTable *host = ApiHost();
  if (host == nullptr) return;
  host->container_set_bool(host, Handle(this), id, value);
}

BaseContainer *GeListNode::GetDataInstance() {
  const OrvHostTable *host = ApiHost();
  if (host == nullptr) return nullptr;
  return reinterpret_cast<BaseContainer *>(host->node_container(host, reinterpret_cast<OrvNode *>(this)));
}

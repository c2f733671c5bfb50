// The module's resource object and the string lookup.
#include "c4d_api.h"

GeResource resource;

Bool GeResource::Init() {
  const OrvHostTable *host = ApiHost();
  // A failed load also leaves asked_ set, so later calls repeat that failure until Free; a call
  // without a host leaves it clear.
  if (!asked_ && host != nullptr) {
    asked_ = true;
    const char *folder = GeGetPluginPath();
    handle_ = host->resource_load(host, folder);
  }
  return handle_ != nullptr ? TRUE : FALSE;
}

void GeResource::Free() {
  const OrvHostTable *host = ApiHost();
  if (handle_ != nullptr && host != nullptr) host->resource_free(host, handle_);
  handle_ = nullptr;
  asked_ = false;
}

String GeLoadString(LONG id) {
  String copy;
  const OrvHostTable *host = ApiHost();
  // An unloaded resource or unknown id makes resource_string answer the host's empty string, so
  // the copy is then empty.
  if (host != nullptr && ApiAccess::Handle(copy) != nullptr)
    host->string_copy(host, ApiAccess::Handle(copy),
                      host->resource_string(host, ApiAccess::Handle(resource), id));
  return copy;
}

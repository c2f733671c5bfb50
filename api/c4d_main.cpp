// The module's one export, c4d_main, and the api layer's own state: the host's
// table, how many system inits are open, and the kept path.
#include "c4d_api.h"

namespace {

struct ApiState {
  const OrvHostTable *host;
  int32_t open_inits; // system inits not yet balanced by an end action
  char *path;         // the module's path, then its folder, in one block
  const char *folder;
};

ApiState state = {nullptr, 0, nullptr, nullptr};

uintptr_t TextLength(const char *text) {
  uintptr_t length = 0;
  while (text[length] != '\0') ++length;
  return length;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Copies path, whatever its length, followed by its folder: everything before
// the last separator ("/" itself for a file in the root), or "." when there is
// no separator. Null when out of memory.
char *KeepPath(const char *path) {
  const uintptr_t length = TextLength(path);
  bool has_separator = false;
  uintptr_t folder_length = 0;
  for (uintptr_t i = 0; i < length; ++i) {
    if (IsSeparator(path[i])) {
      has_separator = true;
      folder_length = i;
    }
  }
  const char *folder_source = has_separator ? path : ".";
  if (folder_length == 0) folder_length = 1;
  char *kept =
      static_cast<char *>(GeAlloc(static_cast<VLONG>(length + 1 + folder_length + 1), __FILE__, __LINE__));
  if (kept == nullptr) return nullptr;
  for (uintptr_t i = 0; i <= length; ++i) kept[i] = path[i];
  char *folder = kept + length + 1;
  for (uintptr_t i = 0; i < folder_length; ++i) folder[i] = folder_source[i];
  folder[folder_length] = '\0';
  return kept;
}

int32_t SystemInit(const OrvHostTable *host, const char *path) {
  if (state.open_inits > 0) {
    ++state.open_inits;
    return ORV_ANSWER_OK;
  }
  if (host == nullptr || host->size < static_cast<int32_t>(sizeof(OrvHostTable)) ||
      host->version < ORV_MIN_HOST_VERSION || path == nullptr)
    return ORV_ANSWER_REFUSED;
  state.host = host;
  char *kept = KeepPath(path);
  if (kept == nullptr) {
    state.host = nullptr;
    return ORV_ANSWER_REFUSED;
  }
  state.path = kept;
  state.folder = kept + TextLength(kept) + 1;
  state.open_inits = 1;
  return ORV_ANSWER_OK;
}

void End() {
  if (state.open_inits == 0) return;
  if (--state.open_inits > 0) return;
  PluginEnd();
  ApiAccess::Free(resource);
  GeFree(state.path);
  state = ApiState{nullptr, 0, nullptr, nullptr};
}

} // namespace

const OrvHostTable *ApiHost() { return state.host; }

const char *GeGetPluginPath() { return state.folder; }

extern "C" ORV_EXPORT int32_t ORV_CALL c4d_main(int32_t action, void *arg1, void *arg2, void *arg3) {
  const bool initialised = state.open_inits > 0;
  switch (action) {
  case ORV_ACTION_SYSTEM_INIT:
    return SystemInit(static_cast<const OrvHostTable *>(arg1), static_cast<const char *>(arg3));
  case ORV_ACTION_START:
    if (!initialised) return ORV_ANSWER_FAILED;
    return PluginStart() ? ORV_ANSWER_OK : ORV_ANSWER_FAILED;
  case ORV_ACTION_END: End(); return ORV_ANSWER_OK;
  case ORV_ACTION_QUERY: return ORV_ANSWER_QUERY;
  case ORV_ACTION_MESSAGE: {
    if (!initialised) return ORV_ANSWER_UNKNOWN;
    const LONG id = static_cast<LONG>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(arg1)));
    return PluginMessage(id, arg2) ? ORV_ANSWER_OK : ORV_ANSWER_UNKNOWN;
  }
  default: return ORV_ANSWER_UNKNOWN;
  }
}

// Memory through the host, and the allocation operators of node objects.
#include "c4d_api.h"

void *GeAlloc(VLONG size, const char *file, LONG line) {
  const OrvHostTable *host = ApiHost();
  // A negative size would become a huge unsigned count in the cast below, so it is refused before
  // the host sees it.
  if (host == nullptr || size < 0) return nullptr;
  return host->mem_alloc(host, static_cast<uintptr_t>(size), file, line);
}

void GeFree(void *memory) {
  const OrvHostTable *host = ApiHost();
  if (host != nullptr && memory != nullptr) host->mem_free(host, memory);
}

void *BaseData::operator new(size_t size, const char *file, LONG line) noexcept {
  return GeAlloc(static_cast<VLONG>(size), file, line);
}

// Pairs with the placement form of new: the language calls it only when a constructor throws
// during such an allocation.
void BaseData::operator delete(void *memory, const char *, LONG) noexcept { GeFree(memory); }

void BaseData::operator delete(void *memory) noexcept { GeFree(memory); }

void BaseData::Destructor(BaseData *data) { delete data; }

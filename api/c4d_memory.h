// Memory of the api layer. Every block comes from the host, recorded against
// the source file and line that asked for it, and goes back to the host.
#ifndef ORVANE_API_C4D_MEMORY_H
#define ORVANE_API_C4D_MEMORY_H

#include <stddef.h>

#include "ge_math.h"

// size bytes from the host, or null when the host has none (or the module is
// not initialised).
void *GeAlloc(VLONG size, const char *file, LONG line);
// Returns a block from GeAlloc; null is ignored.
void GeFree(void *memory);

// Allocates a node object with the api layer's non-throwing operator new,
// passing the source file and line: `gNew FresnelData` is null when the host
// has no memory, and the constructor does not run then.
#define gNew new (__FILE__, __LINE__)

#endif

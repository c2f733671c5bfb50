// The allocation of node objects: through the host, recorded against the
// source file and line that asked, released through the host again.
#ifndef ORVANE_API_C4D_MEMORY_H
#define ORVANE_API_C4D_MEMORY_H

// Allocates a node object with the api layer's non-throwing operator new
// (BaseData's), passing the source file and line: `gNew FresnelData` is null
// when the host has no memory, and the constructor does not run then. The
// object goes back through BaseData::Destructor.
#define gNew new (__FILE__, __LINE__)

#endif

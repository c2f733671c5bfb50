// A plug-in file that takes memory from the host but not through gNew: it must
// not build.
#include "c4d.h"

void *Block() { return GeAlloc(16, __FILE__, __LINE__); }

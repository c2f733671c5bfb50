// A plug-in file that reaches for the api layer's inner headers: it must not
// build with the surface alone on its include path.
#include "c4d.h"
#include "c4d_host.h"

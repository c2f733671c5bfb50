// Inside the api layer: the host's table, as system init handed it over.
#ifndef ORVANE_API_INTERNAL_C4D_HOST_H
#define ORVANE_API_INTERNAL_C4D_HOST_H

#include "orvane_abi.h"

// Null before a successful system init and after the last end action.
const OrvHostTable *ApiHost();

#endif

// Everything a plug-in's own code includes.
#ifndef ORVANE_API_C4D_H
#define ORVANE_API_C4D_H

#include "c4d_basecontainer.h"
#include "c4d_memory.h"
#include "c4d_nodedata.h"
#include "c4d_plugin.h"
#include "c4d_resource.h"
#include "c4d_string.h"
#include "ge_math.h"

#endif

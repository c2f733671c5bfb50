// Registration of plug-ins with the host, and the three callbacks every
// module defines for the api layer to call.
#ifndef ORVANE_API_C4D_PLUGIN_H
#define ORVANE_API_C4D_PLUGIN_H

#include "c4d_nodedata.h"
#include "c4d_string.h"

// The messages every plug-in's PluginMessage is sent.
constexpr LONG C4DMSG_QUERY = 0;         // is the module alive: answer TRUE
constexpr LONG C4DMSG_LOAD_RESOURCE = 1; // load the plug-in's resource now

// Defined by the plug-in. The api layer calls PluginStart on the host's start
// action, PluginMessage on every message and PluginEnd on the last end action.
Bool PluginStart();
Bool PluginMessage(LONG id, void *data);
void PluginEnd();

// Registers a shader: first its description, when description is not empty
// (answering 0 if that fails), then the shader itself with the host. Returns
// the host's answer unchanged.
LONG RegisterShaderPlugin(LONG id, const String &str, LONG info, DataAllocator *g, const String &description,
                          LONG disklevel, void *emulation);

#endif

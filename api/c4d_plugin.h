// Registration of plug-ins with the host, and the three callbacks every
// module defines for the api layer to call.
#ifndef ORVANE_API_C4D_PLUGIN_H
#define ORVANE_API_C4D_PLUGIN_H

#include "c4d_nodedata.h"
#include "c4d_string.h"

// The messages every plug-in's PluginMessage is sent.
constexpr LONG C4DMSG_QUERY = ORV_MSG_QUERY;                 // is the module alive: answer TRUE
constexpr LONG C4DMSG_LOAD_RESOURCE = ORV_MSG_LOAD_RESOURCE; // load the plug-in's resource now

// Defined by the plug-in. The api layer calls PluginStart on the host's start
// action, PluginMessage on every message and PluginEnd on the last end action.
Bool PluginStart();
Bool PluginMessage(LONG id, void *data);
void PluginEnd();

// Registers the description called name for plug-in id from the plug-in's own
// resource folder. Nonzero on success.
Bool RegisterDescription(LONG id, const String &name);

// Hands a plug-in record of the given kind to the host; returns the host's
// answer unchanged, nonzero on success.
LONG GeRegisterPlugin(LONG type, const void *record);

// The record through which the host reaches a shader's node objects: the C
// entry points that call their virtual operations. name and description must
// outlive the registration call.
OrvShaderPlugin ShaderRecord(LONG id, const String &str, LONG info, DataAllocator *g,
                             const String &description);

// Registers a shader: first its description, when description is not empty
// (answering 0 if that fails), then the shader itself with the host. Returns
// the host's answer unchanged.
LONG RegisterShaderPlugin(LONG id, const String &str, LONG info, DataAllocator *g, const String &description,
                          LONG disklevel, void *emulation);

#endif

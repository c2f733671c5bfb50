// The module's start callback: registers the Fresnel shader.
#include "c4d.h"
#include "orvane.h"

Bool PluginStart() { return RegisterFresnel() != 0 ? TRUE : FALSE; }

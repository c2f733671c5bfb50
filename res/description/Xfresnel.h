// Ids of the Fresnel shader's parameters.
#ifndef XFRESNEL_H__
#define XFRESNEL_H__

enum {
  FRESNEL_IOR = 1000, // index of refraction, REAL
  FRESNEL_INVERT,     // 1001: output one minus the reflectance, BOOL
};

#endif

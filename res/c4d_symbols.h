// Ids of the plug-in's string table.
#ifndef C4D_SYMBOLS_H__
#define C4D_SYMBOLS_H__

enum {
  IDS_FRESNEL = 10000, // the shader's display name

  _DUMMY_ELEMENT_
};

#endif

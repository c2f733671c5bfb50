// The base classes of a plug-in's node objects. A shader derives from
// ShaderData and overrides the virtual operations it needs; every other one
// keeps the default given beside it. The vtables stay inside the module: the
// host calls C entry points that the api layer fills in at registration.
#ifndef ORVANE_API_C4D_NODEDATA_H
#define ORVANE_API_C4D_NODEDATA_H

#include <stddef.h>

#include "c4d_basecontainer.h"
#include "c4d_memory.h"
#include "c4d_string.h"

// Host records a node object is handed but that no shader here reads.
class HyperFile;
class AliasTrans;
class BaseDocument;
class BranchInfo;
class Description;
class DescID;
class GeData;
class C4DAtom;
class BaseObject;
class BaseTag;
class BaseDraw;
class BaseDrawHelp;
class BaseMaterial;
class BaseThread;
class BaseBitmap;
class InitRenderStruct;

// The render records a shader reads, laid out as the host passes them.

// A ray the renderer traces.
struct Ray {
  LVector p; // origin
  LVector v; // direction, from the viewer into the scene; any length
};

// What the renderer knows about the surface point a sample lies on.
struct VolumeData {
  LVector p;      // the surface point
  LVector n;      // geometric normal; any length
  LVector bumpn;  // shading normal, directly before ray; any length
  const Ray *ray; // the ray that hit the point; may be null
};

// One shading sample.
struct ChannelData {
  Vector p;             // texture coordinates of the sample
  LReal t;              // the render's time in seconds
  const VolumeData *vd; // null for samples without a surface (previews)
};

class BaseData {
public:
  virtual ~BaseData();

  // Disposes of a node object: runs its virtual destructor and gives its
  // memory back to the host. The host reaches it through the registration.
  static void Destructor(BaseData *data);

  // The non-throwing allocation of node objects (see gNew): size bytes from
  // the host, recorded against file and line; null when there are none.
  static void *operator new(size_t size, const char *file, LONG line) noexcept;
  static void operator delete(void *memory, const char *file, LONG line) noexcept;
  static void operator delete(void *memory) noexcept;
};

class NodeData : public BaseData {
public:
  virtual Bool Init(GeListNode *node);                            // TRUE
  virtual void Free(GeListNode *node);                            // nothing
  virtual Bool Read(GeListNode *node, HyperFile *hf, LONG level); // TRUE, reads nothing
  virtual Bool Write(GeListNode *node, HyperFile *hf);            // TRUE, writes nothing
  virtual Bool Message(GeListNode *node, LONG type, void *data);  // TRUE
  virtual Bool CopyTo(NodeData *dest, GeListNode *snode, GeListNode *dnode, LONG flags,
                      AliasTrans *trn);                      // TRUE, copies nothing
  virtual void GetBubbleHelp(GeListNode *node, String &str); // nothing
  virtual BaseDocument *GetDocument(GeListNode *node);       // null
  virtual LONG GetBranchInfoEx(GeListNode *node, BranchInfo *info, LONG max,
                               LONG flags);                                 // 0
  virtual LONG GetBranchInfo(GeListNode *node, BranchInfo *info, LONG max); // 0
  virtual Bool IsInstanceOf(const GeListNode *node, LONG type) const;       // FALSE
  virtual Bool GetDDescription(GeListNode *node, Description *description,
                               LONG &flags); // FALSE
  virtual Bool GetDParameter(GeListNode *node, const DescID &id, GeData &t_data,
                             LONG &flags); // TRUE
  virtual Bool GetDEnabling(GeListNode *node, const DescID &id, const GeData &t_data, LONG flags,
                            const BaseContainer *itemdesc); // TRUE
  virtual Bool SetDParameter(GeListNode *node, const DescID &id, const GeData &t_data,
                             LONG &flags); // TRUE
  virtual Bool TranslateDescID(GeListNode *node, const DescID &id, DescID &res_id,
                               C4DAtom *&res_at);                                 // FALSE
  virtual Bool IsDocumentRelated(const GeListNode *node, Bool &docrelated) const; // FALSE
};

class ShaderData : public NodeData {
public:
  virtual Bool Draw(PluginShader *sh, BaseObject *op, BaseTag *tag, BaseDraw *bd,
                    BaseDrawHelp *bh);                              // TRUE
  virtual LONG GetRenderInfo(PluginShader *sh);                     // 0
  virtual LONG InitRender(PluginShader *sh, InitRenderStruct *irs); // 0, success
  virtual void FreeRender(PluginShader *sh);                        // nothing
  virtual Vector Output(PluginShader *sh, ChannelData *cd);         // black
  virtual LONG GlMessage(PluginShader *sh, LONG type, void *data);  // 0
  virtual Bool InitGLImage(PluginShader *sh, BaseMaterial *mat, BaseDocument *doc, BaseThread *th,
                           BaseBitmap *bmp, LONG doccolorspace,
                           Bool linearworkflow); // FALSE
};

// What shader registration takes: a function that returns a new node object,
// or null.
using DataAllocator = NodeData *();

#endif

/*
 * The contract between a host and a shader plug-in module.
 *
 * Nothing else crosses between the two: plain C structs of fixed-width types
 * and C function pointers, so a module built by one compiler loads in a host
 * built by another. No C++ class, vtable or exception ever crosses. The
 * layouts are pinned at the end of this file for 32-bit and 64-bit builds: a
 * compiler that lays a record out differently fails to build.
 *
 * Ownership in one sentence: the host owns every handle (strings, resources,
 * containers, nodes) and every byte it hands out; the module owns only the
 * node objects it builds from memory the host allocated for it.
 *
 * Threads: the host makes every call on one thread, the main thread, except
 * OrvShaderPlugin's output, which it may call from any number of threads at
 * once on one node object, never while init_render runs on that node. The
 * tags in square brackets say, for each entry, on which thread and in which
 * state it may be called:
 *   [main]        the host's main thread only
 *   [any thread]  any thread, concurrently with itself
 *   [open]        between a system init that answered ORV_ANSWER_OK and the
 *                 end action that balances it
 *   [rendering]   between init_render and free_render of that node
 * A call outside its tag's state is the caller's fault: the host reports it
 * as a fault of the module and answers as the entry says for bad handles; a
 * module answers as its entry says for a call before system init.
 */
#ifndef ORVANE_ABI_H
#define ORVANE_ABI_H

#include <stddef.h>
#include <stdint.h>

/* How the two sides call each other: the platform's C convention, which on
 * 32-bit Windows is spelled out. */
#if defined(_WIN32) && !defined(_WIN64)
#define ORV_CALL __cdecl
#else
#define ORV_CALL
#endif

/* What a module marks its one export with. */
#if defined(_WIN32)
#define ORV_EXPORT __declspec(dllexport)
#else
#define ORV_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
#define ORV_STATIC_ASSERT(condition, message) static_assert(condition, message)
#else
#define ORV_STATIC_ASSERT(condition, message) _Static_assert(condition, message)
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------- entry --- */

/*
 * [main] The module's one export, looked up by the host under the name
 * "c4d_main". The three arguments are pointer-sized; their meaning, and the
 * answer, depend on the action. A module answers every action at any time,
 * before system init and after the last end action too.
 */
typedef int32_t(ORV_CALL *OrvMainFn)(int32_t action, void *arg1, void *arg2, void *arg3);
#define ORV_MAIN_SYMBOL "c4d_main"

/* The answers of c4d_main. Like every number of this contract, an
 * enumerator. */
enum {
  ORV_ANSWER_OK = 1,       /* the action succeeded */
  ORV_ANSWER_FAILED = 0,   /* start: the plug-in's start callback failed */
  ORV_ANSWER_QUERY = 3,    /* what ORV_ACTION_QUERY always answers */
  ORV_ANSWER_UNKNOWN = -1, /* an unknown action, or a refused message */
  ORV_ANSWER_REFUSED = -3  /* a refused system init */
};

enum {
  /* The version of this contract's hosts: release 11.5 of the api layer. */
  ORV_HOST_VERSION = 11500,
  /* Hosts older than this are refused at system init. */
  ORV_MIN_HOST_VERSION = 11500
};

enum {
  /* arg1: const OrvHostTable*; arg2: unused; arg3: const char*, the module's
   * own file path, NUL-terminated UTF-8, which the module copies. The first
   * such action takes the table and keeps a copy of the path; later ones only
   * count. Answers ORV_ANSWER_OK, or ORV_ANSWER_REFUSED when the table is null or
   * smaller than the module's, the host's version is below
   * ORV_MIN_HOST_VERSION, the path is null, or the copy cannot be allocated;
   * a refused action is not counted and leaves the module closed. */
  ORV_ACTION_SYSTEM_INIT = 1,
  /* [open] No arguments. Runs the plug-in's start callback, which registers
   * its plug-ins. Answers ORV_ANSWER_OK or ORV_ANSWER_FAILED; ORV_ANSWER_FAILED
   * also when the module is not open. */
  ORV_ACTION_START = 2,
  /* No arguments. Counted against ORV_ACTION_SYSTEM_INIT; the one that
   * balances the last of them runs the plug-in's end callback, then the module
   * releases its resource and the kept path, and stops using the table. An
   * end action of a closed module does nothing. Always answers ORV_ANSWER_OK. */
  ORV_ACTION_END = 3,
  /* No arguments. Nothing happens; answers ORV_ANSWER_QUERY. */
  ORV_ACTION_QUERY = 4,
  /* 5 has no entry: the numbers are the host application's own, kept so that
   * its modules answer here unchanged, and 5 is none of the actions this
   * contract covers. A module answers it as any number not listed here:
   * ORV_ANSWER_UNKNOWN, doing nothing. */
  /* [open] arg1: the message id in its low 32 bits; arg2: message data,
   * passed on unread. Answers ORV_ANSWER_OK if the plug-in's message callback
   * returned nonzero, else ORV_ANSWER_UNKNOWN; ORV_ANSWER_UNKNOWN also when
   * the module is not open. */
  ORV_ACTION_MESSAGE = 6
};

/* Message ids the host sends through ORV_ACTION_MESSAGE. */
enum {
  ORV_MSG_QUERY = 0,        /* is the module alive: answers ORV_ANSWER_OK */
  ORV_MSG_LOAD_RESOURCE = 1 /* load the plug-in's resource now; answers
                               ORV_ANSWER_OK when it is loaded. Only the first
                               asks the host; later ones repeat its answer. */
};

/* -------------------------------------------------------------- handles --- */

/* Opaque to the module; each is a host object passed back to the host. A
 * handle the host did not hand out, or has taken back, is a fault the host
 * reports; it is never dereferenced as if it were good. */
typedef struct OrvString OrvString;       /* the host's text */
typedef struct OrvResource OrvResource;   /* a plug-in's loaded resource */
typedef struct OrvContainer OrvContainer; /* a node's parameter container */
typedef struct OrvNode OrvNode;           /* a node as the host keeps it */
/* Opaque to the host: the module's own object behind one node. */
typedef struct OrvNodeObject OrvNodeObject;

/* ------------------------------------------------------- render records --- */

/* Three doubles, x, y, z, in that order. */
typedef struct OrvLVector {
  double x, y, z;
} OrvLVector;

/* Three single-precision components; a shader's colour. */
typedef struct OrvVector {
  float x, y, z;
} OrvVector;

/* A ray the renderer traces. */
typedef struct OrvRay {
  OrvLVector p; /* origin */
  OrvLVector v; /* direction, from the viewer into the scene; any length */
} OrvRay;

/* What the renderer knows about the surface point a sample lies on. */
typedef struct OrvVolumeData {
  OrvLVector p;      /* the surface point */
  OrvLVector n;      /* geometric normal; any length */
  OrvLVector bumpn;  /* shading normal, directly before ray; any length */
  const OrvRay *ray; /* the ray that hit the point; the host may pass null */
} OrvVolumeData;

/* One shading sample, as the host hands it to output. The records stay
 * valid until output returns, and output reads them only: it writes nothing
 * into them, nor anything but the colour into the host's memory. */
typedef struct OrvChannelData {
  OrvVector p;             /* texture coordinates of the sample */
  double t;                /* the render's time in seconds */
  const OrvVolumeData *vd; /* null for samples without a surface */
} OrvChannelData;

/* The render's set-up, as the host hands it to init_render: what the
 * renderer knows of the render before its first sample. It stays valid until
 * init_render returns and is read only; the module keeps no pointer into it.
 * The host may hand null in its place, for a render without one. */
typedef struct OrvRenderSetup {
  int32_t size; /* sizeof(OrvRenderSetup) */
  int32_t fps;  /* the document's frames per second */
  double time;  /* the render's time in seconds, every sample's t */
} OrvRenderSetup;

/* --------------------------------------------------- the host's table --- */

/*
 * Given to the module with ORV_ACTION_SYSTEM_INIT and valid until the end
 * action that balances it. Every function takes the table itself first, so a
 * host can serve several modules at once. Every entry is [main] and [open]:
 * none of them may be called from output. An entry never fails by throwing
 * or aborting: a bad call is recorded as a fault of the module, and the entry
 * answers as it says for that case.
 */
typedef struct OrvHostTable OrvHostTable;
struct OrvHostTable {
  int32_t version; /* the host's version number: ORV_HOST_VERSION */
  int32_t size;    /* sizeof(OrvHostTable) as the host was built; a module
                      refuses a table smaller than its own */

  /* Resources. */

  /* [main, open] Loads the resource (string table and symbols) of the plug-in
   * folder `folder`, NUL-terminated UTF-8. The resource is the module's until
   * resource_free; null when it cannot be loaded (the host records why). */
  OrvResource *(ORV_CALL *resource_load)(const OrvHostTable *host, const char *folder);
  /* [main, open] Releases a resource from resource_load; null is ignored. */
  void(ORV_CALL *resource_free)(const OrvHostTable *host, OrvResource *resource);
  /* [main, open] The string under id in resource, or the host's empty string
   * when resource is null, holds no such id, or is not a live resource. Never
   * null; owned by the host and valid while the resource is. */
  const OrvString *(ORV_CALL *resource_string)(const OrvHostTable *host, const OrvResource *resource,
                                               int32_t id);

  /* Registration. */

  /* [main, open] Registers the description called name for plug-in id, read
   * from the plug-in's folder. Nonzero on success; 0 when the description is
   * missing or malformed, or name is not a string of this host. */
  int32_t(ORV_CALL *register_description)(const OrvHostTable *host, int32_t id, const OrvString *name,
                                          const OrvResource *resource);
  /* [main, open] Registers a plug-in; record points at a record of kind
   * `type` whose first field is its size. The host copies what it keeps
   * before it returns. Nonzero on success (not always 1); 0 when the record
   * is malformed or its id is registered already. */
  int32_t(ORV_CALL *register_plugin)(const OrvHostTable *host, int32_t type, const void *record);

  /* Nodes and containers. */

  /* [main, open] The parameter container of node, or null for a node without
   * one, or a handle that is no live node of this host. Valid while the node
   * is. */
  OrvContainer *(ORV_CALL *node_container)(const OrvHostTable *host, OrvNode *node);
  /* [main, open] The real under id, or preset when the container holds no
   * real there or is no live container. */
  float(ORV_CALL *container_get_real)(const OrvHostTable *host, const OrvContainer *container, int32_t id,
                                      float preset);
  /* [main, open] Stores a real under id, replacing what was there. */
  void(ORV_CALL *container_set_real)(const OrvHostTable *host, OrvContainer *container, int32_t id,
                                     float value);
  /* [main, open] The boolean under id, as stored, or preset when it holds
   * none there or is no live container. */
  int32_t(ORV_CALL *container_get_bool)(const OrvHostTable *host, const OrvContainer *container, int32_t id,
                                        int32_t preset);
  /* [main, open] Stores a boolean under id, as given. */
  void(ORV_CALL *container_set_bool)(const OrvHostTable *host, OrvContainer *container, int32_t id,
                                     int32_t value);

  /* Text. */

  /* [main, open] A new empty string, the module's until string_destroy; null
   * when out of memory. */
  OrvString *(ORV_CALL *string_create)(const OrvHostTable *host);
  /* [main, open] Makes dst, from string_create, hold the text of src, any
   * string of this host. */
  void(ORV_CALL *string_copy)(const OrvHostTable *host, OrvString *dst, const OrvString *src);
  /* [main, open] The length in characters; 0 for a handle of no string. */
  int32_t(ORV_CALL *string_length)(const OrvHostTable *host, const OrvString *s);
  /* [main, open] Makes s hold 8-bit text: count bytes of text, or up to its
   * NUL when count is -1; encoding 0 means UTF-8, and no other is known. */
  void(ORV_CALL *string_set_cstring)(const OrvHostTable *host, OrvString *s, const char *text, int32_t count,
                                     int32_t encoding);
  /* [main, open] Destroys a string from string_create; null is ignored. */
  void(ORV_CALL *string_destroy)(const OrvHostTable *host, OrvString *s);

  /* Memory. */

  /* [main, open] size bytes aligned for any type, the module's until
   * mem_free, recorded against the source file and line that asked; null
   * when out of memory. */
  void *(ORV_CALL *mem_alloc)(const OrvHostTable *host, uintptr_t size, const char *file, int32_t line);
  /* [main, open] Releases memory from mem_alloc; null is ignored. */
  void(ORV_CALL *mem_free)(const OrvHostTable *host, void *memory);
};

/* ------------------------------------------------ plug-in registration --- */

/* Kinds of plug-in record passed to register_plugin. */
enum { ORV_PLUGIN_SHADER = 1 };

/* What a shader's init and init_render answer. */
enum {
  ORV_INIT_OK = 1,           /* init: the defaults are written */
  ORV_INIT_NO_CONTAINER = 0, /* init: the node has no container; nothing is written */
  ORV_RENDER_OK = 0          /* init_render: the node is ready to render */
};

/*
 * A shader plug-in, registered with register_plugin(ORV_PLUGIN_SHADER). The
 * host keeps the entry points and calls them on the node objects that alloc
 * returns, in this order: alloc, init, then for each render init_render, any
 * number of output calls, free_render; at the end destructor. Node handles
 * passed in are the host's and valid for the call.
 */
typedef struct OrvShaderPlugin {
  int32_t size;                 /* sizeof(OrvShaderPlugin) */
  int32_t id;                   /* the plug-in's unique id */
  const OrvString *name;        /* display name; the host copies it */
  int32_t info;                 /* plug-in flags: none are defined, so 0 */
  const OrvString *description; /* description name, may be empty; copied */

  /* Passed back unread as the argument of alloc. */
  void(ORV_CALL *allocator)(void);
  /* [main, open] A new node object, or null when out of memory; on null the
   * host makes no node (and calls nothing else for it). */
  OrvNodeObject *(ORV_CALL *alloc)(void(ORV_CALL *allocator)(void));
  /* [main, open] Disposes of a node object from alloc and releases its
   * memory; the object is gone after it. */
  void(ORV_CALL *destructor)(OrvNodeObject *object);
  /* [main, open] Writes the node's defaults into its container. Answers
   * ORV_INIT_OK, or ORV_INIT_NO_CONTAINER when the node has no container;
   * the host keeps the node either way, and a node without defaults renders
   * with whatever the container holds. */
  int32_t(ORV_CALL *init)(OrvNodeObject *object, OrvNode *node);
  /* [main, open, never during output on this node] Before a render: takes
   * what the render needs from the node's container. Answers ORV_RENDER_OK;
   * any other status is the module's failure, which the host reports; free_render
   * still balances the call. irs is the render's set-up, an OrvRenderSetup,
   * or null. */
  int32_t(ORV_CALL *init_render)(OrvNodeObject *object, OrvNode *node, const void *irs);
  /* [main, open] After a render. */
  void(ORV_CALL *free_render)(OrvNodeObject *object, OrvNode *node);
  /* [any thread, rendering] One sample: writes the colour into *out, the 12
   * bytes there and nothing beside them, and leaves the records cd leads to
   * as they were. Calls nothing in the host and allocates nothing. */
  void(ORV_CALL *output)(OrvNodeObject *object, OrvNode *node, const OrvChannelData *cd, OrvVector *out);
} OrvShaderPlugin;

/* ------------------------------------------------------------ layouts --- */

/* The records as every build of either side lays them out: doubles on 8
 * bytes, pointers on their own size. */
ORV_STATIC_ASSERT(sizeof(OrvLVector) == 24 && offsetof(OrvLVector, y) == 8 && offsetof(OrvLVector, z) == 16,
                  "OrvLVector is three packed doubles");
ORV_STATIC_ASSERT(sizeof(OrvVector) == 12 && offsetof(OrvVector, y) == 4 && offsetof(OrvVector, z) == 8,
                  "OrvVector is three packed floats");
ORV_STATIC_ASSERT(sizeof(OrvRay) == 48 && offsetof(OrvRay, v) == 24, "OrvRay is two vectors");
ORV_STATIC_ASSERT(offsetof(OrvVolumeData, n) == 24 && offsetof(OrvVolumeData, bumpn) == 48 &&
                      offsetof(OrvVolumeData, ray) == 72 && sizeof(OrvVolumeData) == 80,
                  "OrvVolumeData: three vectors, then the ray, padded to 8 bytes");
ORV_STATIC_ASSERT(offsetof(OrvChannelData, t) == 16 && offsetof(OrvChannelData, vd) == 24 &&
                      sizeof(OrvChannelData) == 32,
                  "OrvChannelData: the time on 8 bytes after the coordinates, then the volume data");
ORV_STATIC_ASSERT(offsetof(OrvRenderSetup, time) == 8 && sizeof(OrvRenderSetup) == 16,
                  "OrvRenderSetup: two 32-bit fields, then the time");
ORV_STATIC_ASSERT(offsetof(OrvHostTable, size) == 4 && offsetof(OrvHostTable, resource_load) == 8 &&
                      offsetof(OrvHostTable, mem_free) == 8 + 16 * sizeof(void *) &&
                      sizeof(OrvHostTable) == 8 + 17 * sizeof(void *),
                  "OrvHostTable: two 32-bit fields, then seventeen entries");
#if UINTPTR_MAX == 0xFFFFFFFFu
ORV_STATIC_ASSERT(offsetof(OrvShaderPlugin, name) == 8 && offsetof(OrvShaderPlugin, info) == 12 &&
                      offsetof(OrvShaderPlugin, description) == 16 &&
                      offsetof(OrvShaderPlugin, allocator) == 20 && offsetof(OrvShaderPlugin, output) == 44 &&
                      sizeof(OrvShaderPlugin) == 48,
                  "OrvShaderPlugin as 32-bit builds lay it out");
#else
ORV_STATIC_ASSERT(offsetof(OrvShaderPlugin, name) == 8 && offsetof(OrvShaderPlugin, info) == 16 &&
                      offsetof(OrvShaderPlugin, description) == 24 &&
                      offsetof(OrvShaderPlugin, allocator) == 32 && offsetof(OrvShaderPlugin, output) == 80 &&
                      sizeof(OrvShaderPlugin) == 88,
                  "OrvShaderPlugin as 64-bit builds lay it out");
#endif

#ifdef __cplusplus
}
#endif

#endif /* ORVANE_ABI_H */

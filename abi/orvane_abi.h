/*
 * The contract between a host and a shader plug-in module.
 *
 * Nothing else crosses between the two: plain C structs of fixed-width types
 * and C function pointers, so a module built by one compiler loads in a host
 * built by another. No C++ class, vtable or exception ever crosses.
 *
 * Ownership in one sentence: the host owns every handle (strings, resources,
 * containers, nodes) and every byte it hands out; the module owns only the
 * node objects it builds from memory the host allocated for it.
 *
 * Threads: the host makes every call on one thread, except OrvShaderPlugin's
 * Output, which it may call from any number of threads at once on one node
 * object, never while InitRender runs on that node.
 */
#ifndef ORVANE_ABI_H
#define ORVANE_ABI_H

#include <stdint.h>

#if defined(_WIN32) && !defined(_WIN64)
#define ORV_CALL __cdecl
#else
#define ORV_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------- entry --- */

/*
 * The module's one export, looked up by the host under the name "c4d_main".
 * The three arguments are pointer-sized; their meaning depends on the action.
 */
typedef int32_t(ORV_CALL *OrvMainFn)(int32_t action, void *arg1, void *arg2, void *arg3);
#define ORV_MAIN_SYMBOL "c4d_main"

enum {
  /* arg1: const OrvHostTable*; arg2: unused; arg3: const char*, the module's
   * own file path, NUL-terminated UTF-8. The first such action takes the
   * table and keeps a copy of the path; later ones only count. Answers 1, or
   * ORV_REFUSED when the table is null or too small, the host's version is
   * below ORV_MIN_HOST_VERSION, or the path is null; a refused action is not
   * counted. */
  ORV_ACTION_SYSTEM_INIT = 1,
  /* No arguments. Runs the plug-in's start callback. Answers 1 or 0; 0 also
   * when no system init has succeeded. */
  ORV_ACTION_START = 2,
  /* No arguments. Counted against ORV_ACTION_SYSTEM_INIT; the one that
   * balances the last of them runs the plug-in's end callback, then the module
   * releases its resource and the kept path. Always answers 1. */
  ORV_ACTION_END = 3,
  /* No arguments. Nothing happens; answers 3. */
  ORV_ACTION_QUERY = 4,
  /* arg1: the message id in its low 32 bits; arg2: message data, passed on
   * unread. Answers 1 if the plug-in's message callback returned nonzero,
   * else -1; -1 also when no system init has succeeded. */
  ORV_ACTION_MESSAGE = 6
};

/* What every other action code answers. */
#define ORV_UNKNOWN_ACTION (-1)
/* What a refused system init answers. */
#define ORV_REFUSED (-3)
/* Hosts older than this are refused at system init. */
#define ORV_MIN_HOST_VERSION 11500

/* Message ids the host sends through ORV_ACTION_MESSAGE. */
enum {
  ORV_MSG_QUERY = 0,        /* is the module alive: answers 1 */
  ORV_MSG_LOAD_RESOURCE = 1 /* load the plug-in's resource now */
};

/* -------------------------------------------------------------- handles --- */

/* Opaque to the module; each is a host object passed back to the host. */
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
  OrvLVector p;       /* the surface point */
  OrvLVector n;       /* geometric normal; any length */
  OrvLVector bumpn;   /* shading normal, directly before ray; any length */
  const OrvRay *ray;  /* the ray that hit the point; the host may pass null */
} OrvVolumeData;

/* One shading sample, as the host hands it to Output. */
typedef struct OrvChannelData {
  OrvVector p;              /* texture coordinates of the sample */
  double t;                 /* the render's time in seconds */
  const OrvVolumeData *vd;  /* null for samples without a surface (previews) */
} OrvChannelData;

/* --------------------------------------------------- the host's table --- */

/*
 * Given to the module with ORV_ACTION_SYSTEM_INIT and valid until the END
 * action that balances it. Every function takes the table itself first, so a
 * host can serve several modules at once. None of them may be called from
 * Output.
 */
typedef struct OrvHostTable OrvHostTable;
struct OrvHostTable {
  int32_t version; /* the host's version number, e.g. 11500 */
  int32_t size;    /* sizeof(OrvHostTable) as the host was built; a module
                      refuses a table smaller than its own */

  /* Resources. folder is the plug-in's folder, NUL-terminated UTF-8. Loads its
   * resource (string table and symbols); null when it cannot be loaded. */
  OrvResource *(ORV_CALL *resource_load)(const OrvHostTable *host, const char *folder);
  /* Releases a resource from resource_load; null is ignored. */
  void(ORV_CALL *resource_free)(const OrvHostTable *host, OrvResource *resource);
  /* The string under id in resource, or the host's empty string when resource
   * is null or holds no such id. Never null; owned by the host. */
  const OrvString *(ORV_CALL *resource_string)(const OrvHostTable *host,
                                               const OrvResource *resource, int32_t id);

  /* Registration. Registers the description called name for plug-in id, read
   * from resource's folder. Nonzero on success. */
  int32_t(ORV_CALL *register_description)(const OrvHostTable *host, int32_t id,
                                          const OrvString *name,
                                          const OrvResource *resource);
  /* Registers a plug-in; record points at a record of kind `type` whose first
   * field is its size. The host copies what it keeps before it returns. Its
   * answer is nonzero on success (not always 1). */
  int32_t(ORV_CALL *register_plugin)(const OrvHostTable *host, int32_t type,
                                     const void *record);

  /* Nodes and containers. The parameter container of node, or null. */
  OrvContainer *(ORV_CALL *node_container)(const OrvHostTable *host, OrvNode *node);
  /* The real under id, or preset when the container holds no real there. */
  float(ORV_CALL *container_get_real)(const OrvHostTable *host,
                                      const OrvContainer *container, int32_t id,
                                      float preset);
  void(ORV_CALL *container_set_real)(const OrvHostTable *host, OrvContainer *container,
                                     int32_t id, float value);
  /* The boolean under id, as stored, or preset when it holds none there. */
  int32_t(ORV_CALL *container_get_bool)(const OrvHostTable *host,
                                        const OrvContainer *container, int32_t id,
                                        int32_t preset);
  void(ORV_CALL *container_set_bool)(const OrvHostTable *host, OrvContainer *container,
                                     int32_t id, int32_t value);

  /* Text. A new empty string; null when out of memory. */
  OrvString *(ORV_CALL *string_create)(const OrvHostTable *host);
  /* Makes dst hold the text of src. */
  void(ORV_CALL *string_copy)(const OrvHostTable *host, OrvString *dst,
                              const OrvString *src);
  /* The length in characters. */
  int32_t(ORV_CALL *string_length)(const OrvHostTable *host, const OrvString *s);
  /* Makes s hold 8-bit text: count bytes of text, or up to its NUL when count
   * is -1; encoding 0 means UTF-8. */
  void(ORV_CALL *string_set_cstring)(const OrvHostTable *host, OrvString *s,
                                     const char *text, int32_t count, int32_t encoding);
  /* Destroys a string from string_create; null is ignored. */
  void(ORV_CALL *string_destroy)(const OrvHostTable *host, OrvString *s);

  /* Memory. size bytes aligned for any type, recorded against the source file
   * and line that asked; null when out of memory. */
  void *(ORV_CALL *mem_alloc)(const OrvHostTable *host, uintptr_t size, const char *file,
                              int32_t line);
  /* Releases memory from mem_alloc; null is ignored. */
  void(ORV_CALL *mem_free)(const OrvHostTable *host, void *memory);
};

/* ------------------------------------------------ plug-in registration --- */

/* Kinds of plug-in record passed to register_plugin. */
enum { ORV_PLUGIN_SHADER = 1 };

/*
 * A shader plug-in, registered with register_plugin(ORV_PLUGIN_SHADER). The
 * host keeps the entry points and calls them on the node objects that alloc
 * returns, in this order: alloc, init, then for each render init_render, any
 * number of output calls, free_render; at the end destructor.
 */
typedef struct OrvShaderPlugin {
  int32_t size;                  /* sizeof(OrvShaderPlugin) */
  int32_t id;                    /* the plug-in's unique id */
  const OrvString *name;         /* display name; the host copies it */
  int32_t info;                  /* plug-in flags */
  const OrvString *description;  /* description name, may be empty; copied */

  /* Passed back unread as the argument of alloc. */
  void(ORV_CALL *allocator)(void);
  /* A new node object, or null when out of memory. */
  OrvNodeObject *(ORV_CALL *alloc)(void(ORV_CALL *allocator)(void));
  /* Disposes of a node object from alloc and releases its memory. */
  void(ORV_CALL *destructor)(OrvNodeObject *object);
  /* Writes the node's defaults into its container. 1, or 0 on failure. */
  int32_t(ORV_CALL *init)(OrvNodeObject *object, OrvNode *node);
  /* Before a render. An integer status, 0 on success. irs is the render's
   * set-up, may be null. */
  int32_t(ORV_CALL *init_render)(OrvNodeObject *object, OrvNode *node, const void *irs);
  /* After a render. */
  void(ORV_CALL *free_render)(OrvNodeObject *object, OrvNode *node);
  /* One sample: writes the colour into *out. Thread-safe, see the top. */
  void(ORV_CALL *output)(OrvNodeObject *object, OrvNode *node, const OrvChannelData *cd,
                         OrvVector *out);
} OrvShaderPlugin;

#ifdef __cplusplus
}
#endif

#endif /* ORVANE_ABI_H */

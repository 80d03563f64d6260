/*
 * host_api.h: Vexmor's plug-in interface as Kestrove sees it.
 *
 * The host hands a plug-in three tables of function pointers (HostMathApi and
 * HostPluginApi to VXM_Init, a HostExportApi to each writer call) and a few
 * flat records.  Every table slot and record field below sits at the byte
 * offset of the host's 32-bit interface when pointers are 4 bytes wide; the
 * static_asserts at the end of this file prove it on every 32-bit build.
 *
 * Tables are arrays of pointer-sized slots.  Slots the plug-in never uses are
 * kept as `reserved` runs so that each named slot keeps its slot number.
 *
 * 64-bit layout: the same declarations compiled with 8-byte pointers.  Table
 * slots keep their slot numbers (byte offset = slot number x 8).  Records keep
 * their field order; every pointer widens to 8 bytes with natural alignment,
 * int32 and float fields stay 4 bytes, and the unread byte runs keep their
 * 32-bit sizes.  HostBone stays packed to 2-byte alignment, as on 32 bits.
 *
 * Calling convention: every export, writer and table slot uses VXM_CALL, the
 * platform's default C calling convention (cdecl on 32-bit Windows).
 *
 * Text is NUL-terminated 8-bit characters.  Booleans are one byte.
 *
 * Pointers in records: a count is the number of elements its array holds,
 * and a negative count stands for zero.  A null array pointer holds nothing
 * whatever its count says; each field below says what a null one means to
 * the export ("refused": the model writer logs its error and stops at that
 * mesh).  A non-null array holds at least as many elements as its count
 * says.
 *
 * WARNING: the plug-in keeps the HostMathApi and HostPluginApi pointers it
 * is handed in VXM_Init and calls through them until VXM_Shutdown has
 * returned.  Both tables must stay valid, in place and unchanged, for that
 * whole time.  A process holds one copy of a library however often it is
 * opened, so the library must not be initialised a second time while it is
 * initialised: the second VXM_Init replaces the kept pointers, and once the
 * second pair of tables is freed the plug-in calls into freed memory.  A
 * HostExportApi is valid only for the writer call it is handed to.
 */
#ifndef KESTROVE_HOST_API_H
#define KESTROVE_HOST_API_H

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32) && !defined(_WIN64)
#define VXM_CALL __cdecl
#else
#define VXM_CALL
#endif

/* ------------------------------------------------------------------------ */
/* Shared value types                                                        */

/* Affine transform: X axis (0-2), Y axis (3-5), Z axis (6-8), translation
 * (9-11).  A point p maps to p.x*X + p.y*Y + p.z*Z + translation. */
typedef struct Matrix43 {
  float m[12];
} Matrix43;

typedef struct HostMesh HostMesh;
typedef struct HostBone HostBone;
typedef struct HostModel HostModel;
typedef struct HostAnim HostAnim;
typedef struct HostStream HostStream;
typedef struct HostExportApi HostExportApi;

/* ------------------------------------------------------------------------ */
/* Records                                                                   */

/* The output stream of one export; only its first field is read. */
struct HostStream {
  void *handle; /* +0x00: passed to WriteText */
};

/* The plug-in's identity, filled in by VXM_GetPluginInfo. */
#define VXM_SHORT_NAME_SIZE 64
#define VXM_DESCRIPTION_SIZE 512
typedef struct PluginInfo {
  char shortName[VXM_SHORT_NAME_SIZE];    /* +0x000 */
  char description[VXM_DESCRIPTION_SIZE]; /* +0x040 */
} PluginInfo;

/* One mesh of the flat model, 168 bytes apart in the mesh array. */
struct HostMesh {
  int32_t vertexCount;   /* +0x00 */
  float *positions;      /* +0x04: x, y, z per vertex; null: refused, no geometry */
  float *normals;        /* +0x08: x, y, z per vertex; null: written as zero, with a warning */
  uint8_t reserved0[4];  /* +0x0C */
  float *texCoords;      /* +0x10: u, v per vertex; null: written as zero, with a warning */
  uint8_t reserved1[36]; /* +0x14 */
  int32_t triangleCount; /* +0x38: triples from firstTriangle on */
  void *geometryA;       /* +0x3C: contents not read; null: refused, no geometry */
  void *geometryB;       /* +0x40: contents not read; null: refused, no geometry */
  const char *name;      /* +0x44: null: the empty name */
  const char *material;  /* +0x48: null: the empty name */
  uint8_t reserved2[4];  /* +0x4C */
  int32_t firstTriangle; /* +0x50: first triple in HostModel.triangles */
  int32_t *boneIndices;  /* +0x54: four per vertex; null: refused, unweighted */
  float
      *boneWeights; /* +0x58: four per vertex, paired with boneIndices; null: refused, unweighted */
  uint8_t reserved3[76]; /* +0x5C */
};

/* One bone of the flat model, 566 bytes apart in the bone array. */
#define VXM_BONE_NAME_SIZE 256
#pragma pack(push, 2)
struct HostBone {
  uint8_t reserved0[4];          /* +0x000 */
  int32_t index;                 /* +0x004: the bone's own number */
  char name[VXM_BONE_NAME_SIZE]; /* +0x008: may fill the field with no NUL */
  Matrix43 absolute;             /* +0x108: model-space transform */
  const HostBone *parent;        /* +0x138: null for a root bone, else a bone of this array */
  uint8_t reserved1[250];        /* +0x13C */
};
#pragma pack(pop)

/* The flattened model answered by GetFlatModel. */
struct HostModel {
  HostMesh *meshes;      /* +0x00: meshCount meshes; null: no meshes */
  int32_t meshCount;     /* +0x04 */
  HostBone *bones;       /* +0x08: boneCount bones; null: no skeleton, the model is refused */
  int32_t boneCount;     /* +0x0C */
  uint8_t reserved0[16]; /* +0x10 */
  int32_t *triangles;    /* +0x20: vertex-number triples of all meshes; null: no triangles */
};

/* The animation object handed to the animation writer. */
struct HostAnim {
  void *reserved0;      /* +0x00 */
  const void *rawData;  /* +0x04: rawByteCount bytes, or null */
  int32_t rawByteCount; /* +0x08 */
};

/* Frame poses of one animated export; the block comes from Alloc. */
typedef struct AnimFrames {
  Matrix43 *matrices; /* pose of bone b in frame f: f * boneCount + b; null: no frames */
  int32_t frameCount;
  int32_t spare; /* filled by GetAnimMatrices, never read */
  int32_t boneCount;
} AnimFrames;

/* ------------------------------------------------------------------------ */
/* Writers the plug-in attaches to its format                                */

typedef bool(VXM_CALL *ModelWriterFn)(void *model, HostStream *out, HostExportApi *api);
typedef bool(VXM_CALL *AnimWriterFn)(HostAnim *anim, HostExportApi *api);

/* ------------------------------------------------------------------------ */
/* Function tables                                                           */

/* Handed to VXM_Init. */
typedef struct HostMathApi {
  void *reserved0[7];                                                          /* 0x000 */
  void(VXM_CALL *InvertMatrix)(const Matrix43 *source, Matrix43 *destination); /* 0x01C */
  void *reserved1[12];                                                         /* 0x020 */
  /* destination applies `second`, then `first` */
  void(VXM_CALL *MultiplyMatrix)(const Matrix43 *first, const Matrix43 *second,
                                 Matrix43 *destination); /* 0x050 */
} HostMathApi;

/* Handed to VXM_Init. */
typedef struct HostPluginApi {
  int32_t(VXM_CALL *RegisterFormat)(const char *displayName, const char *extension); /* 0x000 */
  void *reserved0[2];                                                                /* 0x004 */
  int32_t(VXM_CALL *SetModelWriter)(int32_t format, ModelWriterFn writer);           /* 0x00C */
  void *reserved1[2];                                                                /* 0x010 */
  int32_t(VXM_CALL *SetAnimWriter)(int32_t format, AnimWriterFn writer);             /* 0x018 */
  void *reserved2[75];                                                               /* 0x01C */
  int32_t(VXM_CALL *WriteText)(void *stream, const char *text, int32_t flag);        /* 0x148 */
} HostPluginApi;

/* Handed to each writer call, valid for that call. */
struct HostExportApi {
  void *(VXM_CALL *Alloc)(int32_t byteCount); /* 0x000: never null, never released */
  void *reserved0[23];                        /* 0x004 */
  HostAnim *(VXM_CALL *LoadAnimFromData)(const char *name, const void *data,
                                         int32_t byteCount);        /* 0x060 */
  void *reserved1[2];                                               /* 0x064 */
  bool(VXM_CALL *IsExportingModel)(void);                           /* 0x06C */
  int32_t(VXM_CALL *ModelExportFormat)(void);                       /* 0x070 */
  void *reserved2[73];                                              /* 0x074 */
  HostModel *(VXM_CALL *GetFlatModel)(void *model, uint32_t flags); /* 0x198 */
  void *reserved3[2];                                               /* 0x19C */
  Matrix43 *(VXM_CALL *GetAnimMatrices)(HostAnim *anim, int32_t *frameCount, int32_t *spare,
                                        int32_t *boneCount, int32_t flag); /* 0x1A4 */
  void *reserved4[4];                                                      /* 0x1A8 */
  void(VXM_CALL *PrintLog)(const char *text);                              /* 0x1B8 */
  void *reserved5[4];                                                      /* 0x1BC */
  bool(VXM_CALL *SetPendingAnimData)(const void *data, int32_t byteCount); /* 0x1CC */
  /* null: no animation data is pending for this export */
  const void *(VXM_CALL *GetPendingAnimData)(int32_t *byteCount); /* 0x1D0 */
};

/* ------------------------------------------------------------------------ */
/* The four exports a host looks up by name                                  */

#define VXM_GET_PLUGIN_VER_NAME "VXM_GetPluginVer"
#define VXM_GET_PLUGIN_INFO_NAME "VXM_GetPluginInfo"
#define VXM_INIT_NAME "VXM_Init"
#define VXM_SHUTDOWN_NAME "VXM_Shutdown"

typedef int32_t(VXM_CALL *VXM_GetPluginVerFn)(void);
typedef bool(VXM_CALL *VXM_GetPluginInfoFn)(PluginInfo *info);
typedef bool(VXM_CALL *VXM_InitFn)(HostMathApi *math, HostPluginApi *plugin);
typedef void(VXM_CALL *VXM_ShutdownFn)(void);

/* The flag word the plug-in passes to GetFlatModel. */
#define VXM_FLAT_MODEL_FLAGS 0x7Bu

#ifdef __cplusplus
} /* extern "C" */
#endif

/* ------------------------------------------------------------------------ */
/* The host's 32-bit interface, checked where pointers are 4 bytes.          */

#ifdef __cplusplus
#define VXM_STATIC_ASSERT static_assert
#else
#define VXM_STATIC_ASSERT _Static_assert
#endif

#define VXM_CHECK_OFFSET(type, field, offset) \
  VXM_STATIC_ASSERT(offsetof(type, field) == (offset), #type "." #field " is at " #offset)

VXM_CHECK_OFFSET(PluginInfo, description, 0x40);
VXM_STATIC_ASSERT(sizeof(PluginInfo) == 576, "PluginInfo is 576 bytes");
VXM_STATIC_ASSERT(sizeof(Matrix43) == 48, "Matrix43 is twelve floats");

#if UINTPTR_MAX == 0xFFFFFFFFu
VXM_CHECK_OFFSET(HostMathApi, InvertMatrix, 0x01C);
VXM_CHECK_OFFSET(HostMathApi, MultiplyMatrix, 0x050);

VXM_CHECK_OFFSET(HostPluginApi, RegisterFormat, 0x000);
VXM_CHECK_OFFSET(HostPluginApi, SetModelWriter, 0x00C);
VXM_CHECK_OFFSET(HostPluginApi, SetAnimWriter, 0x018);
VXM_CHECK_OFFSET(HostPluginApi, WriteText, 0x148);

VXM_CHECK_OFFSET(HostExportApi, Alloc, 0x000);
VXM_CHECK_OFFSET(HostExportApi, LoadAnimFromData, 0x060);
VXM_CHECK_OFFSET(HostExportApi, IsExportingModel, 0x06C);
VXM_CHECK_OFFSET(HostExportApi, ModelExportFormat, 0x070);
VXM_CHECK_OFFSET(HostExportApi, GetFlatModel, 0x198);
VXM_CHECK_OFFSET(HostExportApi, GetAnimMatrices, 0x1A4);
VXM_CHECK_OFFSET(HostExportApi, PrintLog, 0x1B8);
VXM_CHECK_OFFSET(HostExportApi, SetPendingAnimData, 0x1CC);
VXM_CHECK_OFFSET(HostExportApi, GetPendingAnimData, 0x1D0);

VXM_CHECK_OFFSET(HostStream, handle, 0x00);

VXM_CHECK_OFFSET(HostModel, meshes, 0x00);
VXM_CHECK_OFFSET(HostModel, meshCount, 0x04);
VXM_CHECK_OFFSET(HostModel, bones, 0x08);
VXM_CHECK_OFFSET(HostModel, boneCount, 0x0C);
VXM_CHECK_OFFSET(HostModel, triangles, 0x20);

VXM_CHECK_OFFSET(HostMesh, vertexCount, 0x00);
VXM_CHECK_OFFSET(HostMesh, positions, 0x04);
VXM_CHECK_OFFSET(HostMesh, normals, 0x08);
VXM_CHECK_OFFSET(HostMesh, texCoords, 0x10);
VXM_CHECK_OFFSET(HostMesh, triangleCount, 0x38);
VXM_CHECK_OFFSET(HostMesh, geometryA, 0x3C);
VXM_CHECK_OFFSET(HostMesh, geometryB, 0x40);
VXM_CHECK_OFFSET(HostMesh, name, 0x44);
VXM_CHECK_OFFSET(HostMesh, material, 0x48);
VXM_CHECK_OFFSET(HostMesh, firstTriangle, 0x50);
VXM_CHECK_OFFSET(HostMesh, boneIndices, 0x54);
VXM_CHECK_OFFSET(HostMesh, boneWeights, 0x58);
VXM_STATIC_ASSERT(sizeof(HostMesh) == 168, "HostMesh stride is 168 bytes");

VXM_CHECK_OFFSET(HostBone, index, 0x004);
VXM_CHECK_OFFSET(HostBone, name, 0x008);
VXM_CHECK_OFFSET(HostBone, absolute, 0x108);
VXM_CHECK_OFFSET(HostBone, parent, 0x138);
VXM_STATIC_ASSERT(sizeof(HostBone) == 566, "HostBone stride is 566 bytes");

VXM_CHECK_OFFSET(HostAnim, rawData, 0x04);
VXM_CHECK_OFFSET(HostAnim, rawByteCount, 0x08);

VXM_CHECK_OFFSET(AnimFrames, matrices, 0x00);
VXM_CHECK_OFFSET(AnimFrames, frameCount, 0x04);
VXM_CHECK_OFFSET(AnimFrames, spare, 0x08);
VXM_CHECK_OFFSET(AnimFrames, boneCount, 0x0C);
#endif

#undef VXM_CHECK_OFFSET

#endif /* KESTROVE_HOST_API_H */

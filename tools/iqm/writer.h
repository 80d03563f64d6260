// Writes an IQE document, as the checker reads it with its geometry, as an
// IQM version 2 file: the one call the tools make.
#pragma once

#include <string>
#include <vector>

#include "tools/iqe_document/document.h"
#include "tools/iqm/cache_order.h"
#include "tools/iqm/frame_collector.h"
#include "tools/iqm/loadable.h"

namespace iqm {

// The file's comment is the document's `comment` text where it has one,
// else "Written by TOOL VERSION".
struct WriteOptions {
  std::string tool;     // named in the file's comment, e.g. "iqe-compile"
  std::string version;  // the tool's version
  // The document's order of triangles and vertices, as earlier versions
  // wrote it (for comparing files), rather than the order a GPU draws
  // fastest (OrderForVertexCache).
  bool keepOrder = false;
  // Where given, gets what the ordering did to each mesh (nothing with
  // keepOrder), for the caller to tell (DescribeOrder).
  CacheOrder* orderDone = nullptr;
};

// The file's bytes, or false with "cannot write IQM: reason" in `error`,
// holding no more than the file needs: the document was read with `frames`
// as its CheckOptions::frameSink, so that the reader handed each frame over
// as it read it and kept none.  For example:
//   iqm::FrameCollector frames;
//   iqe_document::CheckOptions read;
//   read.keepGeometry = true;
//   read.frameSink = &frames;
//   iqe_document::FileCheck file = iqe_document::CheckFile(path, read);
//   iqm::WriteIqm(std::move(file.result.document), frames, options, bytes,
//                 warnings, error);
// The bytes are the same on every build: the arithmetic is double, without
// fused multiply-add and on 32-bit x86 in SSE2 rather than the x87's
// registers (the checker library's flags, which this library takes with
// it); of the C library only sqrt, floor and nextafter, which IEEE rounding
// fixes to the bit; orders from sorts and ordered maps, never from a hash,
// and the vertex cache order from a meshoptimizer that scores in SSE2
// floats on 32-bit builds too (cmake/find-meshoptimizer.cmake); and every
// field put byte by byte, little-endian.
// `warnings` gets what the file holds only nearly (a shear, vertices bound
// to no joint), one line each, for the caller to print.  A refusal of what
// loaders cannot skin says in `place`, where given, which joint or frame of
// the document it concerns.
// The document handed over is emptied of its vertices and triangles as the
// file's copies of them are made, so that a large mesh is held once; its
// joints, poses, meshes and animations stay, for naming a refusal's place.
// A caller that goes on using the document hands over a copy.
bool WriteIqm(iqe_document::Document&& document, FrameCollector& frames,
              const WriteOptions& options, std::vector<unsigned char>& bytes,
              std::vector<std::string>& warnings, std::string& error,
              RefusalPlace* place = nullptr);

}  // namespace iqm

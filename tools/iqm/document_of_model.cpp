/*
 * Turns a parsed IQM model into the document that the IQE checks and report work on.
 * DocumentOfModel runs the steps and the helpers above it each fill one part of the same document.
 * The meshes go in first, because AddDrawing later writes its figures into those entries, and the
 * vertices go in before the triangles, because AddTriangles tests its indexes against the
 * positions already stored. Whether the geometry is wanted and whether the frames can be skinned
 * decide how much is copied.
 */
#include "tools/iqm/document_of_model.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tools/iqe_document/skinning.h"
#include "tools/iqm/cache_order.h"
#include "tools/iqm/float_rounding.h"
#include "tools/iqm/frame_decoding.h"

namespace iqm {

namespace {

void AddMeshesAndAnimations(const Model& model, iqe_document::Document& doc) {
  for (const MeshRecord& record : model.meshes) {
    iqe_document::Mesh mesh;
    mesh.name = record.name;
    mesh.material = record.material;
    mesh.firstVertex = record.firstVertex;
    mesh.vertexCount = record.vertexCount;
    mesh.triangleCount = record.triangleCount;
    doc.meshes.push_back(mesh);
  }
  for (const AnimationRecord& record : model.animations) {
    iqe_document::Animation animation;
    animation.name = record.name;
    animation.framerate = record.framerate;
    animation.framerateGiven = true;
    animation.loop = record.loop;
    animation.firstFrame = record.firstFrame;
    animation.frameCount = record.frameCount;
    doc.animations.push_back(animation);
  }
}

// The positions and blends, which skinning takes, and with the geometry the
// other attributes too.
void AddVertices(const Model& model, bool keepGeometry, iqe_document::Document& doc) {
  const size_t count = model.positions.size();
  doc.positions.reserve(count);
  for (const Float3& p : model.positions) {
    doc.positions.push_back({p[0], p[1], p[2]});
    doc.baseBounds.Add(doc.positions.back());
  }
  // Sized even when the model has no usable blend arrays, so that blends stays parallel to
  // positions.
  doc.blends.resize(count);
  if (model.blendIndexes.size() == count && model.blendWeights.size() == count) {
    for (size_t v = 0; v < count; ++v) {
      for (size_t i = 0; i < 4; ++i) {
        doc.blends[v].joints[i] = model.blendIndexes[v][i];
        // A stored byte of 255 becomes 1 and 51 becomes 0.2.
        doc.blends[v].weights[i] = ByteFraction(model.blendWeights[v][i]);
      }
    }
  }
  if (!keepGeometry) return;
  // An attribute counts as present only with one value for each position; the second test keeps a
  // model without vertices from claiming it.
  doc.hasTexcoords = model.texcoords.size() == count && count > 0;
  if (doc.hasTexcoords) doc.texcoords = model.texcoords;
  doc.hasNormals = model.normals.size() == count && count > 0;
  for (size_t v = 0; doc.hasNormals && v < count; ++v) {
    doc.normals.push_back({model.normals[v][0], model.normals[v][1], model.normals[v][2]});
  }
  doc.hasColours = model.colours.size() == count && count > 0;
  for (size_t v = 0; doc.hasColours && v < count; ++v) {
    std::array<float, 4> colour;
    for (size_t i = 0; i < 4; ++i) colour[i] = ByteFraction(model.colours[v][i]);
    doc.colours.push_back(colour);
  }
}

// Each mesh's triangles that index inside the vertices, with their mesh.
void AddTriangles(const Model& model, iqe_document::Document& doc) {
  doc.triangles.reserve(model.triangles.size());
  doc.meshOfTriangle.reserve(model.triangles.size());
  for (size_t m = 0; m < model.meshes.size(); ++m) {
    const MeshRecord& mesh = model.meshes[m];
    // The parser cuts a mesh's run to the header's triangle count, but leaves model.triangles
    // empty when the triangle block itself cannot be read. The end is therefore cut again to what
    // is held, and a first triangle beyond it makes the loop run zero times.
    const size_t end =
        std::min(model.triangles.size(), size_t(mesh.firstTriangle) + mesh.triangleCount);
    for (size_t t = mesh.firstTriangle; t < end; ++t) {
      const Triangle& triangle = model.triangles[t];
      // A skipped triangle gets no entry in meshOfTriangle either, so both lists keep the same
      // length and order.
      if (std::max({triangle[0], triangle[1], triangle[2]}) >= doc.positions.size()) continue;
      doc.triangles.push_back(triangle);
      doc.meshOfTriangle.push_back(m);
    }
  }
}

// How each mesh draws, which the report says with or without the geometry:
// its triangles that use one vertex twice, and its cache misses where every
// index lies in the mesh, as the reader's checks demand.
void AddDrawing(const Model& model, iqe_document::Document& doc) {
  for (size_t m = 0; m < model.meshes.size() && m < doc.meshes.size(); ++m) {
    const MeshRecord& mesh = model.meshes[m];
    const size_t end =
        std::min(model.triangles.size(), size_t(mesh.firstTriangle) + mesh.triangleCount);
    // A hostile file's counts ask for no more than the vertices it holds.
    bool inMesh = end == size_t(mesh.firstTriangle) + mesh.triangleCount &&
                  size_t(mesh.firstVertex) + mesh.vertexCount <= model.positions.size();
    for (size_t t = mesh.firstTriangle; t < end; ++t) {
      const Triangle& triangle = model.triangles[t];
      if (UsesVertexTwice(triangle)) ++doc.meshes[m].trianglesWithVertexTwice;
      // The lower bound is tested before the subtraction, which is unsigned and would wrap for an
      // index below firstVertex. With firstVertex 100 and vertexCount 50, indexes 100 to 149 pass
      // and 150 fails, as 150 - 100 is not below 50.
      inMesh =
          inMesh && std::min({triangle[0], triangle[1], triangle[2]}) >= mesh.firstVertex &&
          std::max({triangle[0], triangle[1], triangle[2]}) - mesh.firstVertex < mesh.vertexCount;
    }
    // One stray index or a cut run leaves missesPerTriangle at its initial value. The whole run is
    // known to lie in model.triangles here, so the pointer and count may be handed on.
    if (inMesh) {
      doc.meshes[m].missesPerTriangle =
          MissesPerTriangle(model.triangles.data() + mesh.firstTriangle, mesh.triangleCount);
    }
  }
}

}  // namespace

bool FramesAreSkinned(const Model& model) {
  // Without bounds there is nothing to test, and without positions nothing to skin.
  return !model.bounds.empty() && !model.positions.empty() && FramesSkinnable(model);
}

iqe_document::Document DocumentOfModel(const Model& model, bool keepGeometry) {
  iqe_document::Document doc;
  doc.hasGeometry = keepGeometry;
  AddMeshesAndAnimations(model, doc);
  doc.vertexCount = model.positions.size();
  doc.triangleCount = model.triangles.size();
  doc.frameCount = model.frameCount;
  const bool skinned = keepGeometry || FramesAreSkinned(model);
  if (skinned) {
    AddVertices(model, keepGeometry, doc);
  } else {
    // The base bounds are needed even when the positions themselves are not kept.
    for (const Float3& p : model.positions) doc.baseBounds.Add({p[0], p[1], p[2]});
  }
  for (const JointRecord& record : model.joints) {
    doc.joints.push_back({record.name, record.parent, 0});
    doc.basePoses.push_back(PoseFromChannels(record.channels));
  }
  // FramesSkinnable is asked again because keepGeometry alone makes skinned true. When it says no,
  // framePoses stays empty and only basePoses is filled.
  if (skinned && FramesSkinnable(model)) {
    doc.framePoses.reserve(model.frameCount * model.joints.size());
    for (size_t f = 0; f < model.frameCount; ++f) {
      // Poses are stored frame after frame: with 3 joints, frame 2 starts at entry 6.
      for (const Channels& c : DecodedFrame(model, f))
        doc.framePoses.push_back(PoseFromChannels(c));
    }
  }
  if (keepGeometry) AddTriangles(model, doc);
  AddDrawing(model, doc);
  return doc;
}

}  // namespace iqm

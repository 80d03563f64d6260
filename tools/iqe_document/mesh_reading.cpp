// Reading a mesh: its vertex arrays, blends and faces, and what is known of
// it once the next mesh or the end of the file closes it.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>

#include "tools/iqe_document/checker_state.h"
#include "tools/iqe_document/number_scan.h"

namespace iqe_document {

namespace {

// Absolute slack on a blend's weight sum before ReadBlend reports it: 0.9995 passes, 0.998 does
// not.
constexpr double kWeightTolerance = 1e-3;

}  // namespace

namespace reading {

// The table is indexed by the array constants, so its order must follow theirs; the index is not
// range-checked here.
const char* ArrayName(int array) {
  static const char* const kNames[kArrayCount] = {"vp", "vt", "vn", "vx", "vb", "vc", "v0", "v1",
                                                  "v2", "v3", "v4", "v5", "v6", "v7", "v8", "v9"};
  return kNames[array];
}

}  // namespace reading

using namespace reading;  // the checker's private names, declared in checker_state.h

void Bounds::Add(const Vec3& p) {
  // The first point becomes both corners, so min and max mean nothing while empty is set, and a
  // reader has to test that flag first.
  if (empty) {
    min = max = p;
    empty = false;
    return;
  }
  min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
  max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
}

namespace {

// Texture coordinates, normals and colours, for writers of the binary form.
// Values a command leaves out take the format's defaults (0, and 1 for a
// colour's alpha); vertices before the first command of a kind get zeros.
void KeepAttribute(Document& doc, int array, const double* v, size_t count, size_t index) {
  // The index counts vertices over the whole file, so growing to index + 1 also fills the places
  // of earlier meshes that lacked the attribute. If the first vt belongs to vertex 10, entries 0
  // to 9 are created as zeros. Elements of v past count were never written, hence the tests on
  // count; a normal needs none, as ReadVertexAttribute accepts exactly three numbers for it.
  if (array == kVt) {
    doc.hasTexcoords = true;
    if (doc.texcoords.size() <= index) doc.texcoords.resize(index + 1);
    doc.texcoords[index] = {count > 0 ? float(v[0]) : 0.0f, count > 1 ? float(v[1]) : 0.0f};
  } else if (array == kVn) {
    doc.hasNormals = true;
    if (doc.normals.size() <= index) doc.normals.resize(index + 1);
    doc.normals[index] = {v[0], v[1], v[2]};
  } else if (array == kVc) {
    doc.hasColours = true;
    if (doc.colours.size() <= index) doc.colours.resize(index + 1);
    std::array<float, 4> colour = {0, 0, 0, 1};
    for (size_t i = 0; i < count; ++i) colour[i] = float(v[i]);
    doc.colours[index] = colour;
  }
}

}  // namespace

// The line is parsed in full before CloseMesh runs, so a malformed one leaves the current mesh
// open and later lines still add to it. CloseMesh has to come before firstVertex is set, because
// it adds the closed mesh's vertices to doc.vertexCount.
void DocumentChecker::State::ReadMesh(Words& words) {
  Mesh mesh;
  mesh.line = line;
  if (!words.Name(mesh.name)) return Unreadable("mesh: the quoted name is not closed");
  if (!words.AtEnd()) return Unreadable("mesh: expected one name");
  CloseMesh();
  mesh.firstVertex = doc.vertexCount;
  doc.meshes.push_back(std::move(mesh));
  meshOpen = true;
}

// Gives vertices, faces or a material that come before the first mesh line a nameless mesh to
// belong to, dated to the line that needed it. Does nothing while a mesh is open.
void DocumentChecker::State::OpenImplicitMesh() {
  if (meshOpen) return;
  Mesh mesh;
  mesh.line = line;
  mesh.firstVertex = doc.vertexCount;
  doc.meshes.push_back(std::move(mesh));
  meshOpen = true;
}

void DocumentChecker::State::ReadMaterial(Words& words) {
  std::string name;
  if (!words.Name(name)) return Unreadable("material: the quoted name is not closed");
  if (!words.AtEnd()) return Unreadable("material: expected one name");
  // Opened only once the name has parsed, so a malformed material line creates no mesh. A later
  // material line in the same mesh replaces the name.
  OpenImplicitMesh();
  CurrentMesh().material = std::move(name);
}

// The longest array decides, so a mesh with unequal arrays still has one count. While the mesh is
// open this is the count so far, and it can grow with later lines.
size_t DocumentChecker::State::MeshVertexCount() const {
  return *std::max_element(std::begin(arrays), std::end(arrays));
}

void DocumentChecker::State::ReadVertexAttribute(int array, Words& words) {
  OpenImplicitMesh();
  double v[6];
  size_t count;
  // These limits stand for vp, vc and the custom arrays; the largest, six for vx, is what v has
  // room for.
  size_t least = 0, most = 4;
  if (array == kVt) most = 2;
  if (array == kVn) least = most = 3;
  if (array == kVx) least = 4, most = 6;
  if (array == kVc) most = 4;
  if (!ReadFloats(ArrayName(array), words, v, least, most, count)) return;
  if (array == kVx && count == 5) return Unreadable("vx: expected 4 or 6 numbers");
  // The counter moves only after the line was accepted, so a rejected line takes no vertex place.
  // With firstVertex 100, the third accepted vp gets index 102.
  const size_t index = CurrentMesh().firstVertex + arrays[array]++;
  if (options.keepGeometry) KeepAttribute(doc, array, v, count, index);
  if (array != kVp) return;
  // Coordinates left out become 0, so "vp 1 2" is (1, 2, 0); a fourth number is accepted but not
  // used.
  for (size_t i = count; i < 3; ++i) v[i] = 0;
  const Vec3 position{v[0], v[1], v[2]};
  doc.baseBounds.Add(position);
  if (options.keepGeometry) {
    if (doc.positions.size() <= index) doc.positions.resize(index + 1);
    doc.positions[index] = position;
  }
}

void DocumentChecker::State::ReadBlend(Words& words) {
  OpenImplicitMesh();
  auto& pairs = blendPairs;
  pairs.clear();
  bool finite = true;
  while (!words.AtEnd()) {
    const std::string_view indexWord = words.Next();
    int32_t joint;
    if (!ScanInt(indexWord, joint)) {
      return Unreadable("vb: joint index " + Quoted(indexWord) + " is not a whole number");
    }
    if (words.AtEnd())
      return Unreadable("vb: joint index " + std::to_string(joint) + " without a weight");
    const std::string_view weightWord = words.Next();
    double weight;
    if (!ScanDouble(weightWord, weight)) {
      return Unreadable("vb: weight " + Quoted(weightWord) + " is not a number");
    }
    // Once one weight has failed, the rest of the line is no longer passed to CheckFinite. The
    // pair is still stored, with weight 0, so that infinities and NaN stay out of the sort and
    // sums below.
    if (finite && !CheckFinite(weightWord, weight)) finite = false;
    pairs.emplace_back(joint, std::isfinite(weight) ? weight : 0.0);
  }
  const size_t index = CurrentMesh().firstVertex + arrays[kVb]++;
  if (std::count_if(pairs.begin(), pairs.end(), [](const auto& p) { return p.second > 0; }) > 4)
    ++doc.blendsPastFour;

  int32_t highest = -1;
  // A negative index ends the search and resets highest, so the line gets one index finding and is
  // not also put on the pending list.
  for (const auto& pair : pairs) {
    if (pair.first < 0) {
      findings.Add(FindingKind::kBlendIndex, line,
                   "blend index " + std::to_string(pair.first) + " is below 0");
      highest = -1;
      break;
    }
    highest = std::max(highest, pair.first);
  }
  // Joints can still follow in the file, so an index past those read so far is set aside with its
  // line instead of being reported now. With three joints read, index 2 passes and index 3 waits.
  if (highest >= 0 && size_t(highest) >= doc.joints.size()) pendingBlend.push_back({line, highest});

  if (finite) {
    double sum = 0;
    double lowest = 0;
    for (const auto& pair : pairs) sum += pair.second, lowest = std::min(lowest, pair.second);
    if (lowest < 0) {
      findings.Add(FindingKind::kBlendWeights, line, "negative blend weight " + Number(lowest));
    } else if (std::fabs(sum - 1) > kWeightTolerance) {
      findings.Add(FindingKind::kBlendWeights, line,
                   "blend weights sum to " + Number(sum) + ", not 1");
    }
  }

  if (!options.keepGeometry) return;
  // Readers keep the four largest weights and renormalise them.
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  Blend blend;
  // The sum covers only the four weights kept, so they add up to 1 again: 0.4, 0.3, 0.1, 0.1, 0.1
  // gives 0.9, and the first becomes 0.444. Slots without a positive weight keep Blend's defaults,
  // which also avoids dividing by zero.
  double sum = 0;
  for (size_t i = 0; i < pairs.size() && i < 4; ++i) {
    if (pairs[i].second > 0) sum += pairs[i].second;
  }
  for (size_t i = 0; i < pairs.size() && i < 4; ++i) {
    if (pairs[i].second <= 0 || sum <= 0) continue;
    blend.joints[i] = pairs[i].first;
    blend.weights[i] = float(pairs[i].second / sum);
  }
  if (doc.blends.size() <= index) doc.blends.resize(index + 1);
  doc.blends[index] = blend;
}

void DocumentChecker::State::ReadFace(bool relativeToMesh, Words& words) {
  OpenImplicitMesh();
  const char* command = relativeToMesh ? "fm" : "fa";
  auto& indices = faceIndices;
  indices.clear();
  while (!words.AtEnd()) {
    const std::string_view word = words.Next();
    int32_t index;
    if (!ScanInt(word, index)) {
      return Unreadable(std::string(command) + ": " + Quoted(word) + " is not a whole number");
    }
    indices.push_back(index);
  }
  if (indices.size() < 3) {
    return Unreadable(std::string(command) + ": " + std::to_string(indices.size()) +
                      " indices, a face needs 3 or more");
  }
  anyFace = true;
  // Negative indices count back from the last vertex defined so far.
  const Mesh& mesh = CurrentMesh();
  // With firstVertex 100 and 8 vertices so far, -1 means file vertex 107: fm stores 7, fa stores
  // 107. For fm, -9 gives 99, which lies before the mesh, so the face is reported and neither
  // counted nor kept.
  const int64_t definedInFile = int64_t(mesh.firstVertex + MeshVertexCount());
  const int64_t base = relativeToMesh ? int64_t(mesh.firstVertex) : 0;
  int64_t highest = -1;
  for (int64_t& index : indices) {
    if (index < 0) {
      const int64_t absolute = definedInFile + index;
      if (absolute < base) {
        return findings.Add(FindingKind::kFaceIndex, line,
                            std::string(command) + ": index " + std::to_string(index) +
                                " reaches back before the " +
                                (relativeToMesh ? "mesh's" : "file's") + " first vertex");
      }
      index = absolute - base;
    }
    highest = std::max(highest, index);
  }
  // Vertices may follow the faces that use them, so an index too high for now is only noted.
  // Keeping just the highest is enough to judge the line and limits it to one finding. CloseMesh
  // settles the fm entries.
  if (relativeToMesh && size_t(highest) >= MeshVertexCount()) {
    pendingMeshFaces.push_back({line, highest});
  }
  if (!relativeToMesh && size_t(highest) >= size_t(definedInFile)) {
    pendingAbsoluteFaces.push_back({line, highest});
  }
  CurrentMesh().triangleCount += indices.size() - 2;
  doc.triangleCount += indices.size() - 2;
  // Walks the same fan as KeepFace: the face 0 1 1 2 gives (0, 1, 1) and (0, 1, 2), of which the
  // first counts as using a vertex twice.
  for (size_t i = 2; i < indices.size(); ++i) {
    const int64_t a = indices[0], b = indices[i - 1], c = indices[i];
    if (a == b || b == c || c == a) ++CurrentMesh().trianglesWithVertexTwice;
  }
  if (options.keepGeometry) KeepFace(indices, base);
}

// A polygon is convex and planar by the format's rules: a fan covers it.
// Its edge k runs from corner k to corner k + 1; of the fan's triangle
// (0, i - 1, i) the first edge is the polygon's edge 0 only for i = 2, the
// last its closing edge only for the last triangle.  The face is named by
// its first triangle's place.
void DocumentChecker::State::KeepFace(const std::vector<int64_t>& indices, int64_t base) {
  const size_t n = indices.size();
  const uint32_t face = uint32_t(faces.size());
  // An edge is sharp only where fs gave it a 0; edges beyond the end of that list are smooth.
  auto sharp = [&](size_t edge) {
    return edge < smoothEdges.size() && smoothEdges[edge] == 0 ? 1u : 0u;
  };
  for (size_t i = 2; i < n; ++i) {
    faces.push_back(
        {indices[0] + base, indices[i - 1] + base, indices[i] + base, doc.meshes.size() - 1});
    if (!smoothingGiven) continue;
    // Bits 0, 1 and 2 stand for the triangle's first, second and last edge, and the fan's inner
    // diagonals stay smooth. For a quad with "fs 0 1 1 0", the first triangle gets 1 and the
    // second gets 4.
    const unsigned bits =
        (i == 2 ? sharp(0) : 0u) | sharp(i - 1) << 1 | (i == n - 1 ? sharp(n - 1) : 0u) << 2;
    faceSmoothing.push_back({smoothGroup, smoothAngle, face, uint8_t(bits)});
  }
}

// Each setting holds for the faces that follow.  `smoothuv` is read and has
// no effect: normals are made per vertex, and a vertex has one texture
// coordinate, so corners that share one always match.
void DocumentChecker::State::ReadSmoothing(std::string_view command, Words& words) {
  // faceSmoothing must hold one entry per triangle, in the order of faces. KeepFace adds none
  // until smoothing is first mentioned, so the entries for earlier triangles are made up here,
  // once, before the flag is set.
  if (!smoothingGiven && options.keepGeometry) {
    // The faces before smooth everywhere: each is a face of its own.
    for (size_t t = 0; t < faces.size(); ++t) faceSmoothing.push_back({-1, 180, uint32_t(t), 0});
  }
  smoothingGiven = true;
  if (command == "smoothangle") {
    double angle;
    size_t count;
    if (ReadFloats(command, words, &angle, 1, 1, count)) smoothAngle = float(angle);
    return;
  }
  if (command == "fs") {
    if (!ReadIntegers(command, words, 0, std::numeric_limits<size_t>::max(), integers)) return;
    smoothEdges.assign(integers.size(), 1);
    for (size_t e = 0; e < integers.size(); ++e) smoothEdges[e] = integers[e] != 0;
    return;
  }
  // The other commands are still parsed, so their malformed lines are noticed, but only
  // smoothgroup changes the state.
  if (ReadIntegers(command, words, 1, 1, integers) && command == "smoothgroup")
    smoothGroup = integers[0];
}

// Settles what depends on the final vertex count. The per-array counters must last until the end,
// since the count, the flags and the message all come from them; a second call without a new mesh
// returns at once.
void DocumentChecker::State::CloseMesh() {
  if (!meshOpen) return;
  meshOpen = false;
  Mesh& mesh = CurrentMesh();
  mesh.vertexCount = MeshVertexCount();
  mesh.hasNormals = arrays[kVn] > 0;
  doc.hasTangents = doc.hasTangents || arrays[kVx] > 0;
  // Bit n stands for array vn, so a mesh with v0 and v3 sets 1 and 8. Bits add up over all meshes.
  for (int array = kV0; array < kArrayCount; ++array)
    if (arrays[array] > 0) doc.customArrays |= 1u << (array - kV0);
  doc.vertexCount += mesh.vertexCount;
  bool equal = true;
  // An array that is absent altogether is no mismatch; only one that was begun and stops short of
  // the longest is.
  for (size_t count : arrays) equal = equal && (count == 0 || count == mesh.vertexCount);
  if (!equal) {
    std::string lengths;
    for (int array = 0; array < kArrayCount; ++array) {
      if (arrays[array] == 0) continue;
      lengths += (lengths.empty() ? "" : ", ") + std::string(ArrayName(array)) + " " +
                 std::to_string(arrays[array]);
    }
    findings.Add(
        FindingKind::kUnequalArrays, mesh.line,
        "mesh " + Quoted(mesh.name) + ": vertex arrays of unequal length (" + lengths + ")");
  }
  // The count is final now, so faces whose vertices arrived after them drop out and the rest are
  // reported at their own lines.
  for (const PendingIndex& face : pendingMeshFaces) {
    if (size_t(face.index) < mesh.vertexCount) continue;
    findings.Add(FindingKind::kFaceIndex, face.line,
                 "fm: index " + std::to_string(face.index) + " is out of range: mesh " +
                     Quoted(mesh.name) + " has " + Count(mesh.vertexCount, "vertex", "vertices"));
  }
  pendingMeshFaces.clear();
  if (options.keepGeometry) {
    // Pads arrays that ended short, so that the next mesh's firstVertex is also the place where
    // its entries begin in these vectors.
    doc.positions.resize(doc.vertexCount);
    doc.blends.resize(doc.vertexCount);
    // A mesh without the attribute gets zeros, once any mesh has it.
    if (doc.hasTexcoords) doc.texcoords.resize(doc.vertexCount);
    if (doc.hasNormals) doc.normals.resize(doc.vertexCount);
    if (doc.hasColours) doc.colours.resize(doc.vertexCount);
  }
  std::fill(std::begin(arrays), std::end(arrays), 0);
}

}  // namespace iqe_document

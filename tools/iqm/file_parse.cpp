/*
 * Reads the bytes of an IQM file into a model and records what is wrong with them as findings.
 * Header decides whether to go on at all; after it each part is tested against the file's end
 * before its records are read, and a part that fails is left empty while the rest are still read.
 * The text block is read right after the header because the later records look their names up in
 * it. The parser's methods share the header fields, the end of the readable bytes and references
 * to the caller's model, offsets and findings.
 */
#include "tools/iqm/file_parse.h"

#include <algorithm>
#include <cstring>

#include "tools/iqe_document/excerpt.h"
#include "tools/iqm/bytes.h"

namespace iqm {

namespace {

using iqe_document::FindingKind;

// Indexed by the header field numbers, so the order must be that of the fields in the file;
// messages quote these names.
const char* const kFieldNames[kHeaderFieldCount] = {
    "version",           "filesize",         "flags",         "num_text",
    "ofs_text",          "num_meshes",       "ofs_meshes",    "num_vertexarrays",
    "num_vertexes",      "ofs_vertexarrays", "num_triangles", "ofs_triangles",
    "ofs_adjacency",     "num_joints",       "ofs_joints",    "num_poses",
    "ofs_poses",         "num_anims",        "ofs_anims",     "num_frames",
    "num_framechannels", "ofs_frames",       "ofs_bounds",    "num_comment",
    "ofs_comment",       "num_extensions",   "ofs_extensions"};

// The byte position of a header field, both for reading it and for placing a finding. Field 3,
// num_text, is at 16 + 4 * 3 = 28.
long long FieldAt(int field) { return 16 + 4 * field; }

// Header has to succeed before any other method runs. Until then end is 0 and the fields are not
// filled in, so no range could be judged.
struct Parser {
  const unsigned char* data;
  size_t size;   // the bytes there are
  uint64_t end;  // the bytes a loader may read: the smaller of size and filesize
  Model& model;
  FileOffsets& offsets;
  iqe_document::Findings& findings;
  const uint32_t* h;

  // Records the finding at a byte position in the file and returns; whether to go on is up to the
  // caller.
  void Fault(long long at, std::string message) {
    findings.Add(FindingKind::kIqmStructure, at, std::move(message));
  }

  // A record's run of `count` items (vertices, triangles, frames) from
  // `first`: one that runs past the file's `total` is a fault, and is cut
  // to what the file holds.
  void KeepRunWithin(long long at, const std::string& named, const char* items, uint32_t& first,
                     uint32_t& count, uint32_t total) {
    // The sum is taken in 64 bits, as two large 32-bit values could wrap round to a small one and
    // pass.
    if (uint64_t(first) + count <= total) return;
    Fault(at, named + ": " + items + " " + std::to_string(first) + " + " + std::to_string(count) +
                  " run past the file's " + std::to_string(total));
    // With a total of 100, a run of 90 + 20 becomes 90 + 10, and a run of 120 + 5 becomes 100 + 0.
    // The start is cut first, so that the subtraction cannot go below zero.
    first = std::min(first, total);
    count = total - first;
  }

  // The bytes are there, so the part is read; but loaders that take the
  // values in place, as words, stop on processors that cannot read a word
  // at an address that is not a multiple of its size.
  void Unaligned(long long at, const std::string& where) {
    findings.Add(FindingKind::kIqmUnaligned, at,
                 where +
                     ": the offset is not a multiple of 4: loaders that read the values in "
                     "place fault on processors without unaligned reads");
  }

  // True when `count` records of `recordSize` bytes at the offset in field
  // `ofsField` lie within the file after the header; an offset that is not
  // 4-aligned is warned of and read all the same.
  bool Range(int ofsField, uint64_t count, uint64_t recordSize, const char* part) {
    const uint64_t offset = h[ofsField];
    const uint64_t bytes = count * recordSize;
    // An empty part is no fault whatever its offset says; the caller just has nothing to read.
    if (bytes == 0) return false;
    const std::string where = std::string(part) + " (" + std::to_string(bytes) + " bytes at " +
                              kFieldNames[ofsField] + " " + std::to_string(offset) + ")";
    // An offset inside the header gets only the fault below. One beyond the header can get both
    // this warning and the fault for running past the end.
    if (offset >= kHeaderSize && offset % 4 != 0) Unaligned(FieldAt(ofsField), where);
    if (offset < kHeaderSize) {
      Fault(FieldAt(ofsField),
            where + ": the offset is inside the " + std::to_string(kHeaderSize) + "-byte header");
    } else if (offset + bytes > end) {
      // A part may end exactly at the end: with end 1000, 100 bytes at 900 pass and 101 do not.
      Fault(FieldAt(ofsField), where + ": past the end of the file at " + std::to_string(end));
    } else {
      return true;
    }
    return false;
  }

  bool Header();
  void Text(std::string& text);
  std::string Name(uint32_t offset, const std::string& text, long long at, const std::string& what);
  void Meshes(const std::string& text);
  void VertexArrays(const std::string& text);
  void VertexArrayRecord(uint32_t i, const std::string& text, long long& previous);
  void Triangles();
  void Joints(const std::string& text);
  void Poses();
  void Frames();
  void Animations(const std::string& text);
  void BoundsAndComment();
};

// False stops the parse: the file is too short, has the wrong magic or has another version. The
// size is tested first because the magic and the fields are read straight from the data.
bool Parser::Header() {
  if (size < kHeaderSize) {
    Fault(0, "the file is " + std::to_string(size) + " bytes, shorter than the " +
                 std::to_string(kHeaderSize) + "-byte header: loaders refuse it");
    return false;
  }
  if (std::memcmp(data, kMagic, 16) != 0) {
    Fault(0, "the file does not start with \"INTERQUAKEMODEL\" and a NUL: loaders refuse it");
    return false;
  }
  // The fields are copied into the caller's offsets, so they remain there after the parse, even
  // for a file refused for its version.
  for (int i = 0; i < kHeaderFieldCount; ++i) offsets.header[i] = GetU32(data + FieldAt(i));
  h = offsets.header;
  if (h[kFieldVersion] != kVersion) {
    Fault(FieldAt(kFieldVersion),
          "version " + std::to_string(h[kFieldVersion]) + ", not 2: loaders refuse the file");
    return false;
  }
  // A 1000-byte file that claims 900 is read up to 900, and one that claims 1200 up to 1000. The
  // mismatch is reported, but parsing goes on.
  end = std::min<uint64_t>(size, h[kFieldFilesize]);
  if (h[kFieldFilesize] != size) {
    Fault(FieldAt(kFieldFilesize), "filesize " + std::to_string(h[kFieldFilesize]) +
                                       ", but the file has " + std::to_string(size) +
                                       " bytes: loaders that check it refuse the file");
  }
  return true;
}

// When the block cannot be read, text stays empty, and each later name lookup then reports an
// offset outside a 0-byte text.
void Parser::Text(std::string& text) {
  if (!Range(kFieldOfsText, h[kFieldNumText], 1, "the text")) return;
  const uint32_t at = h[kFieldOfsText];
  text.assign(reinterpret_cast<const char*>(data + at), h[kFieldNumText]);
  // Range refuses an empty part, so there is a last byte and a first byte to look at.
  if (text.back() != '\0') {
    Fault(at, "the text does not end with a NUL byte: its last name runs on past it");
  }
  if (text[0] != '\0') {
    // The quote is cut at 40 characters, which also covers a text without any NUL, where find
    // returns npos.
    Fault(at, "the text's first string is not the empty one: empty names read as " +
                  iqe_document::Quoted(text.substr(0, std::min<size_t>(text.find('\0'), 40))));
  }
}

// Finds the NUL-terminated name at an offset. A bad offset is reported at the record's position
// and gives an empty name, so the record itself is still kept.
std::string Parser::Name(uint32_t offset, const std::string& text, long long at,
                         const std::string& what) {
  if (offset >= text.size()) {
    Fault(at, what + ": name at text offset " + std::to_string(offset) + ", outside the " +
                  std::to_string(text.size()) + "-byte text");
    return "";
  }
  const size_t nul = text.find('\0', offset);
  if (nul == std::string::npos) {
    Fault(at, what + ": the name at text offset " + std::to_string(offset) +
                  " runs past the end of the text");
    return "";
  }
  // An offset may point into the middle of another name: in a text of NUL, "hip", NUL, offset 1
  // gives "hip" and offset 2 gives "ip".
  return text.substr(offset, nul - offset);
}

void Parser::Meshes(const std::string& text) {
  if (!Range(kFieldOfsMeshes, h[kFieldNumMeshes], kMeshSize, "the meshes")) return;
  for (uint32_t i = 0; i < h[kFieldNumMeshes]; ++i) {
    // The multiplication and sum fit 32 bits, since Range has shown that the records end within a
    // filesize that is itself a 32-bit value.
    const uint32_t at = h[kFieldOfsMeshes] + i * uint32_t(kMeshSize);
    const unsigned char* p = data + at;
    const std::string what = "mesh " + std::to_string(i);
    MeshRecord mesh;
    mesh.name = Name(GetU32(p), text, at, what);
    mesh.material = Name(GetU32(p + 4), text, at, what + "'s material");
    mesh.firstVertex = GetU32(p + 8), mesh.vertexCount = GetU32(p + 12);
    mesh.firstTriangle = GetU32(p + 16), mesh.triangleCount = GetU32(p + 20);
    const std::string named = what + " " + iqe_document::Quoted(mesh.name);
    // The limits are the header's counts and not what was read, so a mesh can keep its run
    // although the vertex or triangle data turned out unreadable. Code that follows the run has to
    // check it against the arrays.
    KeepRunWithin(at, named, "vertices", mesh.firstVertex, mesh.vertexCount, h[kFieldNumVertexes]);
    KeepRunWithin(at, named, "triangles", mesh.firstTriangle, mesh.triangleCount,
                  h[kFieldNumTriangles]);
    model.meshes.push_back(mesh);
  }
}

namespace {

// This table and the two expected ones below are indexed by the seven standard vertex array types,
// and must keep the same order.
const char* const kTypeNames[7] = {"position",     "texcoord",     "normal", "tangent",
                                   "blendindexes", "blendweights", "color"};
const uint32_t kExpectedFormat[7] = {kFloat, kFloat, kFloat, kFloat, kUbyte, kUbyte, kUbyte};
const uint32_t kExpectedSize[7] = {3, 2, 3, 4, 4, 4, 4};
// The names and the byte sizes are both indexed by the format number, from byte to double.
const char* const kFormatNames[9] = {"byte", "ubyte", "short", "ushort", "int",
                                     "uint", "half",  "float", "double"};
const uint32_t kFormatBytes[9] = {1, 1, 2, 2, 4, 4, 2, 4, 8};

// N comes from the model's vector, and the source is read as N packed floats for each vertex. The
// caller must have checked the array's format, size and range beforehand.
template <size_t N>
void TakeFloats(const unsigned char* p, size_t count, std::vector<std::array<float, N>>& out) {
  out.resize(count);
  for (size_t v = 0; v < count; ++v) {
    for (size_t i = 0; i < N; ++i, p += 4) out[v][i] = GetF32(p);
  }
}

void TakeBytes(const unsigned char* p, size_t count, std::vector<Bytes4>& out) {
  out.resize(count);
  for (size_t v = 0; v < count; ++v, p += 4) std::memcpy(out[v].data(), p, 4);
}

}  // namespace

// One vertex array record: its type, format and data range; a standard
// array that passes is read into the model.
void Parser::VertexArrayRecord(uint32_t i, const std::string& text, long long& previous) {
  const uint32_t vertexes = h[kFieldNumVertexes];
  const uint32_t at = h[kFieldOfsVertexArrays] + i * uint32_t(kVertexArraySize);
  const unsigned char* p = data + at;
  const uint32_t type = GetU32(p), format = GetU32(p + 8), size = GetU32(p + 12);
  const uint32_t offset = GetU32(p + 16);
  const std::string what = "vertex array " + std::to_string(i) + " (" +
                           (type < 7 ? kTypeNames[type] : "type " + std::to_string(type)) + ")";
  // Types between the standard and the custom ones are dropped before they can affect the order
  // test.
  if (type >= 7 && type < kCustom) {
    Fault(at, what + ": no such type");
    return;
  }
  // The signed 64-bit comparison lets type 0 pass against the starting -1. A repeated type is
  // reported too, and the record is still examined after the fault.
  if (static_cast<long long>(type) <= previous) {
    Fault(at, what + " after type " + std::to_string(previous) +
                  ": the records must come in increasing type order");
  }
  // Keeping the highest type seen reports each late record: in the order 0, 4, 2, 3 both 2 and 3
  // are named as coming after 4.
  previous = std::max(previous, static_cast<long long>(type));
  // Set before the format and range are tested, so arrayGiven with an array offset of 0 marks an
  // array that was listed but not read.
  if (type < 7) offsets.arrayGiven[type] = true;
  // A custom type carries its name's text offset above kCustom. The lookup is made for its
  // findings only, and the name is dropped.
  if (type >= kCustom) Name(type - kCustom, text, at, what);
  // This also guards the table lookups below, which use format as an index.
  if (format > kDouble || size < 1 || size > 4) {
    Fault(at, what + ": format " + std::to_string(format) + ", size " + std::to_string(size) +
                  " is no vertex format");
    return;
  }
  if (type < 7 && (format != kExpectedFormat[type] || size != kExpectedSize[type])) {
    Fault(at, what + ": " + kFormatNames[format] + " x " + std::to_string(size) +
                  ", but readers take only " + kFormatNames[kExpectedFormat[type]] + " x " +
                  std::to_string(kExpectedSize[type]));
    return;
  }
  // A count of 32 bits times at most 4 components of 8 bytes stays far inside 64 bits. Without
  // vertices there is nothing to test or read, whatever the offset.
  const uint64_t bytes = uint64_t(vertexes) * size * kFormatBytes[format];
  if (bytes == 0) return;
  const std::string where =
      what + ": " + std::to_string(bytes) + " bytes at offset " + std::to_string(offset);
  if (offset >= kHeaderSize && offset % 4 != 0) Unaligned(at, where);
  if (offset < kHeaderSize || offset + bytes > end) {
    Fault(at,
          where + (offset < kHeaderSize ? ", inside the header"
                                        : ", past the end of the file at " + std::to_string(end)));
    return;
  }
  // Custom arrays are checked but not stored. For a standard type the first readable array wins; 0
  // can stand for none yet because an accepted offset is past the header.
  if (type >= 7 || offsets.array[type] != 0) return;
  offsets.array[type] = offset;
  const unsigned char* values = data + offset;
  // The format and size tests above have made sure that each of these types has the layout its
  // reader takes.
  if (type == kPosition) TakeFloats(values, vertexes, model.positions);
  if (type == kTexcoord) TakeFloats(values, vertexes, model.texcoords);
  if (type == kNormal) TakeFloats(values, vertexes, model.normals);
  if (type == kTangent) TakeFloats(values, vertexes, model.tangents);
  if (type == kBlendIndexes) TakeBytes(values, vertexes, model.blendIndexes);
  if (type == kBlendWeights) TakeBytes(values, vertexes, model.blendWeights);
  if (type == kColor) TakeBytes(values, vertexes, model.colours);
}

void Parser::VertexArrays(const std::string& text) {
  const uint32_t vertexes = h[kFieldNumVertexes];
  if (Range(kFieldOfsVertexArrays, h[kFieldNumVertexArrays], kVertexArraySize,
            "the vertex arrays")) {
    // One below the lowest type, so the first record passes the order test.
    long long previous = -1;
    for (uint32_t i = 0; i < h[kFieldNumVertexArrays]; ++i) {
      VertexArrayRecord(i, text, previous);
    }
  }
  // This also covers a file whose array list is missing or unreadable, where no record was there
  // to be reported.
  if (vertexes > 0 && model.positions.empty()) {
    Fault(FieldAt(kFieldNumVertexes),
          std::to_string(vertexes) + " vertices, but no position array that can be read");
  }
}

void Parser::Triangles() {
  const uint32_t count = h[kFieldNumTriangles];
  if (Range(kFieldOfsTriangles, count, kTriangleSize, "the triangles")) {
    const unsigned char* p = data + h[kFieldOfsTriangles];
    model.triangles.resize(count);
    for (uint32_t t = 0; t < count; ++t, p += 12) {
      model.triangles[t] = {GetU32(p), GetU32(p + 4), GetU32(p + 8)};
    }
  }
  // An offset of 0 means that there is no adjacency; without this test Range would report it as
  // lying inside the header. The part has one entry per triangle and no count of its own.
  if (h[kFieldOfsAdjacency] != 0 &&
      Range(kFieldOfsAdjacency, count, kTriangleSize, "the adjacency")) {
    const unsigned char* p = data + h[kFieldOfsAdjacency];
    model.adjacency.resize(count);
    for (uint32_t t = 0; t < count; ++t, p += 12) {
      model.adjacency[t] = {GetU32(p), GetU32(p + 4), GetU32(p + 8)};
    }
  }
}

void Parser::Joints(const std::string& text) {
  if (!Range(kFieldOfsJoints, h[kFieldNumJoints], kJointSize, "the joints")) return;
  for (uint32_t j = 0; j < h[kFieldNumJoints]; ++j) {
    const uint32_t at = h[kFieldOfsJoints] + j * uint32_t(kJointSize);
    const unsigned char* p = data + at;
    JointRecord joint;
    joint.name = Name(GetU32(p), text, at, "joint " + std::to_string(j));
    // The stored word is taken as signed, so 0xFFFFFFFF reads as -1.
    joint.parent = int32_t(GetU32(p + 4));
    for (size_t c = 0; c < 10; ++c) joint.channels[c] = GetF32(p + 8 + 4 * c);
    model.joints.push_back(joint);
  }
}

void Parser::Poses() {
  if (!Range(kFieldOfsPoses, h[kFieldNumPoses], kPoseSize, "the poses")) return;
  // Recorded only once the whole block is known to lie in the file.
  offsets.pose = h[kFieldOfsPoses];
  for (uint32_t i = 0; i < h[kFieldNumPoses]; ++i) {
    const unsigned char* p = data + h[kFieldOfsPoses] + i * uint32_t(kPoseSize);
    PoseQuantisation pose;
    // Each pose adds one entry here and one to frames.poses, so the two lists share their index.
    model.poseParents.push_back(int32_t(GetU32(p)));
    pose.mask = GetU32(p + 4);
    for (size_t c = 0; c < 10; ++c) {
      pose.offset[c] = GetF32(p + 8 + 4 * c);
      // The ten offsets take 40 bytes from byte 8, which puts the scales at 48.
      pose.scale[c] = GetF32(p + 48 + 4 * c);
    }
    model.frames.poses.push_back(pose);
  }
}

void Parser::Frames() {
  // The counts are stored before the values are tested, so a model can report frames while
  // frames.values is empty. Users of the values have to allow for that.
  model.frameCount = h[kFieldNumFrames];
  model.frames.channelsPerFrame = h[kFieldNumFrameChannels];
  const uint64_t values = uint64_t(h[kFieldNumFrames]) * h[kFieldNumFrameChannels];
  if (!Range(kFieldOfsFrames, values, 2, "the frames")) return;
  const unsigned char* p = data + h[kFieldOfsFrames];
  model.frames.values.resize(size_t(values));
  for (size_t i = 0; i < values; ++i, p += 2) model.frames.values[i] = GetU16(p);
}

void Parser::Animations(const std::string& text) {
  if (!Range(kFieldOfsAnims, h[kFieldNumAnims], kAnimSize, "the animations")) return;
  for (uint32_t a = 0; a < h[kFieldNumAnims]; ++a) {
    const uint32_t at = h[kFieldOfsAnims] + a * uint32_t(kAnimSize);
    const unsigned char* p = data + at;
    AnimationRecord anim;
    anim.name = Name(GetU32(p), text, at, "animation " + std::to_string(a));
    anim.firstFrame = GetU32(p + 4), anim.frameCount = GetU32(p + 8);
    anim.framerate = GetF32(p + 12);
    // Other flag bits are ignored.
    anim.loop = (GetU32(p + 16) & kAnimLoop) != 0;
    // A cut run keeps the animation in the model, possibly with 0 frames. The limit is the
    // header's frame count, as the values may not have been readable.
    KeepRunWithin(at, "animation " + std::to_string(a) + " " + iqe_document::Quoted(anim.name),
                  "frames", anim.firstFrame, anim.frameCount, h[kFieldNumFrames]);
    model.animations.push_back(anim);
  }
}

void Parser::BoundsAndComment() {
  // As with the adjacency, an offset of 0 means the part is absent. When present it has one record
  // per frame.
  if (h[kFieldOfsBounds] != 0 &&
      Range(kFieldOfsBounds, h[kFieldNumFrames], kBoundsSize, "the bounds")) {
    const unsigned char* p = data + h[kFieldOfsBounds];
    model.bounds.resize(h[kFieldNumFrames]);
    for (BoundsRecord& b : model.bounds) {
      for (size_t i = 0; i < 3; ++i)
        b.min[i] = GetF32(p + 4 * i), b.max[i] = GetF32(p + 12 + 4 * i);
      b.xyRadius = GetF32(p + 24);
      b.radius = GetF32(p + 28);
      p += kBoundsSize;
    }
  }
  if (Range(kFieldOfsComment, h[kFieldNumComment], 1, "the comment")) {
    const char* p = reinterpret_cast<const char*>(data + h[kFieldOfsComment]);
    // The comment ends at its first NUL, or takes all its bytes when there is none.
    model.comment.assign(p, std::find(p, p + h[kFieldNumComment], '\0'));
  }
  // Readers skip extensions; only where the list starts must be in the file.
  if (h[kFieldNumExtensions] > 0) Range(kFieldOfsExtensions, 1, 4, "the first extension");
}

}  // namespace

// False means only that the header was refused. True can come with any number of faults in
// findings and with parts of the model left empty, so a caller that needs a sound file must look
// at the findings too.
bool ParseIqm(const unsigned char* data, size_t size, Model& model, FileOffsets& offsets,
              iqe_document::Findings& findings) {
  // Results of an earlier parse are cleared first, so nothing from another file remains when this
  // one is refused.
  model = Model();
  offsets = FileOffsets();
  // The end is a placeholder 0 until Header works it out from the size and the filesize field.
  Parser parser{data, size, 0, model, offsets, findings, offsets.header};
  if (!parser.Header()) return false;
  std::string text;
  parser.Text(text);
  // From here on the parts do not depend on one another, only on the header and the text; their
  // order sets the order in which findings are added.
  parser.Meshes(text);
  parser.VertexArrays(text);
  parser.Triangles();
  parser.Joints(text);
  parser.Poses();
  parser.Frames();
  parser.Animations(text);
  parser.BoundsAndComment();
  return true;
}

}  // namespace iqm

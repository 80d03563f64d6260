/*
 * Predicts from a FuzzCase alone what an export must show the host, runs the real export, and
 * describes where the two differ. ExpectedWriters walks the writers' steps in order and adds each
 * call, log entry and piece of text to one ExportResult. The animation writer goes first, because
 * the pending data it leaves decides whether the model writer can capture frames. RunExport fills
 * the same kind of result from the host, with PieceSink collecting the text, so DescribeMismatch
 * can compare the two field by field.
 */
#include "tests/support/expected_export.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "hostsim/flat_model.h"
#include "tests/support/document_text.h"

namespace test_support {
namespace {

int32_t NonNegative(int32_t count) { return std::max(count, 0); }

std::string Fixed(float value) {
  // The longest finite value, -FLT_MAX, takes 47 characters: a sign, 39 digits, the point and six
  // decimals.
  char text[400];
  std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
  return text;
}

std::string PmValues(const Matrix43& m) {
  // The translation, then the rows of the rotation and scale.
  static const int kOrder[12] = {9, 10, 11, 0, 3, 6, 1, 4, 7, 2, 5, 8};
  std::string text;
  for (int i = 0; i < 12; ++i) {
    // Two blanks go before each new group of three and one between its numbers, as in "9 10 11  0
    // 3 6" for the first six elements.
    if (i > 0) text += (i % 3 == 0) ? "  " : " ";
    text += Fixed(m.m[kOrder[i]]);
  }
  return text;
}

// Bones sit 566 bytes apart, so a record's matrix may be misaligned.
Matrix43 AbsoluteOf(const HostBone& bone) {
  Matrix43 absolute;
  std::memcpy(&absolute,
              reinterpret_cast<const unsigned char*>(&bone) + offsetof(HostBone, absolute),
              sizeof absolute);
  return absolute;
}

std::string TextOrEmpty(const char* text) { return text != nullptr ? text : ""; }

float At(const float* array, size_t i) { return array != nullptr ? array[i] : 0.0f; }

bool NeedsCleaning(const std::string& name) {
  return name.find_first_of("\"\n\r") != std::string::npos;
}

// Replaces one character by one, so the length stays the same: a name of a, double quote, b, line
// feed becomes a, single quote, b, blank.
std::string Cleaned(std::string name) {
  for (char& c : name) {
    if (c == '"') c = '\'';
    if (c == '\n' || c == '\r') c = ' ';
  }
  return name;
}

// The frame poses the capture got from GetAnimMatrices.
struct CapturedFrames {
  int32_t frameCount = 0;
  int32_t boneCount = 0;
  // Borrowed from the fuzz case, from loaded_ or from noPose_, so it is valid only while the
  // ExpectedWriters and its input live. Null means there are no poses to write.
  const Matrix43* matrices = nullptr;
};

// What the plug-in's writers do, step by step, as the host sees it: every
// table call in order (WriteText included), each piece of text and each log
// entry.
class ExpectedWriters {
 public:
  explicit ExpectedWriters(const FuzzCase& input) : input_(input) {}

  // With a model, the model writer runs whatever the animation writer answered, and its own answer
  // is the result. An animation alone has one writer, so both answers are the same.
  ExportResult Run() {
    if (input_.animAlone) {
      out_.result = AnimWriter();
      out_.animWriterResult = out_.result;
      return out_;
    }
    if (input_.anim) out_.animWriterResult = AnimWriter();
    out_.result = ModelWriter();
    return out_;
  }

 private:
  // StreamPrintf formats into a stack buffer of this size, terminating NUL
  // included.  A longer piece goes out whole from a heap block, or in parts
  // of the buffer's size when malloc has none to give.
  static constexpr size_t kPieceBufferSize = 16384;
  // The missing-attribute warning quotes no more of a mesh name than this.
  static constexpr size_t kLoggedNameMax = 256;

  void Call(const char* name) { out_.calls.emplace_back(name); }

  void Log(std::string text) {
    Call("PrintLog");
    out_.log.push_back(std::move(text));
  }

  void Send(std::string text) {
    Call("WriteText");
    out_.document += text;
    out_.pieces.push_back(std::move(text));
  }

  // With malloc failing, 40000 bytes go out as 16383, 16383 and 7234, one byte of the buffer being
  // kept for the NUL. A text of exactly 16383 bytes is still one piece.
  void Piece(const std::string& text) {
    const size_t room = kPieceBufferSize - 1;
    if (text.size() <= room || !input_.pluginMallocFails) {
      Send(text);
      return;
    }
    for (size_t first = 0; first < text.size(); first += room) Send(text.substr(first, room));
  }

  // Logs once per export, however many names need cleaning. Callers run it before sending the
  // cleaned text, and that order shows in the call list.
  void NoteCleaned() {
    if (warnedCleaning_) return;
    warnedCleaning_ = true;
    Log(kNamesCleanedMessage);
  }

  bool SameFormat() const {
    // The host registers the plug-in's one format as handle 0.
    return !input_.context.modelFormat || *input_.context.modelFormat == 0;
  }

  // The format is asked for only while a model is being exported. Both refusals, no model export
  // and another format, end in the same warning, whereas data that does not become pending answers
  // false without one.
  bool AnimWriter() {
    Call("IsExportingModel");
    if (input_.context.exportingModel) {
      Call("ModelExportFormat");
      if (SameFormat()) {
        Call("SetPendingAnimData");
        // The host keeps pending data only when handed a non-null pointer.
        pending_ = input_.anim && input_.anim->data() != nullptr;
        return pending_;
      }
    }
    Log(kStandAloneAnimMessage);
    return false;
  }

  // True means that the matrices were asked for, not that there are any: frames.matrices may still
  // be null. The early returns also fix which calls appear in the list, so no Alloc follows data
  // that failed to load.
  bool Capture(CapturedFrames& frames) {
    Call("GetPendingAnimData");
    if (!pending_) return false;
    Call("LoadAnimFromData");
    // pending_ is set only when the case has animation data, so the optional holds a value here.
    loaded_ = host_model::DecodeAnim(input_.anim->data(), input_.anim->size());
    if (!loaded_) {
      Log(kUnreadableAnimMessage);
      return false;
    }
    Call("Alloc");
    Call("GetAnimMatrices");
    // A scripted answer replaces the decoded counts and poses, but only after the data itself has
    // decoded.
    if (const auto& answer = input_.context.animMatrices) {
      frames.frameCount = answer->frameCount;
      frames.boneCount = answer->boneCount;
      // An empty vector's data() may be null, which would read as no array at all. noPose_ lends a
      // non-null address; AnimMatricesFrom leaves the array empty only when its counts come to no
      // poses, so it is not read as one.
      if (answer->poses)
        frames.matrices = answer->poses->empty() ? &noPose_ : answer->poses->data();
      return true;
    }
    frames.frameCount = loaded_->frameCount;
    frames.boneCount = loaded_->boneCount;
    if (!loaded_->poses.empty()) frames.matrices = loaded_->poses.data();
    return true;
  }

  void Joint(const HostBone& bone) {
    std::string name = hostsim::BoneNameOf(bone);
    if (NeedsCleaning(name)) {
      name = Cleaned(name);
      NoteCleaned();
    }
    const HostBone* parent = bone.parent;
    Matrix43 pose = AbsoluteOf(bone);
    if (parent != nullptr) {
      Call("InvertMatrix");
      Call("MultiplyMatrix");
      // The inverse of the parent's matrix goes on the left, making the pose relative to the
      // parent: with unturned bones at x = 1 for the parent and x = 3 for the child, the child is
      // written with x = 2. A bone without a parent keeps its absolute pose and adds no matrix
      // calls.
      pose = host_model::MultiplyAffine(host_model::InvertAffine(AbsoluteOf(*parent)), pose);
    }
    // The number written is the parent record's own index field, not its position in the array,
    // and the two can differ.
    Piece(JointLines(name, parent != nullptr ? parent->index : -1, PmValues(pose)));
  }

  // A longer name is cut to the bound and marked "..."; where the cut would
  // split a UTF-8 character, before that character, moving back no more
  // than three bytes.
  static std::string QuotedMeshName(const std::string& name) {
    if (name.size() <= kLoggedNameMax) return name;
    size_t cut = kLoggedNameMax;
    const auto continues = [&](size_t at) {
      return (static_cast<unsigned char>(name[at]) & 0xC0) == 0x80;
    };
    // If a two-byte character fills bytes 255 and 256, byte 256 is a continuation, so the cut
    // moves to 255 and the whole character is dropped. Byte 256 exists, as shorter names have
    // returned already.
    for (int step = 0; step < 3 && continues(cut); ++step) --cut;
    return name.substr(0, cut) + "...";
  }

  void MissingAttribute(const std::string& meshName, const char* what) {
    Log(MissingAttributeMessage(QuotedMeshName(meshName), what));
  }

  void MeshHeader(const HostMesh& mesh) {
    const std::string name = TextOrEmpty(mesh.name);
    const std::string material = TextOrEmpty(mesh.material);
    // Cleaned or not, the header is one piece.
    if (NeedsCleaning(name) || NeedsCleaning(material)) NoteCleaned();
    Piece("mesh \"" + Cleaned(name) + "\"\n\tmaterial \"" + Cleaned(material) + "\"\n");
  }

  void Vertex(const HostMesh& mesh, size_t v) {
    // Meshes has already refused a mesh without positions, bone indices or weights, so these are
    // read directly; texture coordinates and normals may be absent and go through At, which gives
    // zero.
    Piece("vp " + Fixed(mesh.positions[3 * v]) + " " + Fixed(mesh.positions[3 * v + 1]) + " " +
          Fixed(mesh.positions[3 * v + 2]) + "\n\tvt " + Fixed(At(mesh.texCoords, 2 * v)) + " " +
          Fixed(At(mesh.texCoords, 2 * v + 1)) + "\n\tvn " + Fixed(At(mesh.normals, 3 * v)) + " " +
          Fixed(At(mesh.normals, 3 * v + 1)) + " " + Fixed(At(mesh.normals, 3 * v + 2)) + "\n");
    // The weights line goes out as six pieces: this one, four pairs and the line break. Joining
    // them would leave the document equal but make the pieces and calls differ.
    Piece("\tvb");
    for (size_t k = 0; k < 4; ++k) {
      Piece(" " + std::to_string(mesh.boneIndices[4 * v + k]) + " " +
            Fixed(mesh.boneWeights[4 * v + k]));
    }
    Piece("\n");
  }

  void Mesh(const HostModel& model, const HostMesh& mesh) {
    MeshHeader(mesh);
    Piece("\n");
    const int32_t vertexCount = NonNegative(mesh.vertexCount);
    for (int32_t v = 0; v < vertexCount; ++v) Vertex(mesh, static_cast<size_t>(v));
    Piece("\n");
    // A missing triangle array is no refusal: the vertices stay written and the next mesh follows.
    if (model.triangles == nullptr) return;
    for (int32_t t = 0; t < NonNegative(mesh.triangleCount); ++t) {
      // firstTriangle counts triangles, not numbers, so first 2 and t = 1 start at element 9. The
      // pointer is formed inside the loop because a mesh without triangles may carry any first
      // number, even a negative one.
      const int32_t* f = model.triangles + 3 * (static_cast<size_t>(mesh.firstTriangle) + t);
      Piece("fm " + std::to_string(f[0]) + " " + std::to_string(f[1]) + " " + std::to_string(f[2]) +
            "\n");
    }
  }

  // Writes the meshes in order; false at the first one the plug-in refuses.
  bool Meshes(const HostModel& model) {
    const int32_t count = model.meshes != nullptr ? NonNegative(model.meshCount) : 0;
    for (int32_t m = 0; m < count; ++m) {
      const HostMesh& mesh = model.meshes[m];
      // Geometry is checked before weights, so a mesh lacking both logs only the geometry error. A
      // refused mesh logs no missing-attribute warnings, and the meshes before it remain in the
      // document.
      if (mesh.positions == nullptr || mesh.geometryA == nullptr || mesh.geometryB == nullptr) {
        Log(kNoGeometryMessage);
        return false;
      }
      if (mesh.boneIndices == nullptr || mesh.boneWeights == nullptr) {
        Log(kUnweightedMessage);
        return false;
      }
      const std::string name = TextOrEmpty(mesh.name);
      if (mesh.normals == nullptr) MissingAttribute(name, "normals");
      if (mesh.texCoords == nullptr) MissingAttribute(name, "texture coordinates");
      Mesh(model, mesh);
    }
    return true;
  }

  void Frames(const CapturedFrames& frames) {
    Piece("\n");
    Piece("animation\n\tframerate 0\n");
    for (int32_t f = 0; f < frames.frameCount; ++f) {
      Piece("\n");
      Piece("frame\n#" + std::to_string(f) + "\n");
      for (int32_t b = 0; b < frames.boneCount; ++b) {
        // Poses lie frame after frame: with 5 bones, frame 2 and bone 3 are at 2 * 5 + 3 = 13. The
        // product is taken in size_t, as two int32_t counts could overflow.
        const size_t at = static_cast<size_t>(f) * static_cast<size_t>(frames.boneCount) + b;
        Piece("pm " + PmValues(frames.matrices[at]) + "\n");
      }
    }
  }

  bool ModelWriter() {
    CapturedFrames frames;
    // Capturing comes before the model is fetched or its skeleton checked, so its calls and any
    // warning appear even when the export is then refused.
    const bool captured = Capture(frames);
    Call("GetFlatModel");
    const hostsim::FlatModel flat = hostsim::BuildFlatModel(input_.model);
    // A reference into flat, which must therefore stay alive until the last mesh is written.
    const HostModel& model = flat.records;
    const int32_t boneCount = model.bones != nullptr ? NonNegative(model.boneCount) : 0;
    if (boneCount == 0) {
      Log(kNoSkeletonMessage);
      return false;
    }
    Piece(kHeaderLine);
    for (int32_t b = 0; b < boneCount; ++b) Joint(model.bones[b]);
    Piece("\n");
    if (!Meshes(model)) return false;
    // Frames whose bone count differs from the skeleton's are dropped without a log entry, and the
    // writer still answers true.
    if (captured && frames.matrices != nullptr && frames.boneCount == boneCount &&
        frames.frameCount > 0) {
      Frames(frames);
    }
    return true;
  }

  const FuzzCase& input_;
  ExportResult out_;
  bool pending_ = false;
  bool warnedCleaning_ = false;
  // Kept as a member because the captured frames point into its poses after Capture has returned.
  std::optional<host_model::AnimDesc> loaded_;
  Matrix43 noPose_{};
};

// Keeps each piece and puts the WriteText call into the host's call list,
// where the plug-in's other table calls are.
class PieceSink : public hostsim::TextSink {
 public:
  PieceSink(std::vector<std::string>& calls, ExportResult& out) : calls_(calls), out_(out) {}
  void Write(const char* text, int32_t flag) override {
    // Any flag but 1 changes the entry, so it shows up as a difference in the host calls.
    calls_.push_back(flag == 1 ? "WriteText" : "WriteText with flag " + std::to_string(flag));
    out_.document += text;
    out_.pieces.emplace_back(text);
  }

 private:
  std::vector<std::string>& calls_;
  ExportResult& out_;
};

}  // namespace

ExportResult ExpectedExport(const FuzzCase& input) { return ExpectedWriters(input).Run(); }

ExportResult RunExport(hostsim::Host& host, const FuzzCase& input) {
  host.log.clear();
  ExportResult out;
  if (input.animAlone) {
    static const std::vector<uint8_t> kNoData;
    // A case without animation data still makes the call, with an empty vector in its place.
    out.result = host.ExportAnim(".iqe", input.anim ? *input.anim : kNoData, input.context);
    out.animWriterResult = out.result;
  } else {
    PieceSink sink(host.calls, out);
    // Null tells the host that there is no animation, which is not the same as one with empty
    // data.
    out.result = host.ExportModel(".iqe", input.model, input.anim ? &*input.anim : nullptr, sink,
                                  input.context);
    out.animWriterResult = host.lastAnimWriterResult;
  }
  out.log = host.log;
  out.calls = host.calls;
  return out;
}

namespace {

// Shows up to 120 bytes, starting 40 before the difference: at 100 it starts at 60, at 10 from the
// beginning. The position must not exceed the text's size, or substr throws.
std::string Excerpt(const std::string& text, size_t at) {
  const size_t from = at > 40 ? at - 40 : 0;
  return "\"" + text.substr(from, 120) + "\"";
}

// The first entry where two lists differ, or their common length.
size_t FirstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  // The comparison stops at the end of the shorter list, so when one is the start of the other the
  // answer is the shorter length, and EntryOrEnd shows "(none)" for that list.
  const auto diff = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  return static_cast<size_t>(diff.first - a.begin());
}

std::string EntryOrEnd(const std::vector<std::string>& list, size_t at) {
  return at < list.size() ? Excerpt(list[at], 0) : "(none)";
}

std::string ListMismatch(const char* what, const std::vector<std::string>& expected,
                         const std::vector<std::string>& actual) {
  const size_t at = FirstDifference(expected, actual);
  return std::string(what) + " differ at entry " + std::to_string(at) + " (expected " +
         std::to_string(expected.size()) + ", got " + std::to_string(actual.size()) +
         ")\nexpected " + EntryOrEnd(expected, at) + "\ngot      " + EntryOrEnd(actual, at);
}

}  // namespace

// The text is compared as a whole before its pieces, so a mismatch in pieces means that the same
// document was split differently.
std::string DescribeMismatch(const ExportResult& expected, const ExportResult& actual) {
  if (expected.result != actual.result) {
    return std::string("writer answered ") + (actual.result ? "true" : "false");
  }
  if (expected.animWriterResult != actual.animWriterResult)
    return "animation writer answer differs";
  if (expected.log != actual.log) {
    std::string text = "log differs; got:";
    for (const std::string& line : actual.log) text += "\n  " + line.substr(0, 200);
    text += "\nexpected:";
    for (const std::string& line : expected.log) text += "\n  " + line.substr(0, 200);
    return text;
  }
  if (expected.document != actual.document) {
    const auto diff = std::mismatch(expected.document.begin(), expected.document.end(),
                                    actual.document.begin(), actual.document.end());
    const size_t at = static_cast<size_t>(diff.first - expected.document.begin());
    return "document differs at byte " + std::to_string(at) + " (expected " +
           std::to_string(expected.document.size()) + " bytes, got " +
           std::to_string(actual.document.size()) + ")\nexpected " +
           Excerpt(expected.document, at) + "\ngot      " + Excerpt(actual.document, at);
  }
  if (expected.pieces != actual.pieces)
    return ListMismatch("pieces", expected.pieces, actual.pieces);
  if (expected.calls != actual.calls)
    return ListMismatch("host calls", expected.calls, actual.calls);
  return std::string();
}

}  // namespace test_support

/*
 * Reads an IQE text document one line at a time, filling a summary of it and collecting findings
 * about what breaks the format. Each line passes through State::Read, which picks a reader by the
 * first word; the readers share one State holding the document, the counts of the open mesh and
 * the current line number. An index that cannot be judged yet goes on a pending list, settled when
 * its mesh closes or when the input ends. State::Finish therefore has to run after the last line,
 * since the skeleton, frame and triangle steps need final counts. CheckText, CheckStream and
 * CheckFile cut their input into lines and drive that sequence.
 */
#include "tools/check/document_check.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "tools/check/number_scan.h"

namespace iqecheck {

// The first point becomes both corners, so whatever min and max held before cannot widen the box;
// later points only push the corners outwards, each axis on its own.
void Bounds::Add(const Vec3& p) {
  if (empty) {
    min = max = p;
    empty = false;
    return;
  }
  min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
  max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
}

namespace {

// Measured without the line ending: a line of 511 bytes passes and one of 512 is reported.
constexpr size_t kLongestLineReadWhole = 511;
// Joint indices 0 to 255 fit the byte that IQM uses for a blend index, so the joint with index 256
// is the first one too many.
constexpr size_t kMostJointsAddressed = 256;
// Allows for weights rounded when written as text: a sum of 0.9995 passes, a sum of 0.998 is
// reported.
constexpr double kWeightTolerance = 1e-3;

std::string Count(size_t n, const char* singular, const char* plural) {
  return std::to_string(n) + " " + (n == 1 ? singular : plural);
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string Number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// The newline is not listed because the callers split on it before a line gets here.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The words of one line; a double-quoted name is one word.
class Words {
 public:
  // Keeps a view, not a copy, so the line's text must outlive this object and the words taken from
  // it.
  explicit Words(std::string_view line) : rest_(line) {}

  // Skips blanks before looking, so trailing spaces or tabs do not count as a further argument.
  bool AtEnd() {
    SkipBlanks();
    return rest_.empty();
  }

  // Returns an empty view at the end of the line. Quotes mean nothing here; only Name treats them
  // as delimiters.
  std::string_view Next() {
    SkipBlanks();
    size_t end = 0;
    while (end < rest_.size() && !IsBlank(rest_[end])) ++end;
    std::string_view word = rest_.substr(0, end);
    rest_.remove_prefix(end);
    return word;
  }

  // A quoted name or a bare word.  False for a quote never closed.
  bool Name(std::string& name) {
    SkipBlanks();
    // A missing name is not a failure: at the end of the line Next gives an empty word and the
    // name comes out empty.
    if (rest_.empty() || rest_[0] != '"') {
      name = std::string(Next());
      return true;
    }
    // The search starts at 1 to step over the opening quote. There is no escape, so the next quote
    // ends the name: "left arm" with its quotes gives the ten characters less two, blank included.
    const size_t close = rest_.find('"', 1);
    if (close == std::string_view::npos) return false;
    name = std::string(rest_.substr(1, close - 1));
    rest_.remove_prefix(close + 1);
    return true;
  }

 private:
  void SkipBlanks() {
    size_t i = 0;
    while (i < rest_.size() && IsBlank(rest_[i])) ++i;
    rest_.remove_prefix(i);
  }

  std::string_view rest_;
};

// The values index State::arrays and the names in ArrayName, so the order must match there. The
// ten custom arrays v0 to v9 follow kV0 without gaps, which lets Read compute kV0 plus the digit;
// kArrayCount comes to 16.
enum VertexArray { kVp, kVt, kVn, kVx, kVb, kVc, kV0, kArrayCount = kV0 + 10 };

const char* ArrayName(int array) {
  static const char* const kNames[kArrayCount] = {"vp", "vt", "vn", "vx", "vb", "vc", "v0", "v1",
                                                  "v2", "v3", "v4", "v5", "v6", "v7", "v8", "v9"};
  return kNames[array];
}

// A face or blend index that may turn out out of range once the rest of the
// mesh or file is read.
struct PendingIndex {
  long long line;
  int64_t index;
};

// Remembers where a frame's poses start and how many it got. Frames may hold too few or too many
// poses, so the start cannot be computed as frame number times joint count.
struct FrameRecord {
  long long line;
  size_t animation;
  size_t indexInAnimation;
  size_t poseCount = 0;
  size_t firstPose = 0;  // into the raw frame poses
};

// Held back until the end of the input because an index may point at vertices that are defined
// later; BuildTriangles then drops the faces that still point outside the file.
struct Face {
  int64_t first;  // absolute vertex indices; fm faces are made absolute
  int64_t second;
  int64_t third;
  size_t mesh;
};

}  // namespace

// Everything that lives from one line to the next. The counts in `arrays` and the list
// `pendingMeshFaces` belong to the open mesh and are reset by CloseMesh; the rest covers the whole
// document.
struct DocumentChecker::State {
  CheckOptions options;
  Document doc;
  Findings findings;
  long long line = 0;
  bool verbatimRest = false;  // after `comment`
  bool anyFace = false;
  bool inAnimation = false;
  size_t basePoseCount = 0;
  std::vector<Affine> rawBasePoses;
  std::vector<Affine> rawFramePoses;
  std::vector<FrameRecord> frames;
  std::vector<PendingIndex> pendingBlend;  // >= the joints listed so far
  std::vector<PendingIndex> pendingAbsoluteFaces;

  // The mesh being read.
  bool meshOpen = false;
  size_t arrays[kArrayCount] = {};
  std::vector<PendingIndex> pendingMeshFaces;  // fm indices >= its vertices so far
  std::vector<Face> faces;                     // kept with the geometry only

  // Reused from line to line.
  std::vector<std::pair<int32_t, double>> blendPairs;
  std::vector<int64_t> faceIndices;

  // Stamps the finding with the line being read. Checks that run after the last line pass a stored
  // line number to findings.Add instead, as `line` would then point at the end of the file.
  void Error(FindingKind kind, std::string message) {
    findings.Add(kind, line, std::move(message));
  }

  void Read(std::string_view text);
  void Finish();

  // Commands.
  void ReadJoint(Words& words);
  void ReadPose(std::string_view command, Words& words);
  void ReadMesh(Words& words);
  void ReadMaterial(Words& words);
  void ReadVertexAttribute(int array, Words& words);
  void ReadBlend(Words& words);
  void ReadFace(bool relativeToMesh, Words& words);
  void ReadAnimation(Words& words);
  void ReadFramerate(Words& words);
  void ReadFrame(Words& words);
  void ReadNoArguments(std::string_view command, Words& words);
  void ReadIntegers(std::string_view command, Words& words, size_t least, size_t most);
  void ReadVertexArrayDeclaration(Words& words);

  // Helpers.
  bool ReadFloats(std::string_view command, Words& words, double* values, size_t least, size_t most,
                  size_t& count, bool* finite = nullptr);
  bool CheckFinite(std::string_view word, double value);
  void Unreadable(std::string message) { Error(FindingKind::kUnreadableLine, std::move(message)); }
  void OpenImplicitMesh();
  void CloseMesh();
  size_t MeshVertexCount() const;
  Mesh& CurrentMesh() { return doc.meshes.back(); }
  void AddPose(const Affine& pose);
  void CloseFrame();
  void CheckSkeleton();
  void CheckFrames();
  void ResolvePendingBlends();
  void ResolveAbsoluteFaces();
  void BuildTriangles();
  void BuildPoses();
};

DocumentChecker::DocumentChecker(const CheckOptions& options) : state_(new State) {
  state_->options = options;
  state_->doc.hasGeometry = options.keepGeometry;
}

DocumentChecker::~DocumentChecker() = default;

void DocumentChecker::Line(std::string_view text) { state_->Read(text); }

CheckResult DocumentChecker::Finish() {
  state_->Finish();
  CheckResult result{std::move(state_->doc), std::move(state_->findings)};
  state_.reset(new State);
  return result;
}

void DocumentChecker::State::Read(std::string_view text) {
  // Counted before any early return, so line numbers stay right for blank lines, comments and the
  // text after `comment`.
  ++line;
  if (verbatimRest) return;
  // Takes off the carriage return of a CRLF ending, so that it does not count towards the line
  // length checked next.
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  // Only a report: the line is still parsed whole below, so its content counts in the summary.
  if (text.size() > kLongestLineReadWhole) {
    findings.Add(
        FindingKind::kLongLine, line,
        "line of " + std::to_string(text.size()) +
            " bytes: the reference compiler reads 511 and takes the rest as the next line");
  }
  if (line == 1) {
    // Only the first 20 characters are compared, so text after the signature is allowed. Reading
    // goes on after a mismatch, and the later lines still get their own findings.
    if (text.substr(0, 20) != "# Inter-Quake Export") {
      Unreadable("the first line is not \"# Inter-Quake Export\": readers refuse the file");
    }
    return;
  }
  Words words(text);
  const std::string_view command = words.Next();
  // The test for an empty word has to come first, since command[0] does not exist on a blank line.
  if (command.empty() || command[0] == '#') return;
  if (command == "vp") return ReadVertexAttribute(kVp, words);
  if (command == "vt") return ReadVertexAttribute(kVt, words);
  if (command == "vn") return ReadVertexAttribute(kVn, words);
  if (command == "vb") return ReadBlend(words);
  if (command == "fm") return ReadFace(true, words);
  if (command == "pm" || command == "pq" || command == "pa") return ReadPose(command, words);
  if (command == "vx") return ReadVertexAttribute(kVx, words);
  if (command == "vc") return ReadVertexAttribute(kVc, words);
  // Maps the digit to its array: "v3" becomes kV0 + 3. The size test comes first so that the two
  // characters can be read, and keeps "v10" out.
  if (command.size() == 2 && command[0] == 'v' && command[1] >= '0' && command[1] <= '9') {
    return ReadVertexAttribute(kV0 + (command[1] - '0'), words);
  }
  if (command == "fa") return ReadFace(false, words);
  if (command == "joint") return ReadJoint(words);
  if (command == "mesh") return ReadMesh(words);
  if (command == "material") return ReadMaterial(words);
  if (command == "frame") return ReadFrame(words);
  if (command == "animation") return ReadAnimation(words);
  if (command == "framerate") return ReadFramerate(words);
  if (command == "loop") {
    // Applies to the latest animation. Before any animation the line changes nothing.
    if (!doc.animations.empty()) doc.animations.back().loop = true;
    return ReadNoArguments(command, words);
  }
  if (command == "smoothuv" || command == "smoothgroup") return ReadIntegers(command, words, 1, 1);
  // No count is wrong for `fs`, so only a word that is not a whole number is reported.
  if (command == "fs") return ReadIntegers(command, words, 0, std::numeric_limits<size_t>::max());
  if (command == "smoothangle") {
    double angle;
    size_t count;
    ReadFloats(command, words, &angle, 1, 1, count);
    return;
  }
  if (command == "vertexarray") return ReadVertexArrayDeclaration(words);
  if (command == "comment") {
    // From here on Read only counts lines, so nothing further in the input can cause a finding
    // from a reader.
    verbatimRest = true;
    return;
  }
  Unreadable("unknown command \"" + std::string(command) + "\"");
}

bool DocumentChecker::State::CheckFinite(std::string_view word, double value) {
  // Takes the limit of a 32-bit float although the value is a double: 1e39 is a finite double but
  // is reported. isfinite is tested first, and the message below tells the two cases apart.
  if (std::isfinite(value) && std::fabs(value) <= std::numeric_limits<float>::max()) return true;
  findings.Add(FindingKind::kNotFinite, line,
               std::isfinite(value) ? std::string(word) + " does not fit a 32-bit float"
                                    : std::string(word) + " is not a finite number");
  return false;
}

// Reads `least` to `most` numbers into `values`; false when the line does
// not parse.  A number that is not finite is reported and read as 0.
bool DocumentChecker::State::ReadFloats(std::string_view command, Words& words, double* values,
                                        size_t least, size_t most, size_t& count, bool* allFinite) {
  count = 0;
  bool finite = true;
  while (!words.AtEnd()) {
    const std::string_view word = words.Next();
    double value;
    if (!ScanDouble(word, value)) {
      Unreadable(std::string(command) + ": \"" + std::string(word) + "\" is not a number");
      return false;
    }
    // Checked before the value is stored, so `values` needs room for just `most` numbers. The
    // count reached so far is no guide when false is returned.
    if (count == most) {
      Unreadable(std::string(command) + ": more than " + std::to_string(most) + " numbers");
      return false;
    }
    // Once one number has failed, the others on the line are not tested, which gives at most one
    // such finding per line.
    if (finite && !CheckFinite(word, value)) finite = false;
    // A finite number too large for a float keeps its value here; only infinities and NaN turn
    // into 0, which keeps them out of the bounds and poses.
    values[count++] = std::isfinite(value) ? value : 0.0;
  }
  if (count < least) {
    Unreadable(std::string(command) + ": " + std::to_string(count) + " numbers, expected " +
               (least == most ? std::to_string(least)
                              : std::to_string(least) + " to " + std::to_string(most)));
    return false;
  }
  // The result true means that the line parsed, not that its numbers were usable. A caller that
  // must tell a real 0 from a replaced one passes `allFinite`, as ReadFramerate does.
  if (allFinite != nullptr) *allFinite = finite;
  return true;
}

// Checks the shape of commands whose values the document does not keep: each word must scan as a
// 32-bit whole number and the count must lie between `least` and `most`.
void DocumentChecker::State::ReadIntegers(std::string_view command, Words& words, size_t least,
                                          size_t most) {
  size_t count = 0;
  while (!words.AtEnd()) {
    const std::string_view word = words.Next();
    int32_t value;
    if (!ScanInt(word, value)) {
      return Unreadable(std::string(command) + ": \"" + std::string(word) +
                        "\" is not a whole number");
    }
    ++count;
  }
  if (count < least || count > most) {
    Unreadable(std::string(command) + ": " + std::to_string(count) + " numbers, expected " +
               std::to_string(least));
  }
}

void DocumentChecker::State::ReadNoArguments(std::string_view command, Words& words) {
  if (!words.AtEnd()) Unreadable(std::string(command) + " takes no arguments");
}

void DocumentChecker::State::ReadVertexArrayDeclaration(Words& words) {
  // Readers ignore a declaration they do not know, so only its shape counts.
  size_t count = 0;
  while (!words.AtEnd()) words.Next(), ++count;
  if (count < 3 || count > 4) Unreadable("vertexarray: expected TYPE COMPONENT SIZE [NAME]");
}

// The joint is appended only when the whole line parses. A joint line that does not parse leaves
// no gap, so the joints after it get an index one lower than the file intends.
void DocumentChecker::State::ReadJoint(Words& words) {
  Joint joint;
  joint.line = line;
  if (!words.Name(joint.name)) return Unreadable("joint: the quoted name is not closed");
  // The parent may be left out, and the joint then stays a root with parent -1. Its range is not
  // checked here because the parent may be listed later; CheckSkeleton does that.
  if (!words.AtEnd()) {
    const std::string_view word = words.Next();
    int32_t parent;
    if (!ScanInt(word, parent)) {
      return Unreadable("joint: parent \"" + std::string(word) + "\" is not a whole number");
    }
    joint.parent = parent;
  }
  if (!words.AtEnd()) return Unreadable("joint: expected NAME PARENT");
  doc.joints.push_back(std::move(joint));
  // Tests for equality so that the finding appears once, at the 257th joint, and not again for
  // each joint after it.
  if (doc.joints.size() == kMostJointsAddressed + 1) {
    findings.Add(FindingKind::kTooManyJoints, line,
                 "joint " + std::to_string(kMostJointsAddressed) +
                     ": more than 256 joints, but IQM stores blend indices as bytes (0 to 255)");
  }
}

// Turns the three spellings of a pose into one Affine. The last three numbers are the scale, which
// is 1 on each axis when left out. A singular pose is reported but still added, because dropping
// it would shift the poses of the joints after it.
void DocumentChecker::State::ReadPose(std::string_view command, Words& words) {
  // Fifteen is the longest form, a `pm` with scale; the limits given to ReadFloats below stay
  // within it.
  double v[15];
  size_t count;
  const double one[3] = {1, 1, 1};
  Affine pose;
  if (command == "pm") {
    if (!ReadFloats(command, words, v, 12, 15, count)) return;
    // ReadFloats only enforces the range, so 13 and 14 numbers have to be refused here.
    if (count != 12 && count != 15) return Unreadable("pm: expected 12 or 15 numbers");
    pose = PoseFromMatrix(v, v + 3, count == 15 ? v + 12 : one);
  } else if (command == "pq") {
    if (!ReadFloats(command, words, v, 6, 10, count)) return;
    if (count != 6 && count != 7 && count != 10)
      return Unreadable("pq: expected 6, 7 or 10 numbers");
    double q[4] = {v[3], v[4], v[5], v[6]};
    if (count == 6) {
      // With six numbers the quaternion's w is left out and follows from unit length, taken as
      // negative. For x, y, z of 0, 0, 0.6 the rest is 0.64 and w becomes -0.8. When rounding or
      // bad input makes the rest negative, w is 0 instead of the root of a negative number.
      const double rest = 1 - q[0] * q[0] - q[1] * q[1] - q[2] * q[2];
      q[3] = rest > 0 ? -std::sqrt(rest) : 0.0;
    }
    pose = PoseFromQuaternion(v, q, count == 10 ? v + 7 : one);
  } else {
    if (!ReadFloats(command, words, v, 6, 9, count)) return;
    if (count != 6 && count != 9) return Unreadable("pa: expected 6 or 9 numbers");
    pose = PoseFromAngles(v, v + 3, count == 9 ? v + 6 : one);
  }
  if (IsSingular(pose)) {
    findings.Add(FindingKind::kSingularPose, line,
                 "the pose matrix is singular (determinant " + Number(Determinant(pose)) + ")");
  }
  AddPose(pose);
}

void DocumentChecker::State::AddPose(const Affine& pose) {
  // Poses before the first animation or frame belong to the skeleton. `inAnimation` is never
  // cleared, so once an animation has begun, later poses are taken as frame poses.
  if (!inAnimation) {
    ++basePoseCount;
    if (options.keepGeometry) rawBasePoses.push_back(pose);
    return;
  }
  // The latest frame must belong to the latest animation. Right after a third `animation` line the
  // last frame may still carry animation 1, and 1 + 1 differs from 3, so the pose is refused
  // instead of being added to the previous animation's frame.
  if (frames.empty() || frames.back().animation + 1 != doc.animations.size()) {
    return Unreadable("a pose in an animation before its first \"frame\"");
  }
  ++frames.back().poseCount;
  if (options.keepGeometry) rawFramePoses.push_back(pose);
}

void DocumentChecker::State::ReadMesh(Words& words) {
  Mesh mesh;
  mesh.line = line;
  // The line is parsed in full before the open mesh is closed, so after an unreadable `mesh` line
  // the vertices that follow still count towards the previous mesh.
  if (!words.Name(mesh.name)) return Unreadable("mesh: the quoted name is not closed");
  if (!words.AtEnd()) return Unreadable("mesh: expected one name");
  CloseMesh();
  // Has to follow CloseMesh, which adds the previous mesh's vertices to doc.vertexCount.
  mesh.firstVertex = doc.vertexCount;
  doc.meshes.push_back(std::move(mesh));
  meshOpen = true;
}

// Gives vertex, face and material lines before the first `mesh` line an unnamed mesh to go to.
// CurrentMesh needs this, because it takes the back of a list that would otherwise be empty.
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
  OpenImplicitMesh();
  CurrentMesh().material = std::move(name);
}

// The longest array decides, so a mesh with 8 `vp` lines and 6 `vn` lines has 8 vertices.
size_t DocumentChecker::State::MeshVertexCount() const {
  return *std::max_element(std::begin(arrays), std::end(arrays));
}

void DocumentChecker::State::ReadVertexAttribute(int array, Words& words) {
  OpenImplicitMesh();
  double v[6];
  size_t count;
  size_t least = 0, most = 4;
  if (array == kVt) most = 2;
  if (array == kVn) least = most = 3;
  if (array == kVx) least = 4, most = 6;
  if (array == kVc) most = 4;
  if (!ReadFloats(ArrayName(array), words, v, least, most, count)) return;
  if (array == kVx && count == 5) return Unreadable("vx: expected 4 or 6 numbers");
  // The array's own count gives the vertex number, so attributes may be interleaved or grouped by
  // kind. The count rises only for a line that parsed, which means that a bad line shifts the ones
  // after it.
  const size_t index = CurrentMesh().firstVertex + arrays[array]++;
  if (array != kVp) return;
  // Coordinates left out are 0: `vp 1 2` gives the position 1, 2, 0. A fourth number is accepted
  // but not kept.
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
      return Unreadable("vb: joint index \"" + std::string(indexWord) + "\" is not a whole number");
    }
    if (words.AtEnd())
      return Unreadable("vb: joint index " + std::to_string(joint) + " without a weight");
    const std::string_view weightWord = words.Next();
    double weight;
    if (!ScanDouble(weightWord, weight)) {
      return Unreadable("vb: weight \"" + std::string(weightWord) + "\" is not a number");
    }
    // The pair is kept even if its weight is not finite, with 0 in its place; the checks on the
    // sum are then skipped for this line, as they would only repeat the same trouble.
    if (finite && !CheckFinite(weightWord, weight)) finite = false;
    pairs.emplace_back(joint, std::isfinite(weight) ? weight : 0.0);
  }
  const size_t index = CurrentMesh().firstVertex + arrays[kVb]++;

  int32_t highest = -1;
  for (const auto& pair : pairs) {
    if (pair.first < 0) {
      findings.Add(FindingKind::kBlendIndex, line,
                   "blend index " + std::to_string(pair.first) + " is below 0");
      // Marks the line as already reported, so that the test below does not put it on the pending
      // list as well.
      highest = -1;
      break;
    }
    highest = std::max(highest, pair.first);
  }
  // Keeping the highest index is enough: if it turns out in range, so do the lower ones. It stays
  // pending because joints may be listed after the mesh that uses them.
  if (highest >= 0 && size_t(highest) >= doc.joints.size()) pendingBlend.push_back({line, highest});

  if (finite) {
    double sum = 0;
    double lowest = 0;
    // Starting `lowest` at 0 means that it drops below 0 only for a negative weight. A line with
    // no pairs has the sum 0 and is reported as not summing to 1.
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
  double sum = 0;
  // Adds up only the weights that are kept. With 0.4, 0.3, 0.1, 0.1 and 0.1 the fifth is dropped,
  // the sum is 0.9 and the first weight becomes about 0.444.
  for (size_t i = 0; i < pairs.size() && i < 4; ++i) {
    if (pairs[i].second > 0) sum += pairs[i].second;
  }
  for (size_t i = 0; i < pairs.size() && i < 4; ++i) {
    // Skipped slots keep joint 0 with weight 0, and the test of the sum avoids a division by zero
    // when no weight is positive.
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
      return Unreadable(std::string(command) + ": \"" + std::string(word) +
                        "\" is not a whole number");
    }
    indices.push_back(index);
  }
  if (indices.size() < 3) {
    return Unreadable(std::string(command) + ": " + std::to_string(indices.size()) +
                      " indices, a face needs 3 or more");
  }
  // Set before the indices are checked, so a file whose faces are out of range is not treated as
  // one without faces in BuildTriangles.
  anyFace = true;
  // Negative indices count back from the last vertex defined so far.
  const Mesh& mesh = CurrentMesh();
  // Includes the open mesh's vertices so far, which doc.vertexCount lacks until CloseMesh.
  const int64_t definedInFile = int64_t(mesh.firstVertex + MeshVertexCount());
  const int64_t base = relativeToMesh ? int64_t(mesh.firstVertex) : 0;
  int64_t highest = -1;
  for (int64_t& index : indices) {
    if (index < 0) {
      // With 100 vertices before the mesh and 8 in it, index -1 gives 108 - 1 = 107. For `fm` the
      // base 100 is taken off again, leaving 7; for `fa` the base is 0 and 107 stays.
      const int64_t absolute = definedInFile + index;
      if (absolute < base) {
        // Leaves the reader, so the whole face is neither counted nor kept.
        return findings.Add(FindingKind::kFaceIndex, line,
                            std::string(command) + ": index " + std::to_string(index) +
                                " reaches back before the " +
                                (relativeToMesh ? "mesh's" : "file's") + " first vertex");
      }
      index = absolute - base;
    }
    highest = std::max(highest, index);
  }
  // By now each index is 0 or more, so the cast is sound. An index past the vertices read so far
  // may still become valid, which CloseMesh decides for `fm` and ResolveAbsoluteFaces for `fa`.
  if (relativeToMesh && size_t(highest) >= MeshVertexCount()) {
    pendingMeshFaces.push_back({line, highest});
  }
  if (!relativeToMesh && size_t(highest) >= size_t(definedInFile)) {
    pendingAbsoluteFaces.push_back({line, highest});
  }
  // A polygon of n corners makes n - 2 triangles. They count even if an index later proves out of
  // range, so the count can exceed the triangles kept for drawing.
  CurrentMesh().triangleCount += indices.size() - 2;
  doc.triangleCount += indices.size() - 2;
  if (!options.keepGeometry) return;
  // A polygon is convex and planar by the format's rules: a fan covers it.
  for (size_t i = 2; i < indices.size(); ++i) {
    faces.push_back(
        {indices[0] + base, indices[i - 1] + base, indices[i] + base, doc.meshes.size() - 1});
  }
}

void DocumentChecker::State::CloseMesh() {
  if (!meshOpen) return;
  meshOpen = false;
  Mesh& mesh = CurrentMesh();
  mesh.vertexCount = MeshVertexCount();
  // Makes this mesh's vertices count for the file, which gives the next mesh its firstVertex and
  // lets ResolveAbsoluteFaces judge `fa` indices.
  doc.vertexCount += mesh.vertexCount;
  bool equal = true;
  // An array with no lines is simply absent; only one that was begun must reach the length of the
  // longest.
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
  for (const PendingIndex& face : pendingMeshFaces) {
    if (size_t(face.index) < mesh.vertexCount) continue;
    findings.Add(FindingKind::kFaceIndex, face.line,
                 "fm: index " + std::to_string(face.index) + " is out of range: mesh " +
                     Quoted(mesh.name) + " has " + Count(mesh.vertexCount, "vertex", "vertices"));
  }
  pendingMeshFaces.clear();
  if (options.keepGeometry) {
    // Pads both lists up to the longest array, so that they stay parallel and the next mesh's
    // vertices land at its firstVertex even when this one lacks positions or blends.
    doc.positions.resize(doc.vertexCount);
    doc.blends.resize(doc.vertexCount);
  }
  std::fill(std::begin(arrays), std::end(arrays), 0);
}

void DocumentChecker::State::ReadAnimation(Words& words) {
  Animation animation;
  animation.line = line;
  if (!words.Name(animation.name)) return Unreadable("animation: the quoted name is not closed");
  if (!words.AtEnd()) return Unreadable("animation: expected one name");
  animation.firstFrame = frames.size();
  doc.animations.push_back(std::move(animation));
  inAnimation = true;
}

void DocumentChecker::State::ReadFramerate(Words& words) {
  double rate;
  size_t count;
  bool finite;
  if (!ReadFloats("framerate", words, &rate, 1, 1, count, &finite)) return;
  // Asks for `finite` because a number that could not be used also arrives as 0 and has already
  // been reported.
  if (finite && rate == 0) {
    findings.Add(FindingKind::kFramerateZero, line,
                 "framerate 0: the animation plays at whatever rate the reader assumes");
  }
  if (doc.animations.empty()) return;
  doc.animations.back().framerate = rate;
  doc.animations.back().framerateGiven = true;
}

void DocumentChecker::State::ReadFrame(Words& words) {
  if (!words.AtEnd()) return Unreadable("frame takes no arguments");
  // Only the first frame of a file without an `animation` line gets here; later ones find the
  // unnamed animation in the list.
  if (doc.animations.empty()) {
    Animation animation;  // readers give an unnamed animation
    animation.line = line;
    animation.firstFrame = frames.size();
    doc.animations.push_back(std::move(animation));
    inAnimation = true;
  }
  Animation& animation = doc.animations.back();
  // The animation's frame count before the increment below is this frame's index within it,
  // starting at 0.
  FrameRecord frame{line, doc.animations.size() - 1, animation.frameCount};
  // Frame poses are appended to one list, so its present size is where this frame's poses will
  // begin.
  frame.firstPose = rawFramePoses.size();
  frames.push_back(frame);
  ++animation.frameCount;
  ++doc.frameCount;
}

// Runs after the last line, when the number of joints is final, and drops the indices that later
// joints made valid.
void DocumentChecker::State::ResolvePendingBlends() {
  for (const PendingIndex& blend : pendingBlend) {
    if (size_t(blend.index) < doc.joints.size()) continue;
    findings.Add(FindingKind::kBlendIndex, blend.line,
                 "blend index " + std::to_string(blend.index) +
                     " is out of range: " + Count(doc.joints.size(), "joint", "joints"));
  }
}

void DocumentChecker::State::ResolveAbsoluteFaces() {
  for (const PendingIndex& face : pendingAbsoluteFaces) {
    if (size_t(face.index) < doc.vertexCount) continue;
    findings.Add(FindingKind::kFaceIndex, face.line,
                 "fa: index " + std::to_string(face.index) + " is out of range: the file has " +
                     Count(doc.vertexCount, "vertex", "vertices"));
  }
}

// Follows parents from each joint in turn, marking what it passes, so a joint is walked only once
// even in a long chain. Cycles are found first because the check of the order below leaves their
// members out: no order of a cycle puts each parent first.
void DocumentChecker::State::CheckSkeleton() {
  const size_t count = doc.joints.size();
  auto name = [&](size_t j) { return std::to_string(j) + " " + Quoted(doc.joints[j].name); };
  auto inRange = [&](int parent) { return parent >= 0 && size_t(parent) < count; };
  // 0 unvisited, 1 on the current path, 2 finished.
  std::vector<char> mark(count, 0);
  // Kept apart from `mark`, since a joint that merely leads into a cycle is finished too but does
  // not belong to it.
  std::vector<char> onCycle(count, 0);
  for (size_t start = 0; start < count; ++start) {
    std::vector<size_t> path;
    size_t j = start;
    while (mark[j] == 0) {
      mark[j] = 1;
      path.push_back(j);
      const int parent = doc.joints[j].parent;
      // A root or a bad parent ends the walk with `j` still marked 1; the repeated range test
      // below keeps that from being taken for a cycle.
      if (!inRange(parent)) break;
      j = size_t(parent);
    }
    if (mark[j] == 1 && inRange(doc.joints[j].parent) && !onCycle[j]) {
      // j is on the path again: the path from j on is a cycle.
      const size_t from = size_t(std::find(path.begin(), path.end(), j) - path.begin());
      size_t first = j;
      std::string chain;
      for (size_t i = from; i < path.size(); ++i) {
        onCycle[path[i]] = 1;
        first = std::min(first, path[i]);
        chain += std::to_string(path[i]) + " -> ";
      }
      chain += std::to_string(j);
      findings.Add(FindingKind::kParentCycle, doc.joints[first].line,
                   "joint " + name(first) + ": the parents form a cycle (" + chain + ")");
    }
    // Must wait until the walk is over, because mark 1 means the current path; a later walk that
    // meets these joints stops without reporting the same cycle again.
    for (size_t i : path) mark[i] = 2;
  }
  for (size_t j = 0; j < count; ++j) {
    const int parent = doc.joints[j].parent;
    if (parent < 0) continue;
    if (!inRange(parent)) {
      findings.Add(FindingKind::kParentOutOfRange, doc.joints[j].line,
                   "joint " + name(j) + ": parent " + std::to_string(parent) +
                       " is out of range: " + Count(count, "joint", "joints"));
    } else if (size_t(parent) > j && !onCycle[j]) {
      findings.Add(FindingKind::kChildBeforeParent, doc.joints[j].line,
                   "joint " + name(j) + " comes before its parent " + name(size_t(parent)) +
                       ": loaders that accumulate in order get it wrong");
    }
  }
}

// Waits for the end because joints may be listed after the frames. Both too few and too many poses
// are reported.
void DocumentChecker::State::CheckFrames() {
  for (const FrameRecord& frame : frames) {
    if (frame.poseCount == doc.joints.size()) continue;
    const Animation& animation = doc.animations[frame.animation];
    findings.Add(FindingKind::kFramePoseCount, frame.line,
                 "frame " + std::to_string(frame.indexInAnimation) + " of animation " +
                     Quoted(animation.name) + " has " + Count(frame.poseCount, "pose", "poses") +
                     " for " + Count(doc.joints.size(), "joint", "joints"));
  }
}

void DocumentChecker::State::BuildTriangles() {
  if (!anyFace) {
    // Without any face command, each three vertices of a mesh are a triangle.
    for (size_t m = 0; m < doc.meshes.size(); ++m) {
      Mesh& mesh = doc.meshes[m];
      // Vertices left over are ignored: 7 vertices make 2 triangles.
      mesh.triangleCount = mesh.vertexCount / 3;
      doc.triangleCount += mesh.triangleCount;
      if (!options.keepGeometry) continue;
      for (size_t t = 0; t < mesh.triangleCount; ++t) {
        const uint32_t first = uint32_t(mesh.firstVertex + 3 * t);
        doc.triangles.push_back({first, first + 1, first + 2});
        doc.meshOfTriangle.push_back(m);
      }
    }
    return;
  }
  const int64_t vertices = int64_t(doc.vertexCount);
  for (const Face& face : faces) {
    // Tests against the file, not the mesh, so an `fm` index past its own mesh but within the file
    // is still kept for drawing, although CloseMesh has reported it.
    if (face.first >= vertices || face.second >= vertices || face.third >= vertices) continue;
    doc.triangles.push_back({uint32_t(face.first), uint32_t(face.second), uint32_t(face.third)});
    doc.meshOfTriangle.push_back(face.mesh);
  }
  faces.clear();
  faces.shrink_to_fit();
}

// Brings the poses into the layout that Document promises, one per joint for the base and for each
// frame, whatever number the file gave.
void DocumentChecker::State::BuildPoses() {
  const size_t joints = doc.joints.size();
  doc.basePoses.assign(joints, Affine());
  // Joints without a base pose keep the default Affine, and base poses beyond the last joint are
  // ignored.
  for (size_t j = 0; j < joints && j < rawBasePoses.size(); ++j) doc.basePoses[j] = rawBasePoses[j];
  const bool allWhole = std::all_of(frames.begin(), frames.end(), [&](const FrameRecord& frame) {
    return frame.poseCount == joints;
  });
  if (allWhole) {
    // The usual case, and the one with the most poses: no second copy.
    doc.framePoses = std::move(rawFramePoses);
    rawBasePoses.clear();
    return;
  }
  // Rebuilds the list frame by frame. With 3 joints, a frame of 2 poses gets its third from the
  // base pose and a frame of 4 loses its last; firstPose keeps the following frames lined up.
  doc.framePoses.clear();
  doc.framePoses.reserve(frames.size() * joints);
  for (const FrameRecord& frame : frames) {
    for (size_t j = 0; j < joints; ++j) {
      doc.framePoses.push_back(j < frame.poseCount ? rawFramePoses[frame.firstPose + j]
                                                   : doc.basePoses[j]);
    }
  }
  rawBasePoses.clear();
  rawFramePoses.clear();
  rawFramePoses.shrink_to_fit();
}

void DocumentChecker::State::Finish() {
  if (line == 0) {
    ++line;
    Unreadable("the file is empty: readers refuse it");
  }
  // The order matters from here on: closing the last mesh completes doc.vertexCount, which the
  // face check and BuildTriangles rely on.
  CloseMesh();
  ResolvePendingBlends();
  ResolveAbsoluteFaces();
  CheckSkeleton();
  CheckFrames();
  BuildTriangles();
  // Comes after BuildTriangles, which gives meshes their triangles when the file has no face
  // command.
  for (const Mesh& mesh : doc.meshes) {
    if (mesh.triangleCount == 0) {
      findings.Add(FindingKind::kMeshWithoutTriangles, mesh.line,
                   "mesh " + Quoted(mesh.name) + " has no triangles");
    }
  }
  if (options.keepGeometry) BuildPoses();
  findings.Sort();
}

CheckResult CheckText(std::string_view text, const CheckOptions& options) {
  DocumentChecker checker(options);
  // A newline at the end of the text does not start another, empty line, and a last line without
  // one is still read. CheckStream counts lines in the same way.
  while (!text.empty()) {
    const size_t end = text.find('\n');
    checker.Line(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return checker.Finish();
}

// Reads from the stream's current position to its end and leaves closing it to the caller.
FileCheck CheckStream(std::FILE* file, const CheckOptions& options) {
  FileCheck check;
  DocumentChecker checker(options);
  std::vector<char> block(1 << 20);
  std::string partial;  // a line cut by the end of a block
  size_t got;
  while ((got = std::fread(block.data(), 1, block.size(), file)) > 0) {
    const char* at = block.data();
    const char* end = at + got;
    while (at < end) {
      const char* feed = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at)));
      if (feed == nullptr) {
        // Holds back the start of a line until its newline arrives, which may take several blocks
        // when the line is very long.
        partial.append(at, end);
        break;
      }
      if (partial.empty()) {
        // The usual case hands over a view into the block without copying; it is good only until
        // the next fread overwrites the block.
        checker.Line(std::string_view(at, size_t(feed - at)));
      } else {
        partial.append(at, feed);
        checker.Line(partial);
        partial.clear();
      }
      at = feed + 1;
    }
  }
  // fread returns 0 both at the end and on an error. After an error the partial result is dropped,
  // so a file read only in part yields no findings.
  if (std::ferror(file) != 0) {
    check.readError = std::strerror(errno);
    return check;
  }
  if (!partial.empty()) checker.Line(partial);
  check.readable = true;
  check.result = checker.Finish();
  return check;
}

FileCheck CheckFile(const std::string& path, const CheckOptions& options) {
  // Opened in binary mode so that line endings arrive unchanged on each platform; Read strips the
  // carriage return itself.
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    FileCheck check;
    check.readError = std::strerror(errno);
    return check;
  }
  FileCheck check = CheckStream(file, options);
  std::fclose(file);
  return check;
}

}  // namespace iqecheck

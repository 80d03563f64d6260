// Reading the commands other than the meshes': the dispatch of each line,
// joints, poses, animations and the numbers they take.
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "tools/common/reader_limits.h"
#include "tools/iqe_document/checker_state.h"
#include "tools/iqe_document/number_scan.h"

namespace iqe_document {

using namespace reading;  // the checker's private names, declared in checker_state.h

// The options are set before any line is read, since they decide whether geometry is stored at
// all.
DocumentChecker::DocumentChecker(const CheckOptions& options) : state_(new State) {
  state_->options = options;
  state_->doc.hasGeometry = options.keepGeometry;
}

// Defaulted here, where State is a complete type, as deleting it requires.
DocumentChecker::~DocumentChecker() = default;

void DocumentChecker::Line(std::string_view text) { state_->Read(text); }

// Counts the line itself, because this way in bypasses Read, which does the counting for other
// lines.
void DocumentChecker::LongLine(std::string_view start, uint64_t length) {
  ++state_->line;
  state_->ReadLongLine(start, length);
}

// Runs the checks that need the whole file, then moves the document and findings out. The result
// must be built before the state is replaced, since it takes its contents from there.
CheckResult DocumentChecker::Finish() {
  state_->Finish();
  CheckResult result{std::move(state_->doc), std::move(state_->findings)};
  state_.reset(new State);
  return result;
}

// The line is counted already.
void DocumentChecker::State::ReadLongLine(std::string_view start, uint64_t length) {
  // After `comment` no length is too long, so there is no finding.
  if (verbatimRest) {
    if (options.keepGeometry) doc.comment.append(start.data(), start.size()).push_back('\n');
    return;
  }
  Unreadable("line of " + std::to_string(length) + " bytes (" + Quoted(start) +
             "): longer than the " + std::to_string(kLongestLineChecked) +
             " bytes this check reads, so it is not checked");
}

void DocumentChecker::State::Read(std::string_view text) {
  // Counted before anything can return, so that findings carry line numbers from 1 and skipped
  // lines count too.
  ++line;
  // Tested before the carriage return is removed, so the comment text keeps its own.
  if (verbatimRest) {
    // The format's compiler copies the rest of the file into the IQM
    // file's comment, as it stands.
    if (options.keepGeometry) doc.comment.append(text.data(), text.size()).push_back('\n');
    return;
  }
  // Drops the rest of a CRLF line break, which would otherwise count towards the length and cling
  // to the last word.
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  // Over this limit the line is reported and skipped; over only the reference compiler's limit
  // below, it is reported and still read.
  if (text.size() > kLongestLineChecked) return ReadLongLine(text, text.size());
  if (text.size() > common::kLongestLine) {
    findings.Add(FindingKind::kLongLine, line,
                 "line of " + std::to_string(text.size()) +
                     " bytes: the reference compiler reads " +
                     std::to_string(common::kLongestLine) + " and takes the rest as the next line");
  }
  if (line == 1) {
    // Compares the 20 characters of the header, so a version or other text may follow. The first
    // line is not read as a command either way, and reading goes on after the finding.
    if (text.substr(0, 20) != "# Inter-Quake Export") {
      Unreadable("the first line is not \"# Inter-Quake Export\": readers refuse the file");
    }
    return;
  }
  Words words(text);
  const std::string_view command = words.Next();
  if (command.empty() || command[0] == '#') return;
  if (command == "vp") return ReadVertexAttribute(kVp, words);
  if (command == "vt") return ReadVertexAttribute(kVt, words);
  if (command == "vn") return ReadVertexAttribute(kVn, words);
  if (command == "vb") return ReadBlend(words);
  if (command == "fm") return ReadFace(true, words);
  if (command == "pm" || command == "pq" || command == "pa") return ReadPose(command, words);
  if (command == "vx") return ReadVertexAttribute(kVx, words);
  if (command == "vc") return ReadVertexAttribute(kVc, words);
  // Maps the digit to its slot in the array enum: "v3" becomes kV0 + 3. kArrayCount leaves room
  // for exactly these ten.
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
    // Applies to the latest animation; before the first one it changes nothing.
    if (!doc.animations.empty()) doc.animations.back().loop = true;
    return ReadNoArguments(command, words);
  }
  if (command == "smoothuv" || command == "smoothgroup" || command == "smoothangle" ||
      command == "fs")
    return ReadSmoothing(command, words);
  if (command == "vertexarray") return ReadVertexArrayDeclaration(words);
  if (command == "comment") {
    // Takes effect from the next line on, which Read then copies instead of parsing.
    verbatimRest = true;
    doc.hasComment = true;
    return;
  }
  Unreadable("unknown command " + Quoted(command));
}

// Requires a value that a 32-bit float can hold, not just a finite double: 1e39 is finite here but
// beyond the float's limit of about 3.4e38, so it is reported too.
bool DocumentChecker::State::CheckFinite(std::string_view word, double value) {
  if (std::isfinite(value) && std::fabs(value) <= std::numeric_limits<float>::max()) return true;
  findings.Add(FindingKind::kNotFinite, line,
               std::isfinite(value) ? Excerpt(word) + " does not fit a 32-bit float"
                                    : Excerpt(word) + " is not a finite number");
  return false;
}

// Reads `least` to `most` numbers into `values`; false when the line does
// not parse.  A number that is not finite is reported and read as 0.
bool DocumentChecker::State::ReadFloats(std::string_view command, Words& words, double* values,
                                        size_t least, size_t most, size_t& count, bool* allFinite) {
  // Nearly every line of numbers is "%f"'s alone, read in one pass.
  if (ScanFixedSixWords(words.Rest(), values, most, count) && count >= least) {
    // The fast scan reads from a view of the remaining text, so the words must be marked as used
    // for later AtEnd calls.
    words.UseUp();
    if (allFinite != nullptr) *allFinite = true;
    return true;
  }
  // The fast scan may have failed partway or found too few numbers, so the line is read again from
  // its first word.
  count = 0;
  bool finite = true;
  std::string_view word;
  while (words.NextWord(word)) {
    double value;
    if (!ScanDouble(word, value)) {
      Unreadable(std::string(command) + ": " + Quoted(word) + " is not a number");
      return false;
    }
    // Tested before storing, because `values` has room for no more than `most` numbers.
    if (count == most) {
      Unreadable(std::string(command) + ": more than " + std::to_string(most) + " numbers");
      return false;
    }
    // The one comparison first: nearly every number is an ordinary one.
    const bool ordinary = std::fabs(value) <= std::numeric_limits<float>::max();
    // A NaN fails the comparison above and so counts as not ordinary. Once `finite` is false,
    // CheckFinite is not called again, which limits a line to one such finding.
    if (!ordinary && finite && !CheckFinite(word, value)) finite = false;
    // Infinity and NaN become 0. A finite number too large for a float, such as 1e39, keeps its
    // value although it was reported.
    values[count++] = ordinary || std::isfinite(value) ? value : 0.0;
  }
  if (count < least) {
    Unreadable(std::string(command) + ": " + std::to_string(count) + " numbers, expected " +
               (least == most ? std::to_string(least)
                              : std::to_string(least) + " to " + std::to_string(most)));
    return false;
  }
  // Set only when the line parses; after a false return the caller's flag still holds what it
  // held.
  if (allFinite != nullptr) *allFinite = finite;
  return true;
}

bool DocumentChecker::State::ReadIntegers(std::string_view command, Words& words, size_t least,
                                          size_t most, std::vector<int32_t>& values) {
  // The vector is reused from line to line, so the last line's values must go first.
  values.clear();
  while (!words.AtEnd()) {
    const std::string_view word = words.Next();
    int32_t value;
    if (!ScanInt(word, value)) {
      Unreadable(std::string(command) + ": " + Quoted(word) + " is not a whole number");
      return false;
    }
    values.push_back(value);
  }
  if (values.size() < least || values.size() > most) {
    Unreadable(std::string(command) + ": " + std::to_string(values.size()) + " numbers, expected " +
               std::to_string(least));
    return false;
  }
  return true;
}

void DocumentChecker::State::ReadNoArguments(std::string_view command, Words& words) {
  // Only adds a finding; what the caller has already done for the command stands.
  if (!words.AtEnd()) Unreadable(std::string(command) + " takes no arguments");
}

void DocumentChecker::State::ReadVertexArrayDeclaration(Words& words) {
  // Readers ignore a declaration they do not know, so only its shape counts.
  size_t count = 0;
  while (!words.AtEnd()) words.Next(), ++count;
  // The count leaves out the command word, which Read has already taken.
  if (count < 3 || count > 4) return Unreadable("vertexarray: expected TYPE COMPONENT SIZE [NAME]");
  ++doc.arrayDeclarations;
}

void DocumentChecker::State::ReadJoint(Words& words) {
  // Filled locally and added only once the whole line parses, so a broken line leaves no half-read
  // joint.
  Joint joint;
  joint.line = line;
  if (!words.Name(joint.name)) return Unreadable("joint: the quoted name is not closed");
  if (!words.AtEnd()) {
    const std::string_view word = words.Next();
    int32_t parent;
    if (!ScanInt(word, parent)) {
      return Unreadable("joint: parent " + Quoted(word) + " is not a whole number");
    }
    // Any whole number is accepted here; a line without a parent leaves the default of Joint.
    joint.parent = parent;
  }
  if (!words.AtEnd()) return Unreadable("joint: expected NAME PARENT");
  doc.joints.push_back(std::move(joint));
  // Equality instead of "greater" gives the finding once, at the first joint over the limit.
  // Joints count from 0 in the message, so that joint's number equals the limit. It and the later
  // ones are still kept.
  if (doc.joints.size() == common::kMostJoints + 1) {
    const std::string most = std::to_string(common::kMostJoints);
    findings.Add(FindingKind::kTooManyJoints, line,
                 "joint " + most + ": more than " + most +
                     " joints, but IQM stores blend indices as bytes (0 to " +
                     std::to_string(common::kMostJoints - 1) + ")");
  }
}

// Each form starts with three numbers of translation and may end with three of scale; without them
// the scale is 1. Between them stand nine matrix numbers for pm, three or four quaternion numbers
// for pq and three angles for pa.
void DocumentChecker::State::ReadPose(std::string_view command, Words& words) {
  double v[15];
  size_t count;
  const double one[3] = {1, 1, 1};
  Affine pose;
  if (command == "pm") {
    if (!ReadFloats(command, words, v, 12, 15, count)) return;
    // ReadFloats checks only the range, so 13 and 14 numbers get this far and are refused here.
    if (count != 12 && count != 15) return Unreadable("pm: expected 12 or 15 numbers");
    pose = PoseFromMatrix(v, v + 3, count == 15 ? v + 12 : one);
  } else if (command == "pq") {
    if (!ReadFloats(command, words, v, 6, 10, count)) return;
    if (count != 6 && count != 7 && count != 10)
      return Unreadable("pq: expected 6, 7 or 10 numbers");
    double q[4] = {v[3], v[4], v[5], v[6]};
    if (count == 6) {
      // With six numbers the fourth quaternion component is derived from unit length and taken as
      // negative: 0, 0, 0.6 leaves 0.64 and gives -0.8. If the three are already of length 1 or
      // more, it is 0.
      const double rest = 1 - q[0] * q[0] - q[1] * q[1] - q[2] * q[2];
      q[3] = rest > 0 ? -std::sqrt(rest) : 0.0;
    }
    pose = PoseFromQuaternion(v, q, count == 10 ? v + 7 : one);
  } else {
    if (!ReadFloats(command, words, v, 6, 9, count)) return;
    if (count != 6 && count != 9) return Unreadable("pa: expected 6 or 9 numbers");
    pose = PoseFromAngles(v, v + 3, count == 9 ? v + 6 : one);
  }
  // A singular pose is reported but still added: poses are kept by position, and leaving one out
  // would shift those after it.
  if (IsSingular(pose)) {
    findings.Add(FindingKind::kSingularPose, line,
                 "the pose matrix is singular (determinant " + Number(Determinant(pose)) + ")");
  }
  AddPose(pose);
}

void DocumentChecker::State::AddPose(const Affine& pose) {
  // A pose read before inAnimation is set belongs to the base pose. It is counted in every mode,
  // but stored only with the geometry.
  if (!inAnimation) {
    ++basePoseCount;
    if (options.keepGeometry) {
      rawBasePoses.push_back(pose);
      // Pushed together with the pose, so that the same index gives the pose and its line.
      rawBasePoseLines.push_back(line);
    }
    return;
  }
  // True when the newest animation has no frame yet. With two animations and the last frame in
  // animation 0, 0 + 1 differs from 2 and the pose is refused, not added to the earlier
  // animation's frame.
  if (frames.empty() || frames.back().animation + 1 != doc.animations.size()) {
    return Unreadable("a pose in an animation before its first \"frame\"");
  }
  ++frames.back().poseCount;
  // The poses of all frames go into one list; a frame finds its own by firstPose and poseCount.
  if (options.keepGeometry) rawFramePoses.push_back(pose);
}

void DocumentChecker::State::ReadAnimation(Words& words) {
  Animation animation;
  animation.line = line;
  if (!words.Name(animation.name)) return Unreadable("animation: the quoted name is not closed");
  if (!words.AtEnd()) return Unreadable("animation: expected one name");
  // The number of frames so far is the index that this animation's first frame will get.
  animation.firstFrame = frames.size();
  doc.animations.push_back(std::move(animation));
  inAnimation = true;
}

void DocumentChecker::State::ReadFramerate(Words& words) {
  double rate;
  size_t count;
  bool finite;
  if (!ReadFloats("framerate", words, &rate, 1, 1, count, &finite)) return;
  // Infinity or NaN was read as 0 and reported already; `finite` prevents a second, misleading
  // finding.
  if (finite && rate == 0) {
    findings.Add(FindingKind::kFramerateZero, line,
                 "framerate 0: the animation plays at whatever rate the reader assumes");
  }
  if (finite && rate < 0) {
    findings.Add(FindingKind::kNegativeFramerate, line,
                 "framerate " + Number(rate) + " is below 0: no reader plays frames at it");
  }
  // A framerate before any animation is checked but has nowhere to be stored.
  if (doc.animations.empty()) return;
  doc.animations.back().framerate = rate;
  doc.animations.back().framerateGiven = true;
}

void DocumentChecker::State::ReadFrame(Words& words) {
  if (!words.AtEnd()) return Unreadable("frame takes no arguments");
  if (doc.animations.empty()) {
    Animation animation;  // readers give an unnamed animation
    animation.line = line;
    animation.firstFrame = frames.size();
    doc.animations.push_back(std::move(animation));
    inAnimation = true;
  }
  // A frame's poses are complete only when the next frame begins, so the finished one is sent
  // here, before the new record is appended.
  if (options.keepGeometry && options.frameSink != nullptr && !frames.empty()) SendFrame();
  // Taken after the push_back above, which may move the animations and leave an earlier reference
  // dangling.
  Animation& animation = doc.animations.back();
  // The animation's frame count before it is raised below serves as this frame's index, so the
  // first is 0.
  FrameRecord frame{line, doc.animations.size() - 1, animation.frameCount};
  // Marks where the poses that follow will be stored. Without a sink, after two frames of three
  // poses each, the third starts at 6.
  frame.firstPose = rawFramePoses.size();
  frames.push_back(frame);
  ++animation.frameCount;
  ++doc.frameCount;
}

}  // namespace iqe_document

#include "tools/iqm/frame_collector.h"

#include <cstring>

#include "tools/iqm/shear_warnings.h"

namespace iqm {

namespace {

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

bool Refuse(std::string& error, const std::string& reason) {
  error = "cannot write IQM: " + reason;
  return false;
}

Channels Canonical(Channels c) {
  // One sign for the base rotation; the frames follow it.
  if (c[6] < 0) {
    for (int i = 3; i < 7; ++i) c[size_t(i)] = -c[size_t(i)];
  }
  return c;
}

bool SamePose(const check::Affine& a, const check::Affine& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

bool JointOrder(const std::vector<check::Joint>& joints, std::vector<size_t>& order,
                std::string& error) {
  const size_t count = joints.size();
  std::vector<char> state(count, 0);  // 0 not placed, 1 on the walk, 2 placed
  for (size_t start = 0; start < count; ++start) {
    std::vector<size_t> chain;
    for (size_t j = start; state[j] == 0;) {
      state[j] = 1;
      chain.push_back(j);
      const int parent = joints[j].parent;
      if (parent < 0) break;
      if (size_t(parent) >= count) {
        return Refuse(error, "joint " + Quoted(joints[j].name) + " has parent " +
                                 std::to_string(parent) + ", out of range");
      }
      if (state[size_t(parent)] == 1) {
        return Refuse(error, "joint " + Quoted(joints[j].name) + " is its own ancestor");
      }
      j = size_t(parent);
    }
    for (size_t i = chain.size(); i-- > 0;) {
      state[chain[i]] = 2;
      order.push_back(chain[i]);
    }
  }
  return true;
}

struct FrameCollector::State {
  bool started = false;
  bool jointsChanged = false;  // a frame came with another count of joints
  size_t joints = 0;
  size_t frames = 0;
  std::vector<check::Joint> hierarchy;  // as at the first frame
  std::vector<check::Affine> basePoses;
  std::vector<size_t> order;  // the file's joints, parents first
  bool keepAll = false;       // a base pose is inexact: every frame is measured
  std::unique_ptr<FrameAccumulator> accumulator;
  std::vector<Channels> frame, previous;  // in the file's order
  std::vector<Decomposition> last;        // in the file's order
  std::vector<check::Affine> lastPoses;   // in the document's order
  std::vector<unsigned char> flags;
  std::map<size_t, std::vector<check::Affine>> kept;

  void Start(const std::vector<check::Joint>& joints, const std::vector<check::Affine>& base);
  void Add(const check::Affine* relative);
};

void FrameCollector::State::Start(const std::vector<check::Joint>& given,
                                  const std::vector<check::Affine>& base) {
  started = true;
  joints = given.size();
  hierarchy = given;
  basePoses = base;
  basePoses.resize(joints);
  std::string error;
  if (!JointOrder(given, order, error)) {
    // The writer refuses the document for this; the frames are still taken.
    order.clear();
    for (size_t j = 0; j < joints; ++j) order.push_back(j);
  }
  for (size_t j : order) {
    const Decomposition d = DecomposePose(basePoses[j]);
    keepAll = keepAll || !d.exact;
    previous.push_back(Canonical(d.channels));
  }
  accumulator = std::make_unique<FrameAccumulator>(joints);
  frame.resize(joints);
  last.resize(joints);
  lastPoses.resize(joints);
}

void FrameCollector::State::Add(const check::Affine* relative) {
  flags.resize((frames + 1) * joints);
  unsigned char* frameFlags = flags.data() + frames * joints;
  bool inexact = false;
  for (size_t i = 0; i < joints; ++i) {
    const size_t j = order[i];
    // A joint that holds still repeats its pose to the bit, and so would
    // its decomposition.
    if (frames == 0 || !SamePose(relative[j], lastPoses[j])) last[i] = DecomposePose(relative[j]);
    lastPoses[j] = relative[j];
    frameFlags[j] = FlagsOf(last[i]);
    inexact = inexact || !last[i].exact;
    frame[i] = last[i].channels;
  }
  if (inexact || keepAll) kept[frames].assign(relative, relative + joints);
  KeepHemisphere(frame, previous);
  accumulator->Add(frame);
  ++frames;
}

FrameCollector::FrameCollector() : state_(std::make_unique<State>()) {}
FrameCollector::~FrameCollector() = default;

void FrameCollector::Frame(const std::vector<check::Joint>& joints,
                           const std::vector<check::Affine>& basePoses,
                           const std::vector<check::Affine>& relative) {
  AddFrame(joints, basePoses, relative.data());
}

void FrameCollector::AddFrame(const std::vector<check::Joint>& joints,
                              const std::vector<check::Affine>& basePoses,
                              const check::Affine* relative) {
  State& s = *state_;
  if (!s.started) s.Start(joints, basePoses);
  if (joints.size() != s.joints) {
    s.jointsChanged = true;
    ++s.frames;
    return;
  }
  s.Add(relative);
}

bool FrameCollector::Matches(const check::Document& document, std::string& error) const {
  const State& s = *state_;
  if (s.frames != document.frameCount) {
    return Refuse(error, std::to_string(s.frames) + " frames handed over for the document's " +
                             std::to_string(document.frameCount));
  }
  if (!s.started) return true;
  bool same = !s.jointsChanged && s.joints == document.joints.size() &&
              document.basePoses.size() == s.joints;
  for (size_t j = 0; same && j < s.joints; ++j) {
    same = s.hierarchy[j].parent == document.joints[j].parent &&
           SamePose(s.basePoses[j], document.basePoses[j]);
  }
  if (!same) {
    return Refuse(error,
                  "joints or base poses come after the first frame; IQM needs the skeleton "
                  "before the animations");
  }
  return true;
}

QuantisedFrames FrameCollector::TakeQuantised(size_t joints) {
  if (!state_->started || !state_->accumulator) return FrameAccumulator(joints).Quantise();
  QuantisedFrames frames = state_->accumulator->Quantise();
  state_->accumulator.reset();
  return frames;
}

const std::vector<unsigned char>& FrameCollector::PoseFlags() const { return state_->flags; }

std::vector<check::Affine> FrameCollector::KeptFrame(size_t frame) const {
  const auto found = state_->kept.find(frame);
  return found != state_->kept.end() ? found->second : state_->basePoses;
}

}  // namespace iqm

#include "tools/iqm/frame_collector.h"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <exception>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "tools/iqm/cores.h"
#include "tools/iqm/hemisphere.h"
#include "tools/iqm/joint_order.h"
#include "tools/iqm/loader_floats.h"
#include "tools/iqm/refusal.h"
#include "tools/iqm/shear_warnings.h"

namespace iqm {

namespace {

bool AllWithinFloat(const Channels& channels) {
  for (double c : channels) {
    if (!WithinFloat(c)) return false;
  }
  return true;
}

bool SamePose(const iqe_document::Affine& a, const iqe_document::Affine& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

struct FrameCollector::State {
  bool started = false;
  bool jointsChanged = false;  // a frame came with another count of joints
  size_t joints = 0;
  size_t frames = 0;
  std::vector<iqe_document::Joint> hierarchy;  // as at the first frame
  std::vector<iqe_document::Affine> basePoses;
  std::vector<size_t> order;  // the file's joints, parents first
  bool keepAll = false;       // a base pose is inexact: every frame is measured
  std::unique_ptr<FrameAccumulator> accumulator;
  std::vector<Channels> frame, previous;        // in the file's order
  std::vector<Decomposition> last;              // in the file's order
  std::vector<iqe_document::Affine> lastPoses;  // in the document's order
  std::vector<unsigned char> flags;
  std::map<size_t, std::vector<iqe_document::Affine>> kept;
  // The first frame with a channel beyond float, and its joint (in the
  // document's order): loaders would read it as infinite.
  bool beyondFloat = false;
  size_t beyondFrame = 0, beyondJoint = 0;

  // The frames of a long animation are taken apart and accumulated on a
  // thread of their own, in the order they came, while the reader reads on:
  // the frames wait in a ring of kSlots, each a copy of the frame's poses,
  // and the worker takes them kBatch or more at a time.  Until Finish only
  // that thread touches what is above.  The thread is started at frame
  // kThreadFrom, and only with a second processor to run on: a short
  // animation is taken in less time than a thread takes to start, and on one
  // processor the thread only adds its hand-overs.
  static constexpr size_t kSlots = 32, kBatch = kSlots / 2, kThreadFrom = 256;
  bool threadDecided = false;
  std::thread worker;
  std::mutex mutex;
  std::condition_variable filled, emptied;
  std::vector<iqe_document::Affine> ring;  // kSlots x joints
  std::vector<char> otherJoints;           // per slot: the frame had another count of joints
  size_t handed = 0, taken = 0;            // frames into the ring and out of it
  bool finishing = false;
  bool readerWaits = false, workerWaits = false;  // on `emptied`, on `filled`
  std::exception_ptr failure;                     // what the worker threw

  ~State() { Join(); }
  void Start(const std::vector<iqe_document::Joint>& joints,
             const std::vector<iqe_document::Affine>& base);
  void StartWorker();
  void Add(const iqe_document::Affine* relative);
  // `sameJoints` false: a frame with another count of joints, not taken.
  void Hand(const iqe_document::Affine* relative, bool sameJoints);
  void Work();
  void Join();
  // After the last frame: the worker done, and what it threw thrown here.
  void Finish();
};

void FrameCollector::State::Hand(const iqe_document::Affine* relative, bool sameJoints) {
  if (!threadDecided && frames >= kThreadFrom) StartWorker();
  if (!worker.joinable()) {
    // Frames after Finish, or without a worker, are taken at once.
    if (sameJoints) {
      Add(relative);
    } else {
      jointsChanged = true;
      ++frames;
    }
    return;
  }
  std::unique_lock<std::mutex> lock(mutex);
  if (handed - taken == kSlots && !failure) {
    readerWaits = true;
    emptied.wait(lock, [&] { return handed - taken < kSlots || failure; });
    readerWaits = false;
  }
  if (failure) {
    lock.unlock();
    Finish();  // throws what the worker threw
  }
  const size_t slot = handed % kSlots;
  lock.unlock();
  // The slot is the reader's until `handed` passes it.
  otherJoints[slot] = !sameJoints;
  if (sameJoints)
    std::copy(relative, relative + joints, ring.begin() + std::ptrdiff_t(slot * joints));
  lock.lock();
  ++handed;
  // The worker is woken for a batch of frames, not for each.
  if (workerWaits && handed - taken >= kBatch) filled.notify_one();
}

void FrameCollector::State::Work() {
  try {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      workerWaits = true;
      filled.wait(lock, [&] { return handed - taken >= kBatch || finishing; });
      workerWaits = false;
      if (taken == handed) return;
      const size_t until = handed;
      lock.unlock();
      for (size_t f = taken; f < until; ++f) {
        const size_t slot = f % kSlots;
        if (otherJoints[slot]) {
          jointsChanged = true;
          ++frames;
        } else {
          Add(ring.data() + slot * joints);
        }
      }
      lock.lock();
      taken = until;
      if (readerWaits) emptied.notify_one();
    }
  } catch (...) {
    std::lock_guard<std::mutex> lock(mutex);
    failure = std::current_exception();
    emptied.notify_one();
  }
}

void FrameCollector::State::Join() {
  threadDecided = true;  // no thread for frames after the last
  if (!worker.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex);
    finishing = true;
  }
  filled.notify_one();
  worker.join();
  ring.clear();
  ring.shrink_to_fit();
}

void FrameCollector::State::Finish() {
  Join();
  if (failure) std::rethrow_exception(std::exchange(failure, nullptr));
}

void FrameCollector::State::Start(const std::vector<iqe_document::Joint>& given,
                                  const std::vector<iqe_document::Affine>& base) {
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
    previous.push_back(WithCanonicalRotation(d.channels));
  }
  accumulator = std::make_unique<FrameAccumulator>(joints);
  frame.resize(joints);
  last.resize(joints);
  lastPoses.resize(joints);
}

void FrameCollector::State::StartWorker() {
  threadDecided = true;
  if (AvailableCores() < 2) return;
  ring.resize(kSlots * joints);
  otherJoints.resize(kSlots);
  try {
    worker = std::thread([this] { Work(); });
  } catch (const std::system_error&) {
    // Without a thread the frames are taken as they come.
  }
}

void FrameCollector::State::Add(const iqe_document::Affine* relative) {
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
    if (!beyondFloat && !AllWithinFloat(last[i].channels)) {
      beyondFloat = true;
      beyondFrame = frames, beyondJoint = j;
    }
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

void FrameCollector::Frame(const std::vector<iqe_document::Joint>& joints,
                           const std::vector<iqe_document::Affine>& basePoses,
                           const std::vector<iqe_document::Affine>& relative) {
  AddFrame(joints, basePoses, relative.data());
}

void FrameCollector::AddFrame(const std::vector<iqe_document::Joint>& joints,
                              const std::vector<iqe_document::Affine>& basePoses,
                              const iqe_document::Affine* relative) {
  State& s = *state_;
  if (!s.started) s.Start(joints, basePoses);
  s.Hand(relative, joints.size() == s.joints);
}

void FrameCollector::FinishCollecting() { state_->Finish(); }

bool FrameCollector::Matches(const iqe_document::Document& document, std::string& error) const {
  const State& s = *state_;
  if (s.frames != document.frameCount) {
    return RefuseToWrite(error, std::to_string(s.frames) +
                                    " frames handed over for the document's " +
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
    return RefuseToWrite(error,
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

bool FrameCollector::ValueBeyondFloat(size_t& frame, size_t& joint) const {
  frame = state_->beyondFrame, joint = state_->beyondJoint;
  return state_->beyondFloat;
}

std::vector<iqe_document::Affine> FrameCollector::KeptFrame(size_t frame) const {
  const auto found = state_->kept.find(frame);
  return found != state_->kept.end() ? found->second : state_->basePoses;
}

}  // namespace iqm

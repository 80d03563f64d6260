/*
 * Turns a list of floats into one-bone animation poses, exports them through the host, and
 * compares the text after the animation header with text built from snprintf. Check cuts the list
 * into exports, and CheckChunk runs one of them: worker threads format the expected text by frame
 * range while the calling thread exports. Whole ranges are compared first; at the first range that
 * differs, the rest is walked frame by frame so that single numbers can be tallied. Load has to
 * succeed before Check, since both use the same host.
 */
#include "tests/numbers/float_export_check.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <thread>

#include "tests/support/test_host.h"

namespace numbers {
namespace {

constexpr size_t kValuesPerPose = 12;
constexpr size_t kFramesPerExport = 100000;
constexpr size_t kExamplesKept = 20;
// Searched for as one string, so a frame rate other than 0 counts as an export without an
// animation section.
constexpr std::string_view kAnimationHeader = "animation\n\tframerate 0\n";

// The n-th number on a `pm` line comes from this slot of the Matrix43:
// translation first, then the three rows of the rotation and scale.
constexpr int kSlotOfPrintedValue[kValuesPerPose] = {9, 10, 11, 0, 3, 6, 1, 4, 7, 2, 5, 8};
// What follows the n-th number on the line.
constexpr const char* kSeparatorAfter[kValuesPerPose] = {" ", " ", "  ", " ", " ", "  ",
                                                         " ", " ", "  ", " ", " ", "\n"};

// Gives the zeros that pad the last frame; the poses and the expected text both read through here,
// so their padding agrees.
float ValueOrZero(const float* values, size_t count, size_t i) {
  return i < count ? values[i] : 0.0f;
}

void AppendExpectedFrame(std::string& out, const float* values, size_t count, size_t frame) {
  char text[64];
  // Frame numbers count from the start of the export, so they begin at #0 again in each chunk.
  std::snprintf(text, sizeof text, "\nframe\n#%zu\npm ", frame);
  out += text;
  for (size_t k = 0; k < kValuesPerPose; ++k) {
    out += CLibraryFixed6(ValueOrZero(values, count, frame * kValuesPerPose + k));
    out += kSeparatorAfter[k];
  }
}

std::string ExpectedFrames(const float* values, size_t count, size_t first, size_t end) {
  std::string out;
  // Only a first guess at the size: large values print far longer, and the string then grows.
  out.reserve((end - first) * 160);
  for (size_t f = first; f < end; ++f) AppendExpectedFrame(out, values, count, f);
  return out;
}

std::vector<uint8_t> PosesOf(const float* values, size_t count, size_t frames) {
  host_model::AnimDesc anim;
  anim.boneCount = 1;
  anim.frameCount = static_cast<int32_t>(frames);
  anim.poses.resize(frames);
  for (size_t f = 0; f < frames; ++f) {
    for (size_t k = 0; k < kValuesPerPose; ++k) {
      // Undoes the writer's reordering, so that value k of a frame is the k-th number printed:
      // value 3 goes to slot 0, value 4 to slot 3.
      anim.poses[f].m[kSlotOfPrintedValue[k]] = ValueOrZero(values, count, f * kValuesPerPose + k);
    }
  }
  return host_model::EncodeAnim(anim);
}

// One frame's text: from its leading "\nframe" to the end of its pm line.
std::string_view NextFrame(std::string_view text, size_t& at) {
  const size_t pm = text.find("\npm ", at + 1);
  const size_t end = pm == std::string_view::npos ? text.size() : text.find('\n', pm + 1);
  const size_t stop = end == std::string_view::npos ? text.size() : end + 1;
  std::string_view frame = text.substr(at, stop - at);
  at = stop;
  return frame;
}

// The numbers of a pm line, split at its single and double spaces.
std::vector<std::string> NumbersOf(std::string_view frame) {
  std::vector<std::string> numbers;
  const size_t pm = frame.find("\npm ");
  if (pm == std::string_view::npos) return numbers;
  std::string_view line = frame.substr(pm + 4);
  size_t start = 0;
  while (start < line.size()) {
    // npos is the largest size_t, so min picks whichever separator exists and gives npos only when
    // neither does.
    const size_t stop = std::min(line.find(' ', start), line.find('\n', start));
    if (stop == std::string_view::npos) break;
    // A double space gives an empty stretch between its two spaces, which is skipped and not taken
    // for a number.
    if (stop > start) numbers.emplace_back(line.substr(start, stop - start));
    start = stop + 1;
  }
  return numbers;
}

void TallyFrameMismatch(std::string_view written, const float* values, size_t count, size_t frame,
                        FloatCheckTally& tally) {
  const std::vector<std::string> numbers = NumbersOf(written);
  for (size_t k = 0; k < kValuesPerPose; ++k) {
    const float value = ValueOrZero(values, count, frame * kValuesPerPose + k);
    const std::string expected = CLibraryFixed6(value);
    // A line with too few numbers counts each absent one as a mismatch.
    const std::string got = k < numbers.size() ? numbers[k] : std::string("<missing>");
    if (got == expected) continue;
    ++tally.mismatched;
    if (tally.examples.size() < kExamplesKept) {
      tally.examples.push_back({BitsOf(value), got, expected});
    }
  }
  // The numbers may all be right while the line around them is not.
  std::string expectedFrame;
  AppendExpectedFrame(expectedFrame, values, count, frame);
  // Sets only the failure text and leaves the mismatch count alone, so callers have to look at
  // both. The first failure is kept.
  if (written != expectedFrame && tally.failure.empty()) {
    tally.failure = "frame " + std::to_string(frame) + " reads \"" + std::string(written) +
                    "\", expected \"" + expectedFrame + "\"";
  }
}

// Walks a differing stretch frame by frame, so one wrong number does not
// hide the others.
void TallySegmentMismatches(std::string_view written, const float* values, size_t count,
                            size_t first, size_t end, FloatCheckTally& tally) {
  size_t at = 0;
  for (size_t f = first; f < end; ++f) {
    std::string_view frame = NextFrame(written, at);
    std::string expected;
    AppendExpectedFrame(expected, values, count, f);
    if (frame != expected) TallyFrameMismatch(frame, values, count, f, tally);
  }
}

}  // namespace

std::string CLibraryFixed6(float value) {
  char text[64];
  // The longest result, the lowest finite float, takes 47 characters: a sign, 39 digits, the point
  // and six decimals.
  const int length = std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
  return std::string(text, length > 0 ? static_cast<size_t>(length) : 0);
}

uint32_t BitsOf(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

float FloatFromBits(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// MinGW's "%f" takes a process-wide lock for its big-number work, so on
// Windows a second formatting thread only queues up behind the first.
unsigned DefaultWorkers() {
#ifdef _WIN32
  return 1;
#else
  // hardware_concurrency may answer 0 when the count is unknown.
  return std::max(1u, std::thread::hardware_concurrency());
#endif
}

FloatExportChecker::FloatExportChecker(unsigned workers)
    : workers_(workers != 0 ? workers : DefaultWorkers()) {}

bool FloatExportChecker::Load(const std::string& pluginPath, std::string& error) {
  if (!host_.Load(pluginPath, error)) return false;
  // The host can load the plug-in and still have its init refused, which counts as a failed load
  // here.
  if (!host_.initResult) error = "VXM_Init answered false";
  return host_.initResult;
}

void FloatExportChecker::Check(const std::vector<float>& values, FloatCheckTally& tally) {
  // A whole number of frames, 1,200,000 values, so only the last export can need padding:
  // 2,500,000 values make two full exports and one of 100,000, padded to 8,334 frames.
  const size_t chunk = kFramesPerExport * kValuesPerPose;
  for (size_t first = 0; first < values.size(); first += chunk) {
    CheckChunk(values.data() + first, std::min(chunk, values.size() - first), tally);
  }
}

void FloatExportChecker::CheckChunk(const float* values, size_t count, FloatCheckTally& tally) {
  const size_t frames = (count + kValuesPerPose - 1) / kValuesPerPose;
  // No more workers than frames, so no range is empty. Check never passes an empty chunk, which
  // keeps the divisor below above zero.
  const size_t workers = std::min<size_t>(workers_, frames);
  std::vector<std::string> expected(workers);
  std::vector<size_t> bounds(workers + 1);
  // Neighbouring ranges share a bound, so they cover every frame once: 10 frames for 4 workers
  // give 0, 2, 5, 7, 10.
  for (size_t w = 0; w <= workers; ++w) bounds[w] = frames * w / workers;
  std::vector<std::thread> threads;
  for (size_t w = 0; w < workers; ++w) {
    // Each thread writes only its own string, and the vectors keep their size while the threads
    // run, so no lock is needed.
    threads.emplace_back(
        [&, w] { expected[w] = ExpectedFrames(values, count, bounds[w], bounds[w + 1]); });
  }

  const std::vector<uint8_t> anim = PosesOf(values, count, frames);
  hostsim::MemorySink sink;
  const bool exported = host_.ExportModel(".iqe", test_support::OneBoneModel(), &anim, sink);
  // Has to come before the early return below, as destroying a joinable thread ends the process,
  // and before the expected strings are read.
  for (std::thread& thread : threads) thread.join();

  tally.checked += frames * kValuesPerPose;
  const size_t header = sink.text.find(kAnimationHeader);
  if (!exported || header == std::string::npos) {
    if (tally.failure.empty()) tally.failure = "the export wrote no animation section";
    // Without an animation section, every value of the chunk counts as mismatched, padding
    // included.
    tally.mismatched += frames * kValuesPerPose;
    return;
  }
  std::string_view written(sink.text);
  size_t at = header + kAnimationHeader.size();
  for (size_t w = 0; w < workers; ++w) {
    // The clamp keeps substr from throwing when the document is too short; the segment then comes
    // out short and compares unequal.
    std::string_view segment = written.substr(std::min(at, written.size()), expected[w].size());
    if (segment != expected[w]) {
      // Lengths may differ from here on: finish the comparison frame by frame.
      TallySegmentMismatches(written.substr(std::min(at, written.size())), values, count, bounds[w],
                             frames, tally);
      // The walk above went on to the last frame, not just to this worker's bound, so later ranges
      // must not be compared and counted again.
      return;
    }
    at += expected[w].size();
  }
  // Every range matched, so anything left over is text that no frame accounts for.
  if (at != written.size() && tally.failure.empty()) {
    tally.failure = "the document goes on after the last frame";
  }
}

}  // namespace numbers

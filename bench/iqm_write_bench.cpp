// How long the IQM writer takes beside the checker's reading of the same
// IQE document, and how much memory each holds: the figures behind
// iqe-compile's budget (read + write at most 1.5 x read, and the writer's
// peak within 3 x the file it writes).
//
// Each round writes twice: from the whole document, its frames held and
// then handed to the writer, and from the frames handed to the writer as
// the reader reads them (CheckOptions::frameSink), as iqe-compile does;
// both must give the same bytes.  The steps take turns, round after
// round, so that a slow spell of the machine falls on all alike; the table
// shows the median and the lowest of each.  Memory is counted by this
// program's own operator new: the live bytes at the peak of each step.
//
//   iqm_write_bench FILE.iqe [ROUNDS] [--write OUT.iqm]
// ROUNDS defaults to 9; --write keeps the file written, so that its bytes
// can be compared across builds and versions.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "tools/iqe_document/document_check.h"
#include "tools/iqm/frame_collector.h"
#include "tools/iqm/writer.h"

namespace {

// Live and peak bytes of every allocation through operator new.
size_t gLive = 0;
size_t gPeak = 0;

// Each block carries its size in front, so delete knows what it frees.
constexpr size_t kHeader = alignof(std::max_align_t);

void* Allocate(size_t size) {
  void* block = std::malloc(size + kHeader);
  if (block == nullptr) throw std::bad_alloc();
  *static_cast<size_t*>(block) = size;
  gLive += size;
  gPeak = std::max(gPeak, gLive);
  return static_cast<char*>(block) + kHeader;
}

void Release(void* pointer) {
  if (pointer == nullptr) return;
  void* block = static_cast<char*>(pointer) - kHeader;
  gLive -= *static_cast<size_t*>(block);
  std::free(block);
}

}  // namespace

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void operator delete(void* pointer) noexcept { Release(pointer); }
void operator delete[](void* pointer) noexcept { Release(pointer); }
void operator delete(void* pointer, size_t) noexcept { Release(pointer); }
void operator delete[](void* pointer, size_t) noexcept { Release(pointer); }

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Lowest(const std::vector<double>& values) {
  return *std::min_element(values.begin(), values.end());
}

double Megabytes(size_t bytes) { return double(bytes) / 1e6; }

struct Round {
  double checkMs = 0;  // the read iqe-check makes, without the geometry
  double readMs = 0;   // the read iqe-compile makes, with it
  double writeMs = 0;
  size_t readPeak = 0;   // live bytes at the read's peak
  size_t writePeak = 0;  // live bytes at the write's peak, beyond the document
  size_t documentBytes = 0;
  std::vector<unsigned char> iqm;
  // The same with the frames handed to the writer as they are read.
  double streamReadMs = 0;
  double streamWriteMs = 0;
  size_t streamPeak = 0;    // live bytes at the peak of read and write together
  bool streamSame = false;  // the same bytes as from the whole document
};

// Reads and writes with the frames handed over as they are read, as
// iqe-compile does: the time of each and the peak of both.
bool RunStreamed(const std::string& path, Round& round) {
  const size_t before = gLive;
  gPeak = gLive;
  Clock::time_point start = Clock::now();
  iqm::FrameCollector frames;
  iqe_document::CheckOptions options;
  options.keepGeometry = true;
  options.frameSink = &frames;
  iqe_document::FileCheck read = iqe_document::CheckFile(path, options);
  round.streamReadMs = MillisecondsSince(start);
  start = Clock::now();
  std::vector<unsigned char> bytes;
  std::vector<std::string> warnings;
  std::string error;
  const bool written = iqm::WriteIqm(std::move(read.result.document), frames,
                                     {"iqm_write_bench", "1"}, bytes, warnings, error);
  round.streamWriteMs = MillisecondsSince(start);
  round.streamPeak = gPeak - before;
  round.streamSame = bytes == round.iqm;
  if (!written) std::fprintf(stderr, "iqm_write_bench: %s\n", error.c_str());
  return written;
}

// The whole document's frames, which it holds, handed to the writer after
// the reading; the writer empties the document of its vertices, as the
// tools hand theirs over.
bool WriteHeldFrames(iqe_document::Document&& document, std::vector<unsigned char>& bytes,
                     std::vector<std::string>& warnings, std::string& error) {
  iqm::FrameCollector frames;
  const size_t joints = document.joints.size();
  for (size_t f = 0; f < document.frameCount; ++f)
    frames.AddFrame(document.joints, document.basePoses, document.framePoses.data() + f * joints);
  return iqm::WriteIqm(std::move(document), frames, {"iqm_write_bench", "1"}, bytes, warnings,
                       error);
}

bool RunWhole(const std::string& path, Round& round) {
  Clock::time_point start = Clock::now();
  iqe_document::CheckFile(path);
  round.checkMs = MillisecondsSince(start);
  const size_t before = gLive;
  gPeak = gLive;
  start = Clock::now();
  iqe_document::CheckOptions options;
  options.keepGeometry = true;
  iqe_document::FileCheck read = iqe_document::CheckFile(path, options);
  round.readMs = MillisecondsSince(start);
  round.readPeak = gPeak - before;
  round.documentBytes = gLive - before;
  if (!read.readable) {
    std::fprintf(stderr, "iqm_write_bench: cannot read %s: %s\n", path.c_str(),
                 read.readError.c_str());
    return false;
  }
  if (read.result.findings.Errors() > 0) {
    std::fprintf(stderr, "iqm_write_bench: %s has errors; iqe-compile would refuse it\n",
                 path.c_str());
    return false;
  }
  const size_t held = gLive;
  gPeak = gLive;
  start = Clock::now();
  std::vector<unsigned char> bytes;
  std::vector<std::string> warnings;
  std::string error;
  const bool written = WriteHeldFrames(std::move(read.result.document), bytes, warnings, error);
  round.writeMs = MillisecondsSince(start);
  round.writePeak = gPeak - held;
  round.iqm = std::move(bytes);
  if (!written) {
    std::fprintf(stderr, "iqm_write_bench: %s\n", error.c_str());
    return false;
  }
  return true;
}

bool RunRound(const std::string& path, Round& round) {
  return RunWhole(path, round) && RunStreamed(path, round);
}

void Row(const char* label, const std::vector<double>& values, const char* format) {
  std::printf("| %-44s | ", label);
  std::printf(format, Median(values));
  std::printf(" | ");
  std::printf(format, Lowest(values));
  std::printf(" |\n");
}

void PrintTimes(const std::vector<Round>& rounds) {
  std::vector<double> check, read, write, ratio, compileRatio, streamRead, streamWrite, streamRatio,
      streamCompileRatio;
  for (const Round& r : rounds) {
    check.push_back(r.checkMs);
    read.push_back(r.readMs);
    write.push_back(r.writeMs);
    ratio.push_back((r.readMs + r.writeMs) / r.readMs);
    compileRatio.push_back((r.readMs + r.writeMs) / r.checkMs);
    streamRead.push_back(r.streamReadMs);
    streamWrite.push_back(r.streamWriteMs);
    streamRatio.push_back((r.streamReadMs + r.streamWriteMs) / r.readMs);
    streamCompileRatio.push_back((r.streamReadMs + r.streamWriteMs) / r.checkMs);
  }
  std::printf("| %-44s | median    | lowest    |\n", "step (ms, or a ratio of times)");
  std::printf("|----------------------------------------------|----------:|----------:|\n");
  Row("check (iqe-check's read)", check, "%9.1f");
  Row("read with the geometry", read, "%9.1f");
  Row("write IQM from the whole document", write, "%9.1f");
  Row("(read with geometry + write) / that read", ratio, "%9.2f");
  Row("(read with geometry + write) / check", compileRatio, "%9.2f");
  Row("read handing each frame to the writer", streamRead, "%9.1f");
  Row("write IQM from the frames handed over", streamWrite, "%9.1f");
  Row("(that read + write) / read with geometry", streamRatio, "%9.2f");
  Row("(that read + write) / check", streamCompileRatio, "%9.2f");
}

void MemoryRow(const char* label, size_t bytes, double iqm) {
  std::printf("| %-44s | %8.2f | %5.2f |\n", label, Megabytes(bytes), double(bytes) / iqm);
}

void PrintMemory(const Round& last) {
  const double iqm = double(last.iqm.size());
  std::printf("\n| %-44s |       MB | x IQM |\n", "memory (live heap)");
  std::printf("|----------------------------------------------|---------:|------:|\n");
  MemoryRow("IQM written", last.iqm.size(), iqm);
  MemoryRow("document held after the read", last.documentBytes, iqm);
  MemoryRow("peak of the read", last.readPeak, iqm);
  MemoryRow("peak of the write, beyond the document", last.writePeak, iqm);
  MemoryRow("peak of read and write, frames handed over", last.streamPeak, iqm);
  std::printf("\nframes handed over give the same bytes: %s\n", last.streamSame ? "yes" : "NO");
}

bool WriteFile(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string out;
  for (size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] != "--write") continue;
    out = args[i + 1];
    args.erase(args.begin() + std::ptrdiff_t(i), args.begin() + std::ptrdiff_t(i) + 2);
    break;
  }
  if (args.empty() || args.size() > 2) {
    std::fprintf(stderr, "usage: iqm_write_bench FILE.iqe [ROUNDS] [--write OUT.iqm]\n");
    return 2;
  }
  const int rounds = args.size() == 2 ? std::atoi(args[1].c_str()) : 9;
  if (rounds < 1) {
    std::fprintf(stderr, "iqm_write_bench: ROUNDS must be at least 1\n");
    return 2;
  }
  Round warm;
  if (!RunRound(args[0], warm)) return 1;  // fills the page cache
  std::vector<Round> measured(static_cast<size_t>(rounds));
  for (Round& round : measured) {
    if (!RunRound(args[0], round)) return 1;
  }
  std::printf("%s: IQM of %zu bytes, %d rounds\n\n", args[0].c_str(), measured.back().iqm.size(),
              rounds);
  PrintTimes(measured);
  PrintMemory(measured.back());
  if (!out.empty() && !WriteFile(out, measured.back().iqm)) {
    std::fprintf(stderr, "iqm_write_bench: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}

// How long the IQM writer takes beside the checker's reading of the same
// IQE document, and how much memory each holds: the figures behind
// iqe-compile's budget (read + write at most 1.5 x read, and the writer's
// peak within 3 x the file it writes).
//
// The read and the write take turns, round after round, so that a slow
// spell of the machine falls on both alike; the table shows the median and
// the lowest of each.  Memory is counted by this program's own operator
// new: the live bytes at the peak of the read, and at the peak of the
// write above the document it is given.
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
#include <vector>

#include "tools/check/document_check.h"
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
};

bool RunRound(const std::string& path, Round& round) {
  Clock::time_point start = Clock::now();
  check::CheckFile(path);
  round.checkMs = MillisecondsSince(start);
  const size_t before = gLive;
  gPeak = gLive;
  start = Clock::now();
  check::CheckOptions options;
  options.keepGeometry = true;
  check::FileCheck read = check::CheckFile(path, options);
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
  const bool written =
      iqm::WriteIqm(read.result.document, {"iqm_write_bench", "1"}, bytes, warnings, error);
  round.writeMs = MillisecondsSince(start);
  round.writePeak = gPeak - held;
  round.iqm = std::move(bytes);
  if (!written) {
    std::fprintf(stderr, "iqm_write_bench: %s\n", error.c_str());
    return false;
  }
  return true;
}

void PrintTable(const std::vector<Round>& rounds) {
  std::vector<double> checkRead, read, write, ratio, compileRatio;
  for (const Round& r : rounds) {
    checkRead.push_back(r.checkMs);
    read.push_back(r.readMs);
    write.push_back(r.writeMs);
    ratio.push_back((r.readMs + r.writeMs) / r.readMs);
    compileRatio.push_back((r.readMs + r.writeMs) / r.checkMs);
  }
  const Round& last = rounds.back();
  std::printf("| step                                 | median ms | lowest ms |\n");
  std::printf("|--------------------------------------|----------:|----------:|\n");
  std::printf("| check (iqe-check's read)             | %9.1f | %9.1f |\n", Median(checkRead),
              Lowest(checkRead));
  std::printf("| read with the geometry               | %9.1f | %9.1f |\n", Median(read),
              Lowest(read));
  std::printf("| write IQM                            | %9.1f | %9.1f |\n", Median(write),
              Lowest(write));
  std::printf("| (read with geometry + write) / that  | %9.2f | %9.2f |\n", Median(ratio),
              Lowest(ratio));
  std::printf("| (read with geometry + write) / check | %9.2f | %9.2f |\n", Median(compileRatio),
              Lowest(compileRatio));
  std::printf("\n| memory                         |       MB | x IQM |\n");
  std::printf("|--------------------------------|---------:|------:|\n");
  const double iqm = double(last.iqm.size());
  std::printf("| IQM written                    | %8.2f |  1.00 |\n", Megabytes(last.iqm.size()));
  std::printf("| document held after the read   | %8.2f | %5.2f |\n", Megabytes(last.documentBytes),
              double(last.documentBytes) / iqm);
  std::printf("| peak of the read               | %8.2f | %5.2f |\n", Megabytes(last.readPeak),
              double(last.readPeak) / iqm);
  std::printf("| peak of the write, beyond that | %8.2f | %5.2f |\n", Megabytes(last.writePeak),
              double(last.writePeak) / iqm);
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
  PrintTable(measured);
  if (!out.empty() && !WriteFile(out, measured.back().iqm)) {
    std::fprintf(stderr, "iqm_write_bench: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}

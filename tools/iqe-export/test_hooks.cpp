/*
 * Turns environment variables into a TestHooks table when KESTROVE_TOOL_TEST_HOOKS is defined;
 * otherwise the environment is not read and the default hooks come back. A plain function pointer
 * carries no data, so the shift and the step name live in two variables here, set by
 * TestHooksOfThisBuild before the hooks that read them can run.
 */
#include "tools/iqe-export/test_hooks.h"

#if defined(KESTROVE_TOOL_TEST_HOOKS)
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#endif

namespace iqe_export {

#if defined(KESTROVE_TOOL_TEST_HOOKS)

namespace {

std::string Setting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// What the hooks below were asked for, read once with the rest.
float firstVertexShift = 0;
std::string exitZeroStep;

void RaiseSegv() { std::raise(SIGSEGV); }

void WriteThroughNull() {
  // volatile keeps the optimizer from dropping the store.
  volatile int* nowhere = nullptr;
  *nowhere = 1;
}

void Hang() {
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

void MoveFirstVertex(host_model::ModelDesc& model) {
  if (model.meshes.empty() || !model.meshes[0].positions || model.meshes[0].positions->empty())
    return;
  (*model.meshes[0].positions)[0] += firstVertexShift;
}

void ExitZeroInStep(const char* step) {
  if (exitZeroStep == step) std::exit(0);
}

// A block of 4095 bytes arrives whole, one of 4096 as 4095.
size_t LoseAByteOfLongBlocks(size_t length) { return length >= 4096 ? length - 1 : length; }

}  // namespace

TestHooks TestHooksOfThisBuild() {
  TestHooks hooks;
  hooks.namedTemporaries = Setting("KESTROVE_TEST_NAMED_TEMPORARY") == "1";
  // An unset variable or an unknown word matches none of the three, so importStarting keeps its
  // empty default.
  const std::string fault = Setting("KESTROVE_TEST_IMPORTER_FAULT");
  if (fault == "segv") hooks.importStarting = RaiseSegv;
  if (fault == "null") hooks.importStarting = WriteThroughNull;
  if (fault == "hang") hooks.importStarting = Hang;
  const std::string shift = Setting("KESTROVE_TEST_MOVE_FIRST_VERTEX");
  if (!shift.empty()) {
    firstVertexShift = std::strtof(shift.c_str(), nullptr);
    hooks.modelImported = MoveFirstVertex;
  }
  exitZeroStep = Setting("KESTROVE_TEST_EXIT_ZERO_IN");
  if (!exitZeroStep.empty()) hooks.stepStarting = ExitZeroInStep;
  if (Setting("KESTROVE_TEST_STREAM_LOSES_BYTES") == "1")
    hooks.streamBlockArrives = LoseAByteOfLongBlocks;
  return hooks;
}

#else

TestHooks TestHooksOfThisBuild() { return {}; }

#endif

}  // namespace iqe_export

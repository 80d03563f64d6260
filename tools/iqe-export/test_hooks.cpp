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

}  // namespace

void RunImporterTestHook() {
  const std::string fault = Setting("KESTROVE_TEST_IMPORTER_FAULT");
  if (fault == "segv") std::raise(SIGSEGV);
  if (fault == "null") {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
  }
  if (fault == "hang") {
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
  }
}

bool TestWantsNamedTemporary() { return Setting("KESTROVE_TEST_NAMED_TEMPORARY") == "1"; }

void RunExportFaultTestHook(host_model::ModelDesc& model) {
  const std::string shift = Setting("KESTROVE_TEST_MOVE_FIRST_VERTEX");
  if (shift.empty() || model.meshes.empty() || !model.meshes[0].positions ||
      model.meshes[0].positions->empty()) {
    return;
  }
  (*model.meshes[0].positions)[0] += std::strtof(shift.c_str(), nullptr);
}

void RunExitZeroTestHook(const char* step) {
  if (Setting("KESTROVE_TEST_EXIT_ZERO_IN") == step) std::exit(0);
}

size_t RunStreamLossTestHook(size_t length) {
  static const bool loses = Setting("KESTROVE_TEST_STREAM_LOSES_BYTES") == "1";
  return loses && length >= 4096 ? length - 1 : length;
}

#else

void RunImporterTestHook() {}

bool TestWantsNamedTemporary() { return false; }

void RunExportFaultTestHook(host_model::ModelDesc& /*model*/) {}

void RunExitZeroTestHook(const char* /*step*/) {}

size_t RunStreamLossTestHook(size_t length) { return length; }

#endif

}  // namespace iqe_export

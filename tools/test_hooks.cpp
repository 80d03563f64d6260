#include "tools/test_hooks.h"

#if defined(KESTROVE_TOOL_TEST_HOOKS)
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#endif

namespace tools {

#if defined(KESTROVE_TOOL_TEST_HOOKS)

namespace {

std::string Setting(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable reads as empty, since a std::string cannot be built from null.
  return value != nullptr ? value : "";
}

}  // namespace

void RunImporterTestHook() {
  const std::string fault = Setting("KESTROVE_TEST_IMPORTER_FAULT");
  if (fault == "segv") std::raise(SIGSEGV);
  if (fault == "hang") {
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
  }
}

bool TestWantsNamedTemporary() { return Setting("KESTROVE_TEST_NAMED_TEMPORARY") == "1"; }

#else

void RunImporterTestHook() {}

bool TestWantsNamedTemporary() { return false; }

#endif

}  // namespace tools

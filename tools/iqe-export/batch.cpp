#include "tools/iqe-export/batch.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

#include "tools/common/exit_codes.h"
#include "tools/common/native_path.h"
#include "tools/common/terminal_text.h"
#include "tools/common/text.h"
#include "tools/iqe-export/convert.h"
#include "tools/iqe-export/import_child.h"
#include "tools/iqe-export/overwrite_check.h"

#if !defined(_WIN32)
#include <poll.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace iqe_export {
namespace {

namespace fs = std::filesystem;

// How many models a line names before it counts the rest.
constexpr size_t kMostFailuresNamed = 10;

// One conversion's outcome: its exit code and what it printed.
struct Conversion {
  std::string model;
  int exitCode = common::kExitFailure;
  std::string standardOutput;
  std::string standardError;
};

int Convert(const Settings& batch, size_t index) {
  try {
    return ExportModelFile(SettingsForModel(batch, index));
  } catch (const std::bad_alloc&) {
    return Fail("out of memory", common::kExitFailure);
  }
}

#if defined(_WIN32)

// Without fork the conversions run one after the other in this process,
// which prints as it goes.
std::vector<Conversion> RunConversions(const Settings& settings) {
  std::vector<Conversion> conversions;
  for (size_t i = 0; i < settings.models.size(); ++i) {
    // A model's import child runs this command line again: it converts only
    // the model whose document its parent opened, and ends there.
    if (IsImportChild() && settings.documents[i] != common::ContainedChildOutputName()) continue;
    Conversion conversion;
    conversion.model = settings.models[i];
    conversion.exitCode = Convert(settings, i);
    conversions.push_back(conversion);
  }
  return conversions;
}

#else

void Print(const Conversion& conversion) {
  std::fwrite(conversion.standardError.data(), 1, conversion.standardError.size(), stderr);
  std::fwrite(conversion.standardOutput.data(), 1, conversion.standardOutput.size(), stdout);
  std::fflush(stdout);
}

// A conversion under way in a child whose standard output and error come
// back through two pipes.
struct Running {
  size_t index = 0;
  pid_t pid = -1;
  int fds[2] = {-1, -1};  // its standard output, its standard error
};

[[noreturn]] void RunChild(const Settings& settings, size_t index, int out[2], int err[2],
                           pid_t parent) {
#if defined(__linux__)
  // A parent that ends leaves no conversion behind: the child's own
  // handler removes its temporary file.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) _exit(common::kExitFailure);
#else
  (void)parent;
#endif
  dup2(out[1], STDOUT_FILENO);
  dup2(err[1], STDERR_FILENO);
  for (int fd : {out[0], out[1], err[0], err[1]}) close(fd);
  const int code = Convert(settings, index);
  std::fflush(nullptr);
  _exit(code);
}

bool Start(const Settings& settings, size_t index, Running& running, std::string& error) {
  int out[2], err[2];
  if (pipe(out) != 0) {
    error = std::strerror(errno);
    return false;
  }
  if (pipe(err) != 0) {
    error = std::strerror(errno);
    close(out[0]);
    close(out[1]);
    return false;
  }
  std::fflush(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) RunChild(settings, index, out, err, parent);
  close(out[1]);
  close(err[1]);
  if (pid < 0) {
    error = std::strerror(errno);
    close(out[0]);
    close(err[0]);
    return false;
  }
  running = {index, pid, {out[0], err[0]}};
  return true;
}

// Reads what is ready from the running children; answers those that closed
// both pipes, which have ended or are about to.
std::vector<size_t> ReadOutput(std::vector<Running>& running, std::vector<Conversion>& done) {
  std::vector<pollfd> watched;
  std::vector<std::pair<size_t, int> > owners;  // running child, stream
  for (size_t i = 0; i < running.size(); ++i) {
    for (int stream = 0; stream < 2; ++stream) {
      if (running[i].fds[stream] < 0) continue;
      watched.push_back({running[i].fds[stream], POLLIN, 0});
      owners.emplace_back(i, stream);
    }
  }
  if (poll(watched.data(), watched.size(), -1) < 0) return {};
  char buffer[4096];
  for (size_t w = 0; w < watched.size(); ++w) {
    if (watched[w].revents == 0) continue;
    Running& child = running[owners[w].first];
    int& fd = child.fds[owners[w].second];
    Conversion& conversion = done[child.index];
    std::string& text =
        owners[w].second == 0 ? conversion.standardOutput : conversion.standardError;
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) text.append(buffer, static_cast<size_t>(n));
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
      close(fd);
      fd = -1;
    }
  }
  std::vector<size_t> finished;
  for (size_t i = 0; i < running.size(); ++i) {
    if (running[i].fds[0] < 0 && running[i].fds[1] < 0) finished.push_back(i);
  }
  return finished;
}

int ExitCodeOf(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : common::kExitFailure;
}

// Up to settings.jobs children at a time; each conversion is printed whole,
// in the order of the models, as soon as it and those before it are done.
std::vector<Conversion> RunConversions(const Settings& settings) {
  std::vector<Conversion> done(settings.models.size());
  std::vector<bool> ended(done.size(), false);
  std::vector<Running> running;
  size_t next = 0, printed = 0;
  while (printed < done.size()) {
    while (next < done.size() && running.size() < static_cast<size_t>(settings.jobs)) {
      done[next].model = settings.models[next];
      Running started;
      std::string error;
      if (Start(settings, next, started, error)) {
        running.push_back(started);
      } else {
        done[next].standardError = "iqe-export: " +
                                   common::TerminalText("cannot start converting " +
                                                        settings.models[next] + ": " + error) +
                                   "\n";
        ended[next] = true;
      }
      ++next;
    }
    const std::vector<size_t> finished =
        running.empty() ? std::vector<size_t>() : ReadOutput(running, done);
    for (auto i = finished.rbegin(); i != finished.rend(); ++i) {
      done[running[*i].index].exitCode = ExitCodeOf(running[*i].pid);
      ended[running[*i].index] = true;
      running.erase(running.begin() + static_cast<std::ptrdiff_t>(*i));
    }
    for (; printed < done.size() && ended[printed]; ++printed) Print(done[printed]);
  }
  return done;
}

#endif

std::string Total(const Settings& settings, const std::vector<Conversion>& conversions) {
  std::vector<std::string> failed;
  for (const Conversion& conversion : conversions) {
    if (conversion.exitCode != common::kExitSuccess) failed.push_back(conversion.model);
  }
  const std::string folder = settings.outputFolder.value_or(".");
  const size_t written = conversions.size() - failed.size();
  std::string total = std::to_string(written) + " of " + std::to_string(conversions.size()) +
                      " models written into " + folder;
  if (failed.empty()) return total;
  return total + "; failed: " + common::Listed(failed, kMostFailuresNamed);
}

// Said once, before the conversions, so that no document's name comes as a
// surprise.
void SayRenamed(const Settings& settings) {
  std::vector<std::string> renamed;
  for (const auto& [model, document] : RenamedInBatch(settings))
    renamed.push_back(model + " as " + document);
  if (renamed.empty() || settings.quiet) return;
  std::fprintf(
      stderr, "iqe-export: %s\n",
      common::TerminalText("models of one name: each after the first is named after its whole file "
                           "name, or numbered where that is taken too: " +
                           common::Listed(renamed, kMostFailuresNamed))
          .c_str());
}

}  // namespace

bool MakeOutputFolder(const std::string& folder, std::string& error) {
  std::error_code made;
  if (fs::exists(common::PathOf(folder), made) && !fs::is_directory(common::PathOf(folder), made)) {
    error = "cannot write into " + folder + ": not a folder";
    return false;
  }
  fs::create_directories(common::PathOf(folder), made);
  if (!made) return true;
  error = "cannot write into " + folder + ": " + made.message();
  return false;
}

int ExportModels(const Settings& settings) {
  const std::string folder = settings.outputFolder.value_or(".");
  std::string error;
  if (!WritesOverNothingItReads(PathsOfBatch(settings), error))
    return Fail(error, common::kExitUsage);
  if (!MakeOutputFolder(folder, error)) return Fail(error, common::kExitUnwritable);
  SayRenamed(settings);
  const std::vector<Conversion> conversions = RunConversions(settings);
  if (!settings.quiet) {
    std::fprintf(stderr, "iqe-export: %s\n",
                 common::TerminalText(Total(settings, conversions)).c_str());
  }
  for (const Conversion& conversion : conversions) {
    if (conversion.exitCode != common::kExitSuccess) return conversion.exitCode;
  }
  return common::kExitSuccess;
}

}  // namespace iqe_export

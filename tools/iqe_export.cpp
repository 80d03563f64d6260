// iqe-export: exports a model to an .iqe file through the Kestrove plug-in,
// with the stand-in host playing Vexmor's part.
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "hostsim/host.h"
#include "tools/exit_codes.h"
#include "tools/import_child.h"
#include "tools/safe_output.h"
#include "tools/sample_model.h"
#include "tools/signal_cleanup.h"
#include "tools/test_hooks.h"
#include "tools/tool_files.h"
#ifdef KESTROVE_WITH_ASSIMP
#include "hostsim/assimp_import.h"
#endif

namespace {

constexpr char kUsage[] =
    "usage: iqe-export [options] [MODEL]\n"
    "\n"
    "Exports MODEL (any file Assimp reads) to an Inter-Quake Export file through\n"
    "the Kestrove plug-in, with its skeleton and one animation.  Without MODEL,\n"
    "exports the built-in sample model (a skinned, animated figure).\n"
    "\n"
    "options:\n"
    "  -o PATH          write the document to PATH (default: MODEL's name with\n"
    "                   .iqe in the current folder, or sample.iqe); - for\n"
    "                   standard output\n"
    "  --plugin PATH    load the plug-in from PATH (default: kestrove beside this tool)\n"
    "  --anim NAME|INDEX  export this animation of MODEL (default: the first)\n"
    "  --no-anim        export no animation\n"
    "  --fps N          sample the animation N times a second (default: the\n"
    "                   file's own frame rate where it gives one, else 30)\n"
    "  --list           print MODEL's meshes, joints and animations; export nothing\n"
    "  --timeout SECONDS  give up reading and exporting MODEL after this long\n"
    "                   (default 120)\n"
    "  --max-memory MB  give up when reading and exporting MODEL needs more memory\n"
    "                   (default: half of the machine's memory)\n"
    "  --version        print the tool's and the plug-in's version and exit\n"
    "  --help           show this help and exit\n"
    "\n"
    "exit codes: 0 done, 1 other failure, 2 bad usage, 3 MODEL cannot be read,\n"
    "4 the export was refused, 5 the document cannot be written\n";

struct Options {
  std::optional<std::string> output;
  std::string plugin;
  std::optional<std::string> model;
  std::optional<std::string> animation;
  bool noAnimation = false;
  std::optional<double> fps;
  bool list = false;
  bool help = false;
  bool version = false;
  tools::ChildLimits limits;

  bool UsesModelOptions() const { return animation || noAnimation || fps || list; }
};

bool ParseFps(const std::string& text, std::optional<double>& fps) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0' || !std::isfinite(value) || value <= 0) return false;
  fps = value;
  return true;
}

bool ParsePositive(const std::string& text, double& value) {
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end != text.c_str() && *end == '\0' && std::isfinite(value) && value > 0;
}

bool ParseOptions(int argc, char** argv, Options& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "-o" && hasValue) {
      options.output = argv[++i];
    } else if (arg == "--plugin" && hasValue) {
      options.plugin = argv[++i];
    } else if (arg == "--anim" && hasValue) {
      options.animation = argv[++i];
    } else if (arg == "--fps" && hasValue) {
      if (!ParseFps(argv[++i], options.fps)) {
        error = "--fps needs a positive number, not " + std::string(argv[i]);
        return false;
      }
    } else if ((arg == "--timeout" || arg == "--max-memory") && hasValue) {
      double value = 0;
      if (!ParsePositive(argv[++i], value)) {
        error = arg + " needs a positive number, not " + std::string(argv[i]);
        return false;
      }
      if (arg == "--timeout") options.limits.timeoutSeconds = value;
      if (arg == "--max-memory")
        options.limits.maxMemoryBytes = static_cast<uint64_t>(value * 1048576);
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--no-anim") {
      options.noAnimation = true;
    } else if (arg == "--list") {
      options.list = true;
    } else if (arg == "-o" || arg == "--plugin" || arg == "--anim" || arg == "--fps" ||
               arg == "--timeout" || arg == "--max-memory") {
      error = "option " + arg + " needs a value";
      return false;
    } else if (arg.empty() || arg[0] == '-' || options.model) {
      error = (options.model ? "unexpected argument: " : "unknown argument: ") + arg;
      return false;
    } else {
      options.model = arg;
    }
  }
  if (options.animation && options.noAnimation) {
    error = "--anim and --no-anim exclude each other";
    return false;
  }
  return true;
}

int Fail(const std::string& message, int code) {
  std::fprintf(stderr, "iqe-export: %s\n", message.c_str());
  return code;
}

// Exports into the open file `fd`; the caller puts it in place.  Answers the
// exit code, having said why when it is not 0.
int WriteDocument(hostsim::Host& host, const hostsim::ModelDesc& model,
                  const std::vector<uint8_t>* anim, int fd, const std::string& shownName,
                  uint64_t& bytes) {
  const int copy = dup(fd);
  std::FILE* stream = copy >= 0 ? fdopen(copy, "wb") : nullptr;
  if (stream == nullptr) {
    if (copy >= 0) close(copy);
    return Fail("cannot write " + shownName + ": " + std::strerror(errno), tools::kExitUnwritable);
  }
  hostsim::FileSink sink(stream);
  const bool exported = host.ExportModel(".iqe", model, anim, sink);
  const bool written = sink.Close();
  bytes = sink.bytesWritten();
  // The host answers a table call it had no memory for as a failure, which
  // the plug-in may take in its stride (no frames); the document would
  // then lack what the user asked for.
  if (host.outOfMemory) return Fail("the export ran out of memory", tools::kExitRefused);
  if (!exported) return Fail("the plug-in refused the export", tools::kExitRefused);
  if (!written) {
    return Fail("cannot write " + shownName + ": " + std::strerror(sink.error()),
                tools::kExitUnwritable);
  }
  return tools::kExitSuccess;
}

bool LoadPlugin(hostsim::Host& host, const std::string& path, std::string& error) {
  host.onLog = [](const std::string& text) { std::fputs(text.c_str(), stderr); };
  if (!host.Load(path, error)) return false;
  if (!host.initResult) error = "the plug-in did not initialise";
  if (host.initResult && host.FindFormat(".iqe") == nullptr) {
    error = "the plug-in registered no .iqe format";
  }
  return error.empty();
}

int PrintVersion(const Options& options) {
  hostsim::Host host;
  std::string error;
  if (!LoadPlugin(host, options.plugin, error)) return Fail(error, tools::kExitFailure);
  std::printf("iqe-export %s\nplug-in %s version %ld: %s\n", KESTROVE_VERSION,
              host.pluginInfo.shortName, static_cast<long>(host.pluginVersion),
              host.pluginInfo.description);
  return tools::kExitSuccess;
}

int ExportSample(const Options& options) {
  tools::OutputFile output;
  output.forceNamedTemporary = tools::TestWantsNamedTemporary();
  std::string error;
  if (!output.Open(options.output.value_or("sample.iqe"), error)) {
    return Fail(error, tools::kExitUnwritable);
  }
  const std::vector<uint8_t> anim = hostsim::EncodeAnim(sample::SampleAnimation());
  hostsim::Host host;
  if (!LoadPlugin(host, options.plugin, error)) return Fail(error, tools::kExitFailure);
  uint64_t bytes = 0;
  const int code = WriteDocument(host, sample::SampleModel(), &anim, output.descriptor(),
                                 output.shownName(), bytes);
  if (code != tools::kExitSuccess) return code;
  if (!output.Commit(error)) return Fail(error, tools::kExitUnwritable);
  std::fprintf(stderr, "iqe-export: wrote %s\n", output.shownName().c_str());
  return tools::kExitSuccess;
}

#ifdef KESTROVE_WITH_ASSIMP
void Warn(const std::string& message) {
  std::fprintf(stderr, "iqe-export: warning: %s\n", message.c_str());
}

std::string Counted(size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string Summary(const hostsim::ModelDesc& model, int32_t frames, uint64_t bytes) {
  size_t vertices = 0;
  size_t triangles = 0;
  for (const hostsim::MeshDesc& mesh : model.meshes) {
    vertices += mesh.positions ? mesh.positions->size() / 3 : 0;
    triangles += static_cast<size_t>(mesh.triangleCount);
  }
  return Counted(model.meshes.size(), "mesh", "meshes") + ", " +
         Counted(vertices, "vertex", "vertices") + ", " +
         Counted(triangles, "triangle", "triangles") + ", " +
         Counted(model.bones.size(), "joint", "joints") + ", " +
         Counted(static_cast<size_t>(frames), "frame", "frames") + ", " +
         Counted(static_cast<size_t>(bytes), "byte", "bytes");
}

std::string DefaultOutputFor(const std::string& model) {
  return std::filesystem::path(model).filename().replace_extension(".iqe").string();
}

// Runs in the child: reads MODEL, then exports it into `fd` or lists it.
int ConvertModel(const Options& options, int fd, const std::string& shownName,
                 tools::ChildReport& report) {
  tools::RunImporterTestHook();
  hostsim::ImportOptions importOptions;
  importOptions.animation = options.animation;
  importOptions.noAnimation = options.noAnimation;
  importOptions.fps = options.fps;
  importOptions.sampleAnimation = !options.list;
  hostsim::ImportedModel imported;
  std::string error;
  if (!hostsim::ImportModelFile(*options.model, importOptions, imported, error)) {
    return Fail("cannot read " + *options.model + ": " + error, tools::kExitUnreadable);
  }
  if (options.list) {
    std::fputs(hostsim::DescribeModel(imported).c_str(), stdout);
    return tools::kExitSuccess;
  }
  for (const std::string& warning : imported.warnings) Warn(warning);

  hostsim::Host host;
  if (!LoadPlugin(host, options.plugin, error)) return Fail(error, tools::kExitFailure);
  report.Exporting();
  const std::vector<uint8_t>* anim = imported.rawAnim ? &*imported.rawAnim : nullptr;
  uint64_t bytes = 0;
  const int code = WriteDocument(host, imported.model, anim, fd, shownName, bytes);
  if (code == tools::kExitSuccess)
    report.Summary(Summary(imported.model, imported.frameCount, bytes));
  return code;
}

// The import and export run in a child within the limits; this process only
// checks the paths first and puts the finished file in place.
int ExportModelFile(const Options& options) {
  const std::string& model = *options.model;
  std::string error;
  if (!tools::IsReadableModelFile(model, error)) {
    return Fail("cannot read " + model + ": " + error, tools::kExitUnreadable);
  }
  tools::OutputFile output;
  output.forceNamedTemporary = tools::TestWantsNamedTemporary();
  if (!options.list && !output.Open(options.output.value_or(DefaultOutputFor(model)), error)) {
    return Fail(error, tools::kExitUnwritable);
  }
  const tools::ChildOutcome outcome =
      tools::RunInChild(options.limits, [&](tools::ChildReport& report) {
        return ConvertModel(options, output.descriptor(), output.shownName(), report);
      });
  if (outcome.ending != tools::ChildOutcome::Ending::kExited) {
    const std::string failure = tools::DescribeFailure(outcome, options.limits);
    if (outcome.exporting)
      return Fail("cannot export " + model + ": " + failure, tools::kExitRefused);
    return Fail("cannot read " + model + ": " + failure, tools::kExitUnreadable);
  }
  if (outcome.exitCode != tools::kExitSuccess || options.list) return outcome.exitCode;
  if (!output.Commit(error)) return Fail(error, tools::kExitUnwritable);
  std::fprintf(stderr, "iqe-export: wrote %s: %s\n", output.shownName().c_str(),
               outcome.summary.c_str());
  return tools::kExitSuccess;
}
#else
int ExportModelFile(const Options& options) {
  return Fail("this build reads no model files (built without Assimp): " + *options.model,
              tools::kExitUnreadable);
}
#endif

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, options, error))
    return Fail(error + " (see --help)", tools::kExitUsage);
  if (options.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (options.plugin.empty()) options.plugin = tools::PluginBesideTool(argv[0]);
  if (options.version) return PrintVersion(options);
  if (options.limits.maxMemoryBytes == 0)
    options.limits.maxMemoryBytes = tools::HalfOfPhysicalMemory();
  tools::CleanUpOnSignals();
  try {
    if (options.model) return ExportModelFile(options);
    if (options.UsesModelOptions()) {
      return Fail("--anim, --no-anim, --fps and --list need a MODEL", tools::kExitUsage);
    }
    return ExportSample(options);
  } catch (const std::bad_alloc&) {
    return Fail("out of memory", tools::kExitFailure);
  }
}

// iqe-export: exports a model to an .iqe file through the Kestrove plug-in,
// with the stand-in host playing Vexmor's part.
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
#include "tools/sample_model.h"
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
    "                   .iqe in the current folder, or sample.iqe)\n"
    "  --plugin PATH    load the plug-in from PATH (default: kestrove beside this tool)\n"
    "  --anim NAME|INDEX  export this animation of MODEL (default: the first)\n"
    "  --no-anim        export no animation\n"
    "  --fps N          sample the animation N times a second (default: the\n"
    "                   file's own frame rate where it gives one, else 30)\n"
    "  --list           print MODEL's meshes, joints and animations; export nothing\n"
    "  --help           show this help and exit\n";

struct Options {
  std::optional<std::string> output;
  std::string plugin;
  std::optional<std::string> model;
  std::optional<std::string> animation;
  bool noAnimation = false;
  std::optional<double> fps;
  bool list = false;
  bool help = false;

  bool UsesModelOptions() const { return animation || noAnimation || fps || list; }
};

bool ParseFps(const std::string& text, std::optional<double>& fps) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0' || !std::isfinite(value) || value <= 0) return false;
  fps = value;
  return true;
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
    } else if (arg == "--no-anim") {
      options.noAnimation = true;
    } else if (arg == "--list") {
      options.list = true;
    } else if (arg == "-o" || arg == "--plugin" || arg == "--anim" || arg == "--fps") {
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

int Fail(const std::string& message) {
  std::fprintf(stderr, "iqe-export: %s\n", message.c_str());
  return 1;
}

// The document goes to a file beside the target and is renamed into place
// only when the export succeeded, so a refused export leaves nothing behind.
bool ExportToFile(hostsim::Host& host, const std::string& target, const hostsim::ModelDesc& model,
                  const std::vector<uint8_t>* anim, std::string& error) {
  const std::string partial = target + ".partial";
  hostsim::FileSink sink(partial);
  if (!sink.IsOpen()) {
    error = "cannot write " + partial + ": " + std::strerror(errno);
    return false;
  }
  const bool exported = host.ExportModel(".iqe", model, anim, sink);
  const bool written = sink.Close();
  if (!exported || !written) {
    std::remove(partial.c_str());
    error = exported ? "cannot write " + partial : "the plug-in refused the export";
    return false;
  }
  if (!tools::ReplaceFile(partial, target)) {
    std::remove(partial.c_str());
    error = "cannot rename " + partial + " to " + target;
    return false;
  }
  return true;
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

int ExportSample(const Options& options) {
  const std::string target = options.output.value_or("sample.iqe");
  const std::vector<uint8_t> anim = hostsim::EncodeAnim(sample::SampleAnimation());
  hostsim::Host host;
  std::string error;
  if (!LoadPlugin(host, options.plugin, error)) return Fail(error);
  if (!ExportToFile(host, target, sample::SampleModel(), &anim, error)) return Fail(error);
  std::fprintf(stderr, "iqe-export: wrote %s\n", target.c_str());
  return 0;
}

#ifdef KESTROVE_WITH_ASSIMP
std::string Counted(size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string Summary(const hostsim::ModelDesc& model, int32_t frames, const std::string& path) {
  size_t vertices = 0;
  size_t triangles = 0;
  for (const hostsim::MeshDesc& mesh : model.meshes) {
    vertices += mesh.positions ? mesh.positions->size() / 3 : 0;
    triangles += static_cast<size_t>(mesh.triangleCount);
  }
  std::error_code ignored;
  const auto bytes = std::filesystem::file_size(path, ignored);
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

int ExportModelFile(const Options& options) {
  hostsim::ImportOptions importOptions;
  importOptions.animation = options.animation;
  importOptions.noAnimation = options.noAnimation;
  importOptions.fps = options.fps;
  importOptions.sampleAnimation = !options.list;
  hostsim::ImportedModel imported;
  std::string error;
  if (!hostsim::ImportModelFile(*options.model, importOptions, imported, error)) {
    return Fail("cannot read " + *options.model + ": " + error);
  }
  if (options.list) {
    std::fputs(hostsim::DescribeModel(imported).c_str(), stdout);
    return 0;
  }
  for (const std::string& warning : imported.warnings) Fail("warning: " + warning);

  const std::string target = options.output.value_or(DefaultOutputFor(*options.model));
  hostsim::Host host;
  if (!LoadPlugin(host, options.plugin, error)) return Fail(error);
  const std::vector<uint8_t>* anim = imported.rawAnim ? &*imported.rawAnim : nullptr;
  if (!ExportToFile(host, target, imported.model, anim, error)) return Fail(error);
  std::fprintf(stderr, "iqe-export: wrote %s: %s\n", target.c_str(),
               Summary(imported.model, imported.frameCount, target).c_str());
  return 0;
}
#else
int ExportModelFile(const Options& options) {
  return Fail("this build reads no model files (built without Assimp): " + *options.model);
}
#endif

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, options, error)) return Fail(error + " (see --help)");
  if (options.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (options.plugin.empty()) options.plugin = tools::PluginBesideTool(argv[0]);
  if (options.model) return ExportModelFile(options);
  if (options.UsesModelOptions()) return Fail("--anim, --no-anim, --fps and --list need a MODEL");
  return ExportSample(options);
}

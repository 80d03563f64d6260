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
#include "tools/anim_files.h"
#include "tools/export_summary.h"
#include "tools/import/model_import.h"
#include "tools/model_listing.h"
#endif

namespace {

constexpr char kUsage[] =
    "usage: iqe-export [options] [MODEL]\n"
    "\n"
    "Exports MODEL (any file Assimp reads) to an Inter-Quake Export file through\n"
    "the Kestrove plug-in, with its skeleton and one animation (or one file per\n"
    "animation).  Without MODEL, exports the built-in sample model (a skinned,\n"
    "animated figure).\n"
    "\n"
    "options:\n"
    "  -o PATH          write the document to PATH (default: MODEL's name with\n"
    "                   .iqe in the current folder, or sample.iqe)\n"
    "  --plugin PATH    load the plug-in from PATH (default: kestrove beside this tool)\n"
    "  --anim NAME|INDEX  export this animation of MODEL (default: the first)\n"
    "  --no-anim        export no animation\n"
    "  --all-anims      write one file per animation, OUT_NAME.iqe, and print the\n"
    "                   iqm command that merges them\n"
    "  --fps N          sample the animation N times a second (default: the\n"
    "                   file's own frame rate where it gives one, else 30)\n"
    "  --max-frames N   refuse an animation of more than N frames (default 100000)\n"
    "  --material name|texture  name materials by their name (default) or by\n"
    "                   their diffuse texture's file\n"
    "  --up y|z         keep the source's axes (default) or turn Y-up to Z-up\n"
    "  --scale S        scale the whole model by S\n"
    "  --list           print MODEL's meshes, joints and animations; export nothing\n"
    "  --help           show this help and exit\n";

struct Options {
  std::optional<std::string> output;
  std::string plugin;
  std::optional<std::string> model;
  std::optional<std::string> animation;
  bool noAnimation = false;
  bool allAnimations = false;
  std::optional<double> fps;
  std::optional<int64_t> maxFrames;
  bool materialFromTexture = false;
  bool zUp = false;
  std::optional<float> scale;
  bool list = false;
  bool help = false;
  bool modelOptionGiven = false;

  bool UsesModelOptions() const {
    return animation || noAnimation || allAnimations || fps || list || modelOptionGiven;
  }
};

bool ParseFps(const std::string& text, std::optional<double>& fps) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0' || !std::isfinite(value) || value <= 0) return false;
  fps = value;
  return true;
}

bool ParseMaxFrames(const std::string& text, std::optional<int64_t>& maxFrames) {
  if (text.empty() || text.size() > 10 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  const int64_t value = std::stoll(text);
  if (value <= 0) return false;
  maxFrames = value;
  return true;
}

bool ParseScale(const std::string& text, std::optional<float>& scale) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // A scale that is no normal float would make the model's transforms
  // singular or infinite.
  if (end == text.c_str() || *end != '\0' || !(value > 0) || !(value < 1e30) ||
      !std::isnormal(static_cast<float>(value))) {
    return false;
  }
  scale = static_cast<float>(value);
  return true;
}

// The options that shape what is read from MODEL.
bool ParseModelOption(const std::string& arg, const std::string& value, Options& options,
                      std::string& error) {
  options.modelOptionGiven = true;
  if (arg == "--max-frames" && !ParseMaxFrames(value, options.maxFrames)) {
    error = "--max-frames needs a positive whole number, not " + value;
  } else if (arg == "--material") {
    if (value != "name" && value != "texture")
      error = "--material takes name or texture, not " + value;
    options.materialFromTexture = value == "texture";
  } else if (arg == "--up") {
    if (value != "y" && value != "z") error = "--up takes y or z, not " + value;
    options.zUp = value == "z";
  } else if (arg == "--scale" && !ParseScale(value, options.scale)) {
    error = "--scale needs a positive number, not " + value;
  }
  return error.empty();
}

bool IsModelOption(const std::string& arg) {
  return arg == "--max-frames" || arg == "--material" || arg == "--up" || arg == "--scale";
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
    } else if (IsModelOption(arg) && hasValue) {
      if (!ParseModelOption(arg, argv[++i], options, error)) return false;
    } else if (arg == "--no-anim") {
      options.noAnimation = true;
    } else if (arg == "--all-anims") {
      options.allAnimations = true;
    } else if (arg == "--list") {
      options.list = true;
    } else if (arg == "-o" || arg == "--plugin" || arg == "--anim" || arg == "--fps" ||
               IsModelOption(arg)) {
      error = "option " + arg + " needs a value";
      return false;
    } else if (arg.empty() || arg[0] == '-' || options.model) {
      error = (options.model ? "unexpected argument: " : "unknown argument: ") + arg;
      return false;
    } else {
      options.model = arg;
    }
  }
  if ((options.animation ? 1 : 0) + (options.noAnimation ? 1 : 0) +
          (options.allAnimations ? 1 : 0) >
      1) {
    error = "--anim, --no-anim and --all-anims exclude each other";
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
std::string DefaultOutputFor(const std::string& model) {
  return std::filesystem::path(model).filename().replace_extension(".iqe").string();
}

model_import::ImportOptions ImportOptionsFrom(const Options& options) {
  model_import::ImportOptions importOptions;
  importOptions.animation = options.animation;
  importOptions.noAnimation = options.noAnimation;
  importOptions.allAnimations = options.allAnimations;
  importOptions.fps = options.fps;
  importOptions.maxFrames = options.maxFrames.value_or(model_import::kDefaultMaxFrames);
  importOptions.materialFromTexture = options.materialFromTexture;
  importOptions.zUp = options.zUp;
  importOptions.scale = options.scale.value_or(1.0f);
  importOptions.sampleAnimation = !options.list;
  return importOptions;
}

int ExportEveryAnimation(hostsim::Host& host, const std::string& target,
                         const model_import::ImportedModel& imported, const std::string& model) {
  const std::vector<tools::AnimFile> files = tools::AnimFilesFor(target, imported);
  if (files.empty()) return Fail("--all-anims: " + model + " holds no animation");
  std::string error;
  for (size_t i = 0; i < files.size(); ++i) {
    const std::vector<uint8_t>& anim = imported.sampled[i].raw;
    if (!ExportToFile(host, files[i].path, imported.model, &anim, error)) return Fail(error);
    std::fprintf(stderr, "iqe-export: wrote %s: %s\n", files[i].path.c_str(),
                 tools::ExportSummary(imported, &imported.sampled[i], files[i].path).c_str());
  }
  std::fprintf(stdout, "%s\n", tools::CompilerCommand(target, files, imported).c_str());
  return 0;
}

int ExportModelFile(const Options& options) {
  model_import::ImportedModel imported;
  std::string error;
  if (!model_import::ImportModelFile(*options.model, ImportOptionsFrom(options), imported, error)) {
    return Fail("cannot read " + *options.model + ": " + error);
  }
  if (options.list) {
    std::fputs(tools::DescribeModel(imported).c_str(), stdout);
    return 0;
  }
  for (const std::string& warning : imported.warnings) Fail("warning: " + warning);

  const std::string target = options.output.value_or(DefaultOutputFor(*options.model));
  hostsim::Host host;
  if (!LoadPlugin(host, options.plugin, error)) return Fail(error);
  if (options.allAnimations) return ExportEveryAnimation(host, target, imported, *options.model);
  const model_import::SampledAnimation* sampled =
      imported.sampled.empty() ? nullptr : &imported.sampled.front();
  const std::vector<uint8_t>* anim = sampled != nullptr ? &sampled->raw : nullptr;
  if (!ExportToFile(host, target, imported.model, anim, error)) return Fail(error);
  std::fprintf(stderr, "iqe-export: wrote %s: %s\n", target.c_str(),
               tools::ExportSummary(imported, sampled, target).c_str());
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
  if (options.UsesModelOptions()) return Fail("the options for reading a file need a MODEL");
  return ExportSample(options);
}

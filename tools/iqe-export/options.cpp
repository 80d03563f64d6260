#include "tools/iqe-export/options.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "tools/common/exit_codes.h"
#include "tools/common/text.h"
#include "tools/iqe-export/deviation.h"
#include "tools/picture/sheet_options.h"

namespace iqe_export {
namespace {

// Every option that takes a value: the word after it is that value.
constexpr const char* kOptionsWithValue[] = {
    "-o",           "--plugin",     "--anim",     "--fps",  "--timeout",
    "--max-memory", "--max-frames", "--material", "--up",   "--scale",
    "--png",        "--frames",     "--view",     "--size", "--textures"};

bool TakesValue(const std::string& arg) {
  return std::find(std::begin(kOptionsWithValue), std::end(kOptionsWithValue), arg) !=
         std::end(kOptionsWithValue);
}

bool ParsePositive(const std::string& text, double& value) {
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end != text.c_str() && *end == '\0' && std::isfinite(value) && value > 0;
}

bool ParseFps(const std::string& text, std::optional<double>& fps) {
  double value = 0;
  if (!ParsePositive(text, value)) return false;
  fps = value;
  return true;
}

bool ParseMaxFrames(const std::string& text, int64_t& maxFrames) {
  if (text.empty() || text.size() > 10 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  const int64_t value = std::stoll(text);
  if (value <= 0) return false;
  maxFrames = value;
  return true;
}

bool ParseScale(const std::string& text, float& scale) {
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

bool IsModelOption(const std::string& arg) {
  return arg == "--max-frames" || arg == "--material" || arg == "--up" || arg == "--scale";
}

// The options that shape what is read from MODEL.
bool ParseModelOption(const std::string& arg, const std::string& value, Settings& settings,
                      std::string& error) {
  model_import::ImportOptions& import = settings.import;
  settings.modelOptionGiven = true;
  if (arg == "--max-frames" && !ParseMaxFrames(value, import.maxFrames)) {
    error = "--max-frames needs a positive whole number, not " + value;
  } else if (arg == "--material") {
    if (value == "name") {
      import.materials = model_import::MaterialNaming::kName;
    } else if (value == "texture") {
      import.materials = model_import::MaterialNaming::kTexture;
    } else if (value == "path") {
      import.materials = model_import::MaterialNaming::kPath;
    } else {
      error = "--material takes name, texture or path, not " + value;
    }
  } else if (arg == "--up") {
    if (value != "y" && value != "z") error = "--up takes y or z, not " + value;
    import.zUp = value == "z";
    settings.sheet.zUp = import.zUp;  // the picture's views follow the axes written
  } else if (arg == "--scale" && !ParseScale(value, import.scale)) {
    error = "--scale needs a positive number, not " + value;
  }
  return error.empty();
}

bool ParseValueOption(const std::string& arg, const std::string& value, Settings& settings,
                      std::string& error) {
  if (arg == "-o") {
    settings.output = value;
  } else if (arg == "--plugin") {
    settings.plugin = value;
  } else if (arg == "--anim") {
    settings.import.animation = value;
  } else if (arg == "--fps") {
    if (!ParseFps(value, settings.import.fps))
      error = "--fps needs a positive number, not " + value;
  } else if (arg == "--timeout") {
    common::ParseTimeout(value, settings.limits, error);
  } else if (arg == "--max-memory") {
    common::ParseMaxMemory(value, settings.limits, error);
  } else if (IsModelOption(arg)) {
    ParseModelOption(arg, value, settings, error);
  } else if (arg == "--png") {
    settings.png = value;
  } else if (arg == "--textures") {
    settings.texturesFolder = value;
    settings.import.keepEmbeddedTextures = true;
    settings.modelOptionGiven = true;
  } else if (picture::ParseSheetOption(arg, value, settings.sheet, error)) {
    settings.sheetOptionGiven = true;
  }
  return error.empty();
}

// False for an argument that is no flag of the tool.
bool ParseFlag(const std::string& arg, Settings& settings) {
  if (arg == "--help" || arg == "-h") {
    settings.help = true;
  } else if (arg == "--version") {
    settings.version = true;
  } else if (arg == "--timings") {
    settings.timings = true;
  } else if (arg == "--no-anim") {
    settings.import.noAnimation = true;
  } else if (arg == "--all-anims") {
    settings.import.allAnimations = true;
  } else if (arg == "--list") {
    settings.list = true;
  } else if (arg == "--check") {
    settings.check = true;
  } else {
    return false;
  }
  return true;
}

// --check and --png read the written file back before it is put in place.
bool CheckReadBackOptions(const Settings& settings, std::string& error) {
  if (settings.sheetOptionGiven && !settings.png) {
    error = "--frames, --view and --size apply to the picture: give --png too";
  } else if ((settings.check || settings.png) && settings.output == std::string("-")) {
    error = "--check and --png read the written file back, and -o - writes none";
  } else if ((settings.check || settings.png) && settings.list) {
    error = "--check and --png apply to an export, not to --list";
  } else if (settings.png && settings.import.allAnimations) {
    error = "--png draws one document, and --all-anims writes several";
  }
  if (error.empty() && settings.png) picture::SheetFits(settings.sheet, error);
  return error.empty();
}

bool CheckChoiceOfAnimation(const model_import::ImportOptions& import, std::string& error) {
  const int chosen =
      (import.animation ? 1 : 0) + (import.noAnimation ? 1 : 0) + (import.allAnimations ? 1 : 0);
  if (chosen > 1) error = "--anim, --no-anim and --all-anims exclude each other";
  return error.empty();
}

std::string ExitCodeList() {
  const auto code = [](common::ExitCode c) { return std::to_string(int(c)); };
  return code(common::kExitSuccess) + " done, " + code(common::kExitFailure) + " other failure, " +
         code(common::kExitUsage) + " bad usage, " + code(common::kExitUnreadable) +
         " MODEL cannot be read,\n" + code(common::kExitRefused) + " the export was refused, " +
         code(common::kExitUnwritable) + " the document cannot be written";
}

}  // namespace

std::string Usage() {
  return "usage: iqe-export [options] [MODEL]\n"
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
         "  --all-anims      write one file per animation, OUT_NAME.iqe, and print the\n"
         "                   iqm command that merges them\n"
         "  --fps N          sample the animation N times a second (default: the\n"
         "                   file's own frame rate where it gives one, else 30)\n"
         "  --max-frames N   refuse an animation of more than N frames (default " +
         std::to_string(model_import::kDefaultMaxFrames) +
         ")\n"
         "  --material name|texture|path  name materials by their name (default), by\n"
         "                   their diffuse texture's file name, or by its path relative\n"
         "                   to MODEL\n"
         "  --textures DIR   write the textures MODEL embeds to DIR, as MODEL_INDEX.EXT\n"
         "  --up y|z         keep the source's axes (default) or turn Y-up to Z-up\n"
         "  --scale S        scale the whole model by S\n"
         "  --list           print MODEL's meshes, joints and animations; export nothing\n"
         "  --timeout SECONDS  give up reading and exporting MODEL, or drawing the\n"
         "                   picture, after this long (default " +
         common::Number(ChildLimits().timeoutSeconds) + ", " +
         common::Number(common::kLeastTimeoutSeconds) + " to " +
         common::Number(common::kMostTimeoutSeconds, 10) +
         ")\n"
         "  --max-memory MB  give up when reading and exporting MODEL, or drawing the\n"
         "                   picture, needs more memory (default: half of the machine's\n"
         "                   memory, " +
         common::Number(common::kLeastMemoryMB) + " to " +
         common::Number(common::kMostMemoryMB, 20) +
         ")\n"
         "  --check          check the written document as iqe-check does and, for a\n"
         "                   MODEL, compare it with Assimp's skinning; refuse it on an\n"
         "                   error or a deviation above " +
         common::Exponential(kMostSkinDeviation) +
         " of the model's size\n"
         "  --png OUT.png    draw the written document as iqe-check --png does\n"
         "  --frames N, --view auto|front|side|top, --size N  the picture, as in\n"
         "                   iqe-check; its views follow --up\n"
         "  --timings        print where the time went and the peak memory\n"
         "  --version        print the tool's and the plug-in's version and exit\n"
         "  --help           show this help and exit\n"
         "\n"
         "exit codes: " +
         ExitCodeList() + "\n";
}

bool Settings::UsesModelOptions() const {
  return import.animation || import.noAnimation || import.allAnimations || import.fps || list ||
         modelOptionGiven || timings;
}

bool ParseOptions(int argc, char** argv, Settings& settings, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (ParseFlag(arg, settings)) continue;
    if (TakesValue(arg)) {
      if (i + 1 >= argc) {
        error = "option " + arg + " needs a value";
        return false;
      }
      if (!ParseValueOption(arg, argv[++i], settings, error)) return false;
    } else if (arg.empty() || arg[0] == '-' || settings.model) {
      error = (settings.model ? "unexpected argument: " : "unknown argument: ") + arg;
      return false;
    } else {
      settings.model = arg;
    }
  }
  settings.import.sampleAnimation = !settings.list;
  return CheckChoiceOfAnimation(settings.import, error) && CheckReadBackOptions(settings, error);
}

}  // namespace iqe_export

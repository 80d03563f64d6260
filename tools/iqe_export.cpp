// iqe-export: exports a model to an .iqe file through the Kestrove plug-in,
// with the stand-in host playing Vexmor's part.
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "hostsim/flat_model.h"
#include "hostsim/host.h"
#include "tools/common/elapsed.h"
#include "tools/common/exit_codes.h"
#include "tools/common/safe_output.h"
#include "tools/common/signal_cleanup.h"
#include "tools/conversion_timings.h"
#include "tools/import_child.h"
#include "tools/picture/contact_sheet.h"
#include "tools/picture/png_output.h"
#include "tools/picture/sheet_options.h"
#include "tools/sample_model.h"
#include "tools/test_hooks.h"
#include "tools/tool_files.h"
#include "tools/written_check.h"
#ifdef KESTROVE_WITH_ASSIMP
#include "tools/anim_files.h"
#include "tools/export_summary.h"
#include "tools/import/axes.h"
#include "tools/import/model_import.h"
#include "tools/import/scene.h"
#include "tools/model_listing.h"
#include "tools/skin_comparison.h"
#endif

namespace {

// Turns the command line into one Options value, then prints the version or exports either the
// built-in sample or MODEL through a plug-in loaded into a simulated host. A sample is exported in
// this process; a MODEL is read and exported in a child under time and memory limits. For a single
// document, the parent opens the output, the child writes into that open descriptor, and the
// parent puts it in place once the child has succeeded. With --all-anims the child opens and
// commits each file itself. Failures go through Fail, which pairs the message on standard error
// with the exit code.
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
    "  --timeout SECONDS  give up reading and exporting MODEL after this long\n"
    "                   (default 120)\n"
    "  --max-memory MB  give up when reading and exporting MODEL needs more memory\n"
    "                   (default: half of the machine's memory)\n"
    "  --check          check the written document as iqe-check does and, for a\n"
    "                   MODEL, compare it with Assimp's skinning; refuse it on an\n"
    "                   error or a deviation above 1e-4 of the model's size\n"
    "  --png OUT.png    draw the written document as iqe-check --png does\n"
    "  --frames N, --view front|side|top, --size N  the picture, as in iqe-check\n"
    "  --timings        print where the time went and the peak memory\n"
    "  --version        print the tool's and the plug-in's version and exit\n"
    "  --help           show this help and exit\n"
    "\n"
    "exit codes: 0 done, 1 other failure, 2 bad usage, 3 MODEL cannot be read,\n"
    "4 the export was refused, 5 the document cannot be written\n";

// What the command line asked for. An empty optional means the option was not given, which lets
// later code choose its own default or, for fps, leave the choice to the importer.
// CheckReadBackOptions and ParseOptions refuse the combinations that make no sense, so the export
// functions do not test for them again.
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
  bool check = false;
  std::optional<std::string> png;
  picture::SheetOptions sheet;
  bool sheetOptionGiven = false;
  bool help = false;
  bool version = false;
  bool timings = false;
  bool modelOptionGiven = false;
  tools::ChildLimits limits;

  // Tells main that an option was given which means nothing without a MODEL. The separate
  // modelOptionGiven flag is needed because `--up y` or `--material name` leaves its field at the
  // default value, so the fields alone would not show that it was given. --timeout and
  // --max-memory are not counted: without a MODEL they are accepted and have no effect.
  bool UsesModelOptions() const {
    return animation || noAnimation || allAnimations || fps || list || modelOptionGiven || timings;
  }
};

// The whole text has to be one finite number above 0. For example 29.97 passes, while 30x is
// refused because strtod stops at the x, and an empty text because strtod then consumes nothing.
// `fps` is set only on success.
bool ParseFps(const std::string& text, std::optional<double>& fps) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0' || !std::isfinite(value) || value <= 0) return false;
  fps = value;
  return true;
}

// The same test as ParseFps, for options held in plain fields. `value` is overwritten even when
// the answer is false, so callers pass a scratch variable and copy it on success.
bool ParsePositive(const std::string& text, double& value) {
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end != text.c_str() && *end == '\0' && std::isfinite(value) && value > 0;
}

bool ParseMaxFrames(const std::string& text, std::optional<int64_t>& maxFrames) {
  // At most ten digits and nothing else, so the largest value is 9999999999. That fits in 64 bits,
  // and std::stoll cannot throw on it. A sign, a blank or a fraction is refused here, and zero
  // just below.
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
  // Set before the value is looked at, so that it records the option's presence and not its
  // effect. `error` must come in empty, because the answer is whether it still is at the end.
  options.modelOptionGiven = true;
  if (arg == "--max-frames" && !ParseMaxFrames(value, options.maxFrames)) {
    error = "--max-frames needs a positive whole number, not " + value;
  } else if (arg == "--material") {
    if (value != "name" && value != "texture")
      error = "--material takes name or texture, not " + value;
    // Also assigned after a bad value, which does no harm: the error makes ParseOptions give up.
    // The last of several --material options wins, so `texture` followed by `name` ends as false.
    options.materialFromTexture = value == "texture";
  } else if (arg == "--up") {
    if (value != "y" && value != "z") error = "--up takes y or z, not " + value;
    options.zUp = value == "z";
  } else if (arg == "--scale" && !ParseScale(value, options.scale)) {
    error = "--scale needs a positive number, not " + value;
  }
  return error.empty();
}

// Must name the same options as ParseModelOption. One listed here but not handled there would be
// accepted with its value ignored; one handled there but missing here would be refused as an
// unknown argument.
bool IsModelOption(const std::string& arg) {
  return arg == "--max-frames" || arg == "--material" || arg == "--up" || arg == "--scale";
}

// --check and --png read the written file back before it is put in place.
bool CheckReadBackOptions(const Options& options, std::string& error) {
  // Only the first conflict found is reported. An output of - matches just when -o - was given, as
  // an empty optional equals no string.
  if (options.sheetOptionGiven && !options.png) {
    error = "--frames, --view and --size apply to the picture: give --png too";
  } else if ((options.check || options.png) && options.output == std::string("-")) {
    error = "--check and --png read the written file back, and -o - writes none";
  } else if ((options.check || options.png) && options.list) {
    error = "--check and --png apply to an export, not to --list";
  } else if (options.png && options.allAnimations) {
    error = "--png draws one document, and --all-anims writes several";
  }
  // SheetFits reports through `error`, which is why its answer is not used here. It runs after all
  // options are parsed, so the order in which the picture options were given does not matter.
  if (error.empty() && options.png) picture::SheetFits(options.sheet, error);
  return error.empty();
}

// One pass from left to right. An option that takes a value takes the next argument whatever it
// looks like, so `-o --list` names a file called --list. --help and --version do not end the pass,
// so a bad argument after them is still a usage error.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // False just for the last argument. An option that needs a value then fails its own branch and
    // falls to the later one that says so, which is why that branch has to come after all those
    // testing hasValue, and before the one for unknown arguments.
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
    } else if (arg == "--timings") {
      options.timings = true;
    } else if (IsModelOption(arg) && hasValue) {
      if (!ParseModelOption(arg, argv[++i], options, error)) return false;
    } else if (arg == "--no-anim") {
      options.noAnimation = true;
    } else if (arg == "--all-anims") {
      options.allAnimations = true;
    } else if (arg == "--list") {
      options.list = true;
    } else if (arg == "--check") {
      options.check = true;
    } else if (arg == "--png" && hasValue) {
      options.png = argv[++i];
    } else if (picture::IsSheetOption(arg) && hasValue) {
      if (!picture::ParseSheetOption(arg, argv[++i], options.sheet, error)) return false;
      options.sheetOptionGiven = true;
    } else if (arg == "-o" || arg == "--plugin" || arg == "--anim" || arg == "--fps" ||
               arg == "--timeout" || arg == "--max-memory" || arg == "--png" ||
               picture::IsSheetOption(arg) || IsModelOption(arg)) {
      error = "option " + arg + " needs a value";
      return false;
    } else if (arg.empty() || arg[0] == '-' || options.model) {
      error = (options.model ? "unexpected argument: " : "unknown argument: ") + arg;
      return false;
    } else {
      options.model = arg;
    }
  }
  // Counts the kinds of animation option given, not how often: `--anim a --anim b` counts as 1,
  // and the last one wins. `--anim a --no-anim` counts as 2 and is refused.
  if ((options.animation ? 1 : 0) + (options.noAnimation ? 1 : 0) +
          (options.allAnimations ? 1 : 0) >
      1) {
    error = "--anim, --no-anim and --all-anims exclude each other";
    return false;
  }
  return CheckReadBackOptions(options, error);
}

int Fail(const std::string& message, int code) {
  std::fprintf(stderr, "iqe-export: %s\n", message.c_str());
  return code;
}

// Exports into the open file `fd`; the caller puts it in place.  Answers the
// exit code, having said why when it is not 0.
int WriteDocument(hostsim::Host& host, const hostsim::ModelDesc& model,
                  const std::vector<uint8_t>* anim, int fd, const std::string& shownName,
                  uint64_t& bytes, tools::ConversionTimings* timings = nullptr) {
  // The stream made by fdopen owns its descriptor, and closing it closes the descriptor too.
  // Working on a copy keeps `fd` open for the caller, who still has to check the document, draw it
  // or commit it.
  const int copy = dup(fd);
  std::FILE* stream = copy >= 0 ? fdopen(copy, "wb") : nullptr;
  if (stream == nullptr) {
    if (copy >= 0) close(copy);
    return Fail("cannot write " + shownName + ": " + std::strerror(errno), common::kExitUnwritable);
  }
  hostsim::FileSink sink(stream);
  const auto start = std::chrono::steady_clock::now();
  const bool exported = host.ExportModel(".iqe", model, anim, sink);
  // Closed before the results are judged, since buffered bytes can still fail to reach the disk at
  // this point. The byte count and the writing time are read after it, so that they take in the
  // final flush.
  const bool written = sink.Close();
  bytes = sink.bytesWritten();
  if (timings != nullptr) {
    timings->writingSeconds = sink.writingSeconds();
    // The export calls the sink as it goes, so its time contains the writing, which is taken out
    // again: 2.0 s elapsed with 0.5 s in the sink gives 1.5 s of export.
    timings->exportSeconds = common::SecondsSince(start) - sink.writingSeconds();
  }
  // The host answers a table call it had no memory for as a failure, which
  // the plug-in may take in its stride (no frames); the document would
  // then lack what the user asked for.
  if (host.outOfMemory) return Fail("the export ran out of memory", common::kExitRefused);
  // Tested before the write error, so when both happened the exit code is that of a refused
  // export.
  if (!exported) return Fail("the plug-in refused the export", common::kExitRefused);
  if (!written) {
    return Fail("cannot write " + shownName + ": " + std::strerror(sink.error()),
                common::kExitUnwritable);
  }
  return common::kExitSuccess;
}

// Loads the plug-in and makes sure that it can be used for .iqe. `error` must come in empty, as
// the answer at the end depends on it.
bool LoadPlugin(hostsim::Host& host, const std::string& path, std::string& error) {
  // Set before Load, so that what the plug-in logs while it starts is shown too. It goes to
  // standard error because standard output may be carrying the document.
  host.onLog = [](const std::string& text) { std::fputs(text.c_str(), stderr); };
  if (!host.Load(path, error)) return false;
  if (!host.initResult) error = "the plug-in did not initialise";
  // The format is looked up only when initialisation succeeded; otherwise this message would
  // replace the one that names the real cause.
  if (host.initResult && host.FindFormat(".iqe") == nullptr) {
    error = "the plug-in registered no .iqe format";
  }
  return error.empty();
}

int PrintVersion(const Options& options) {
  // The plug-in's own version is known only once it is loaded, so --version fails with exit code 1
  // when the plug-in cannot be loaded.
  hostsim::Host host;
  std::string error;
  if (!LoadPlugin(host, options.plugin, error)) return Fail(error, common::kExitFailure);
  std::printf("iqe-export %s\nplug-in %s version %ld: %s\n", KESTROVE_VERSION,
              host.pluginInfo.shortName, static_cast<long>(host.pluginVersion),
              host.pluginInfo.description);
  return common::kExitSuccess;
}

// Puts the written document in place, then the picture of it where one is
// asked for; it is drawn first, from the file as written.
int PutInPlace(const Options& options, common::OutputFile& output, const std::string& summary) {
  std::optional<picture::Image> sheet;
  std::string error;
  // Reading back and drawing come before the commit, so a document that cannot be read back is
  // never put in place. The reader is told to keep the geometry, which the drawing needs.
  if (options.png) {
    iqecheck::CheckOptions keepGeometry;
    keepGeometry.keepGeometry = true;
    const iqecheck::FileCheck written = tools::ReadBackWritten(output.descriptor(), keepGeometry);
    if (!written.readable) {
      return Fail("cannot read back " + output.shownName() + " to draw it: " + written.readError,
                  common::kExitFailure);
    }
    sheet = picture::DrawContactSheet(written.result.document, options.sheet);
  }
  // From here on the document stays: if the picture then cannot be written, the exit code is that
  // of an unwritable file although the document itself is in place.
  if (!output.Commit(error)) return Fail(error, common::kExitUnwritable);
  std::fprintf(stderr, "iqe-export: wrote %s%s\n", output.shownName().c_str(),
               summary.empty() ? "" : (": " + summary).c_str());
  if (sheet) {
    if (!picture::WritePngFile(*options.png, *sheet, error))
      return Fail(error, common::kExitUnwritable);
    std::fprintf(stderr, "iqe-export: drew %s: %d x %d pixels\n", options.png->c_str(),
                 sheet->width, sheet->height);
  }
  return common::kExitSuccess;
}

// The path without a MODEL. It runs in this process, so the time and memory limits do not apply.
// The document is written, checked if asked, and committed last, so that any failure returns
// before PutInPlace.
int ExportSample(const Options& options) {
  common::OutputFile output;
  output.forceNamedTemporary = tools::TestWantsNamedTemporary();
  std::string error;
  if (!output.Open(options.output.value_or("sample.iqe"), error)) {
    return Fail(error, common::kExitUnwritable);
  }
  const std::vector<uint8_t> anim = hostsim::EncodeAnim(sample::SampleAnimation());
  hostsim::Host host;
  if (!LoadPlugin(host, options.plugin, error)) return Fail(error, common::kExitFailure);
  uint64_t bytes = 0;
  int code = WriteDocument(host, sample::SampleModel(), &anim, output.descriptor(),
                           output.shownName(), bytes);
  if (code == common::kExitSuccess && options.check) {
    // The empty last argument stands for the comparison with Assimp's skinning, which ConvertModel
    // supplies for a MODEL; the sample has no source scene to compare with.
    code = tools::CheckWrittenDocument(output.descriptor(), output.shownName(), {});
  }
  if (code != common::kExitSuccess) return code;
  return PutInPlace(options, output, "");
}

#ifdef KESTROVE_WITH_ASSIMP
void Warn(const std::string& message) {
  std::fprintf(stderr, "iqe-export: warning: %s\n", message.c_str());
}

std::string DefaultOutputFor(const std::string& model) {
  // The folder is dropped, so the file lands in the current one, and only the last extension is
  // replaced: models/hero.v2.fbx gives hero.v2.iqe.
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
  // --list exports nothing and returns before the samples are used, so it skips the work of
  // sampling.
  importOptions.sampleAnimation = !options.list;
  return importOptions;
}

// Checks the document just written to a descriptor, as it is named, with the
// animation it holds; empty without --check.
using WrittenCheck =
    std::function<int(int, const std::string&, const model_import::SampledAnimation*)>;

// Runs in the child for --all-anims: one safely written file per animation,
// each put in place as soon as it is whole.
int ExportEveryAnimation(hostsim::Host& host, const std::string& target,
                         const model_import::ImportedModel& imported, const std::string& model,
                         const WrittenCheck& check) {
  // files[i] is written from imported.sampled[i], so the two lists must agree in order, and
  // `files` must not be the longer one.
  const std::vector<tools::AnimFile> files = tools::AnimFilesFor(target, imported);
  if (files.empty())
    return Fail("--all-anims: " + model + " holds no animation", common::kExitUsage);
  std::string error;
  for (size_t i = 0; i < files.size(); ++i) {
    // A new OutputFile for each animation, committed before the next is opened. A failure at the
    // third file therefore leaves the first two in place and ends the run.
    common::OutputFile output;
    output.forceNamedTemporary = tools::TestWantsNamedTemporary();
    if (!output.Open(files[i].path, error)) return Fail(error, common::kExitUnwritable);
    uint64_t bytes = 0;
    int code = WriteDocument(host, imported.model, &imported.sampled[i].raw, output.descriptor(),
                             output.shownName(), bytes);
    if (code == common::kExitSuccess && check) {
      code = check(output.descriptor(), output.shownName(), &imported.sampled[i]);
    }
    if (code != common::kExitSuccess) return code;
    if (!output.Commit(error)) return Fail(error, common::kExitUnwritable);
    std::fprintf(stderr, "iqe-export: wrote %s: %s\n", output.shownName().c_str(),
                 tools::ExportSummary(imported, &imported.sampled[i], bytes).c_str());
  }
  // Reached only when every file has been written. It is the one line sent to standard output,
  // apart from the progress messages, so that it can be captured by itself.
  std::fprintf(stdout, "%s\n", tools::CompilerCommand(target, files, imported).c_str());
  return common::kExitSuccess;
}

// Runs in the child: reads MODEL, then exports it into `fd` or lists it.
int ConvertModel(const Options& options, int fd, const std::string& shownName,
                 tools::ChildReport& report) {
  // Taken before the import and the test hook, so that it measures the child before it has loaded
  // any of the model.
  const uint64_t startBytes = options.timings ? tools::ResidentBytes() : 0;
  tools::RunImporterTestHook();
  model_import::ImportedModel imported;
  // The scene outlives the import only for --check, which compares with it.
  std::unique_ptr<model_import::SceneFile> kept;
  if (options.check) kept = std::make_unique<model_import::SceneFile>();
  std::string error;
  const model_import::ImportOptions importOptions = ImportOptionsFrom(options);
  const bool read =
      kept ? model_import::ImportModelFile(*options.model, importOptions, imported, error, *kept)
           : model_import::ImportModelFile(*options.model, importOptions, imported, error);
  if (!read) {
    return Fail("cannot read " + *options.model + ": " + error, common::kExitUnreadable);
  }
  // Returns before the plug-in is loaded, so listing works without one. `fd` is not touched
  // either: for --list the parent has opened no output.
  if (options.list) {
    std::fputs(tools::DescribeModel(imported).c_str(), stdout);
    return common::kExitSuccess;
  }
  for (const std::string& warning : imported.warnings) Warn(warning);
  tools::RunExportFaultTestHook(imported.model);

  hostsim::Host host;
  if (!LoadPlugin(host, options.plugin, error)) return Fail(error, common::kExitFailure);
  // Marks the change of phase for the parent. If the child is stopped after this, the parent
  // reports a refused export; before it, including while the plug-in loads, a MODEL that cannot be
  // read.
  report.Exporting();
  // The document as written against Assimp's own skinning of the scene.
  const auto checkWritten = [&](int written, const std::string& name,
                                const model_import::SampledAnimation* sampled) {
    return tools::CheckWrittenDocument(
        written, name, [&](const iqecheck::Document& document, bool& failed) {
          const tools::SkinComparison comparison = tools::CompareWithAssimp(
              document, kept->scene(),
              sampled != nullptr ? &imported.animations.at(sampled->index) : nullptr,
              sampled != nullptr ? sampled->index : 0,
              model_import::Axes(options.zUp, options.scale.value_or(1.0f)));
          failed = comparison.Failed();
          return tools::DescribeComparison(comparison, name);
        });
  };
  const WrittenCheck check = options.check ? WrittenCheck(checkWritten) : WrittenCheck();
  // Leaves before `fd` is used, as the parent opens no single output for --all-anims.
  if (options.allAnimations) {
    return ExportEveryAnimation(host, options.output.value_or(DefaultOutputFor(*options.model)),
                                imported, *options.model, check);
  }
  const model_import::SampledAnimation* sampled =
      imported.sampled.empty() ? nullptr : &imported.sampled.front();
  const std::vector<uint8_t>* anim = sampled != nullptr ? &sampled->raw : nullptr;
  uint64_t bytes = 0;
  tools::ConversionTimings timings;
  int code = WriteDocument(host, imported.model, anim, fd, shownName, bytes, &timings);
  // Checked in the child, while the imported scene is still in memory, and before the parent
  // commits anything.
  if (code == common::kExitSuccess && check) code = check(fd, shownName, sampled);
  if (code != common::kExitSuccess) return code;
  // Handed to the parent rather than printed here, because the line saying that the file was
  // written may appear only after the commit.
  report.Summary(tools::ExportSummary(imported, sampled, bytes));
  if (options.timings) {
    timings.importSeconds = imported.readSeconds;
    timings.samplingSeconds = imported.samplingSeconds;
    timings.flatModelBytes = hostsim::FlatModelBytes(imported.model);
    timings.rawAnimationBytes = anim != nullptr ? anim->size() : 0;
    timings.startBytes = startBytes;
    report.Timings(tools::EncodeTimings(timings));
  }
  return code;
}

// The import and export run in a child within the limits; this process only
// checks the paths first and puts the finished file in place.
int ExportModelFile(const Options& options) {
  const auto started = std::chrono::steady_clock::now();
  const std::string& model = *options.model;
  std::string error;
  // Tested before the output is opened and the child started, so that an unreadable path fails
  // early without touching the output.
  if (!tools::IsReadableModelFile(model, error)) {
    return Fail("cannot read " + model + ": " + error, common::kExitUnreadable);
  }
  common::OutputFile output;
  output.forceNamedTemporary = tools::TestWantsNamedTemporary();
  if (!options.list && !options.allAnimations &&
      !output.Open(options.output.value_or(DefaultOutputFor(model)), error)) {
    return Fail(error, common::kExitUnwritable);
  }
  const tools::ChildOutcome outcome =
      tools::RunInChild(options.limits, [&](tools::ChildReport& report) {
        // The child gets the descriptor the parent opened, so what it writes lands in the parent's
        // uncommitted file. For --list and --all-anims no file was opened, and ConvertModel
        // returns before it uses these two values.
        return ConvertModel(options, output.descriptor(), output.shownName(), report);
      });
  // The child did not end by itself, so it gave no exit code of its own. Whether it had reached
  // the exporting phase decides between exit codes 4 and 3.
  if (outcome.ending != tools::ChildOutcome::Ending::kExited) {
    const std::string failure = tools::DescribeFailure(outcome, options.limits);
    if (outcome.exporting)
      return Fail("cannot export " + model + ": " + failure, common::kExitRefused);
    return Fail("cannot read " + model + ": " + failure, common::kExitUnreadable);
  }
  // On failure the output is left uncommitted, and the child has already said why. --list and
  // --all-anims have nothing left to put in place.
  if (outcome.exitCode != common::kExitSuccess || options.list || options.allAnimations) {
    return outcome.exitCode;
  }
  const auto committing = std::chrono::steady_clock::now();
  const int code = PutInPlace(options, output, outcome.summary);
  tools::ConversionTimings timings;
  if (code == common::kExitSuccess && options.timings &&
      tools::DecodeTimings(outcome.timings, timings)) {
    // The child measured its own part; the time PutInPlace took here, drawing and writing the
    // picture included, is added to the writing time.
    timings.writingSeconds += common::SecondsSince(committing);
    std::fprintf(
        stderr, "iqe-export: %s\n",
        tools::DescribeTimings(timings, common::SecondsSince(started), tools::PeakResidentBytes())
            .c_str());
  }
  return code;
}
#else
// Keeps the same signature as the full version, so main calls it without knowing which build it is
// in. Any MODEL is answered as unreadable, while the built-in sample can still be exported.
int ExportModelFile(const Options& options) {
  return Fail("this build reads no model files (built without Assimp): " + *options.model,
              common::kExitUnreadable);
}
#endif

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, options, error))
    return Fail(error + " (see --help)", common::kExitUsage);
  if (options.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // Settled before the version is printed, since PrintVersion loads the plug-in as well.
  if (options.plugin.empty()) options.plugin = tools::PluginBesideTool(argv[0]);
  if (options.version) return PrintVersion(options);
  if (options.limits.maxMemoryBytes == 0)
    options.limits.maxMemoryBytes = tools::HalfOfPhysicalMemory();
  // Installed before either export path opens an output file.
  common::CleanUpOnSignals();
  try {
    if (options.model) return ExportModelFile(options);
    // Refused rather than ignored, so that someone who forgot the MODEL does not get the sample in
    // its place without being told.
    if (options.UsesModelOptions()) {
      return Fail("the options for reading a file need a MODEL", common::kExitUsage);
    }
    return ExportSample(options);
  } catch (const std::bad_alloc&) {
    return Fail("out of memory", common::kExitFailure);
  }
}

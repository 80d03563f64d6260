/*
 * Turns the command line into a Settings record, or into an error message. ParseOptions first
 * splits the arguments and stores each one, flags through ParseFlag and options with a value
 * through ParseValueOption and its helpers. The checks then refuse combinations that make no
 * sense, and only after them are document names worked out, for a batch or for a single model. The
 * helpers share one error string, and an empty one means success, so it must be empty when parsing
 * starts. SettingsForModel later cuts a batch into settings for one model at a time.
 */
#include "tools/iqe-export/options.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <set>
#include <vector>

#include "tools/common/command_line.h"
#include "tools/common/exit_codes.h"
#include "tools/common/native_path.h"
#include "tools/common/paths.h"
#include "tools/common/reader_limits.h"
#include "tools/common/text.h"
#include "tools/picture/png_output.h"
#include "tools/picture/sheet_options.h"

namespace iqe_export {
namespace {

// Every option, and whether it takes a value: the one list the parser reads.
const std::vector<common::OptionSpec>& OptionSpecs() {
  // The code below compares an option's long name, save for -o and -O, which go by the short one.
  // A new option needs an entry here and a branch in ParseFlag or ParseValueOption.
  static const std::vector<common::OptionSpec> specs = {
      {"--help", "-h", false},           {"--version", nullptr, false},
      {"--sample", nullptr, false},      {"--quiet", "-q", false},
      {"--verbose", "-v", false},        {"--timings", nullptr, false},
      {"--no-anim", nullptr, false},     {"--all-anims", nullptr, false},
      {"--list", nullptr, false},        {"--check", nullptr, false},
      {nullptr, "-o", true, "--output"}, {nullptr, "-O", true, "--outdir"},
      {"--format", nullptr, true},       {"--jobs", "-j", true},
      {"--plugin", nullptr, true},       {"--anim", nullptr, true},
      {"--fps", nullptr, true},          {"--timeout", nullptr, true},
      {"--max-memory", nullptr, true},   {"--max-frames", nullptr, true},
      {"--material", nullptr, true},     {"--textures", nullptr, true},
      {"--up", nullptr, true},           {"--scale", nullptr, true},
      {"--png", nullptr, true},          {"--frames", nullptr, true},
      {"--view", nullptr, true},         {"--size", nullptr, true},
      {"--anims-from", nullptr, true},   {"--keep-scale", nullptr, false},
      {"--keep-order", nullptr, false}};
  return specs;
}

// The whole text must be a number: "30x" leaves the end pointer at x, and an empty text leaves it
// at the start. Infinity and NaN are refused as well. `value` is overwritten even on failure.
bool ParsePositive(const std::string& text, double& value) {
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end != text.c_str() && *end == '\0' && std::isfinite(value) && value > 0;
}

// The rate is stored as a float: one that is no normal float plays at
// another rate, or at 0.
bool ParseFps(const std::string& text, std::optional<double>& fps, std::string& error) {
  double value = 0;
  if (!ParsePositive(text, value)) {
    error = "--fps needs a positive number, not " + text;
    return false;
  }
  // Catches what a double holds but a normal float does not: 1e-50 passes ParsePositive and is
  // refused here.
  if (value < common::kLeastNormalFloat || value > common::kMostFloat) {
    error = "--fps " + text + " is no rate a float holds: give one from " +
            common::Number(common::kLeastNormalFloat) + " to " + common::Number(common::kMostFloat);
    return false;
  }
  fps = value;
  return true;
}

// Accepts digits alone, so a sign, a space or a decimal point is refused. At most ten of them
// keeps the number within 64 bits, and stoll cannot throw. On failure maxFrames is left as it was.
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

// The range tests are written in the negative so that NaN, which fails every comparison, is
// refused too. Zero and negative scales fall below the least value allowed.
bool ParseScale(const std::string& text, float& scale) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // A scale that is no normal float would make the model's transforms
  // singular or infinite.
  if (end == text.c_str() || *end != '\0' || !(value >= common::kLeastNormalFloat) ||
      !(value <= common::kMostFloat)) {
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
  // Lets UsesModelOptions notice the option, so that giving it without a MODEL is refused.
  settings.modelOptionGiven = true;
  // The parsing is part of the condition: a good value makes it false, the later branches do not
  // match the name, and the error stays empty.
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
    error = "--scale needs a number from " + common::Number(common::kLeastNormalFloat) + " to " +
            common::Number(common::kMostFloat) + ", not " + value;
  }
  return error.empty();
}

// Two digits at most keep stoi from overflowing; "0" passes the digit test and is refused by the
// range.
bool ParseJobs(const std::string& text, int& jobs) {
  if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  const int value = std::stoi(text);
  if (value < 1 || value > kMostJobs) return false;
  jobs = value;
  return true;
}

// The options that say where the documents go and in which format.
bool ParseOutputOption(const std::string& arg, const std::string& value, Settings& settings,
                       std::string& error) {
  if (arg == "-o") {
    settings.output = value;
  } else if (arg == "-O") {
    settings.outputFolder = value;
  } else if (arg == "--format") {
    if (value == "iqe") settings.format = OutputFormat::kIqe;
    if (value == "iqm") settings.format = OutputFormat::kIqm;
    if (!settings.format) error = "--format takes iqe or iqm, not " + value;
  } else if (arg == "--jobs" && !ParseJobs(value, settings.jobs)) {
    // Reached only when ParseJobs refused the value; a good one is already stored by the condition
    // above.
    error = "-j takes a whole number from 1 to " + std::to_string(kMostJobs) + ", not " + value;
  }
  return error.empty();
}

bool IsOutputOption(const std::string& arg) {
  return arg == "-o" || arg == "-O" || arg == "--format" || arg == "--jobs";
}

// The helpers' own answers are ignored, because each leaves its complaint in `error`, which
// decides at the end.
bool ParseValueOption(const std::string& arg, const std::string& value, Settings& settings,
                      std::string& error) {
  if (IsOutputOption(arg)) {
    ParseOutputOption(arg, value, settings, error);
  } else if (arg == "--plugin") {
    settings.plugin = value;
  } else if (arg == "--anim") {
    settings.import.animation = value;
  } else if (arg == "--anims-from") {
    // Can be given several times: files gather in command-line order, whereas a repeated --anim
    // replaces the earlier value.
    settings.animsFrom.push_back(value);
  } else if (arg == "--fps") {
    ParseFps(value, settings.import.fps, error);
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
    // A folder for textures also asks the import to keep the embedded ones, and counts as an
    // option that needs a MODEL.
    settings.import.keepEmbeddedTextures = true;
    // What no branch above claimed is offered to the picture's own parser. Its success is
    // recorded, since these options are refused without --png.
    settings.modelOptionGiven = true;
  } else if (picture::ParseSheetOption(arg, value, settings.sheet, error)) {
    settings.sheetOptionGiven = true;
  }
  return error.empty();
}

// False for an argument that is no flag of the tool.
bool ParseFlag(const std::string& arg, Settings& settings) {
  if (arg == "--help") {
    settings.help = true;
  } else if (arg == "--version") {
    settings.version = true;
  } else if (arg == "--sample") {
    settings.sample = true;
  } else if (arg == "--quiet") {
    settings.quiet = true;
  } else if (arg == "--verbose") {
    settings.verbose = true;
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
  } else if (arg == "--keep-scale") {
    settings.import.keepJointScale = true;
    settings.modelOptionGiven = true;
  } else if (arg == "--keep-order") {
    settings.keepOrder = true;
  } else {
    // Not an error yet: ParseOptions then tries the argument as an option with a value.
    return false;
  }
  return true;
}

// --check and --png read the written file back before it is put in place.
bool CheckReadBackOptions(const Settings& settings, std::string& error) {
  // The first conflict found is the one reported. An output that was not given is an empty
  // optional, which never equals "-", so those tests pass it by.
  if (settings.sheetOptionGiven && !settings.png) {
    error = "--frames, --view and --size apply to the picture: give --png too";
  } else if ((settings.check || settings.png) && settings.output == std::string("-")) {
    error = "--check and --png read the written file back, and -o - writes none";
  } else if ((settings.check || settings.png) && settings.list) {
    error = "--check and --png apply to an export, not to --list";
  } else if (settings.output == std::string("-") && settings.import.allAnimations) {
    error = "--all-anims writes one file per animation, and -o - writes one stream";
  } else if (settings.output == std::string("-") && !settings.animsFrom.empty()) {
    error = "--anims-from writes one file per animation, and -o - writes one stream";
  } else if (settings.png && settings.import.allAnimations) {
    error = "--png draws one document, and --all-anims writes several";
  } else if (settings.png && settings.WritesOneFilePerAnimation()) {
    error = "--png draws one document, and --anims-from writes one .iqe per animation";
  }
  // The sheet is tested only when there is a picture to draw and nothing else is wrong, so an
  // earlier message is not replaced.
  if (error.empty() && settings.png) picture::SheetFits(settings.sheet, error);
  return error.empty();
}

// A MODEL, several, or the built-in sample, and only the options that apply.
bool CheckWhatToExport(const Settings& settings, std::string& error) {
  // Comes before the test for a missing MODEL, so `--fps 30` alone, or with --sample, is told that
  // the option needs a file.
  if (settings.models.empty() && settings.UsesModelOptions()) {
    error = "the options for reading a file need a MODEL";
  } else if (settings.models.empty() && !settings.sample) {
    error = "give a MODEL to convert, or --sample for the built-in sample";
  } else if (settings.sample && !settings.models.empty()) {
    error = "--sample exports the built-in sample and reads no MODEL";
  }
  return error.empty();
}

// The document's format is its name's extension: a name of another format's
// would hold IQE text under that format's name.
bool CheckDocumentName(const std::string& path, std::string& error) {
  const OutputFormat format = OutputFormatOf(path);
  // Taking an error code keeps is_directory from throwing on a path it cannot examine; such a path
  // counts as no folder.
  std::error_code ignored;
  if (format == OutputFormat::kUnknown &&
      std::filesystem::is_directory(common::PathOf(path), ignored)) {
    error = "-o " + path + ": a folder; write " + path + "/ to put the document in it";
    return false;
  }
  if (format == OutputFormat::kUnknown) {
    // Names the extension only if there is one: for notes.txt the message has "not .txt", for
    // plain notes it leaves that out.
    const std::string extension = common::Utf8Of(common::PathOf(path).extension());
    const std::string named = common::WithExtension(path, ".iqe");
    error = "-o " + path + ": iqe-export writes .iqe documents and .iqm files" +
            (extension.empty() ? std::string() : ", not " + extension) + " (name it " + named + ")";
    return false;
  }
  // CanWriteFormat leaves its reason in `error`, and the option is put in front of it.
  if (!CanWriteFormat(format, error)) error = "-o " + path + ": " + error;
  return error.empty();
}

bool CheckOutputNames(const Settings& settings, std::string& error) {
  // Standard output and a folder have no extension to judge, so only a true file name is checked
  // and compared with --format.
  const bool named =
      settings.output && *settings.output != "-" && !common::NamesFolder(*settings.output);
  if (named && !CheckDocumentName(*settings.output, error)) return false;
  if (settings.format && named && OutputFormatOf(*settings.output) != *settings.format) {
    error = "--format " + FormatName(*settings.format) + " and -o " + *settings.output +
            " disagree; the name's extension gives the format";
  } else if (settings.format && settings.output == std::string("-") &&
             *settings.format != OutputFormat::kIqe) {
    error = "-o - writes IQE text; --format " + FormatName(*settings.format) + " needs a file";
  } else if (settings.format && !CanWriteFormat(*settings.format, error)) {
    error = "--format " + FormatName(*settings.format) + ": " + error;
  } else if (settings.png) {
    picture::CheckPngName(*settings.png, error);
  }
  return error.empty();
}

// Where the document goes when -o names no file: MODEL's stem in the
// current folder, or in the folder -o DIR/ names.
void SetDefaultOutput(Settings& settings) {
  // A batch keeps its names in `documents` instead. Past this line `model` is read unless the
  // sample is exported, so it must be set by then.
  if (settings.IsBatch()) return;
  // A file name stands as given. Otherwise the folder is -o's, else -O's, else none: box.obj with
  // `-o out/ --format iqm` goes to out/box.iqm.
  if (settings.output && !common::NamesFolder(*settings.output)) return;
  // The sample goes into -O OUTDIR as a MODEL would.
  settings.output = DocumentNameFor(settings.sample ? "sample" : *settings.model,
                                    settings.format.value_or(OutputFormat::kIqe),
                                    settings.output.value_or(settings.outputFolder.value_or("")));
}

bool CheckVerbosity(Settings& settings, std::string& error) {
  if (settings.quiet && (settings.verbose || settings.timings)) {
    error = "-q prints errors only, and -v and --timings add to what is printed";
  }
  // -v says where a conversion's time went; the sample reads no file.
  if (settings.verbose && !settings.models.empty()) settings.timings = true;
  return error.empty();
}

// Makes a key for comparing names, not a path to open: out/./Box.iqe and out\box.iqe both become
// out/box.iqe.
std::string FoldedTarget(const std::string& path) {
  std::string folded = common::Utf8Of(common::PathOf(path).lexically_normal());
  for (char& c : folded) c = c == '\\' ? '/' : c;
  for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return folded;
}

// Each model's document in OUTDIR: its stem's name where no model before it
// took that, else its whole file name's (box.obj.iqe), else STEM_N for the
// first N from 2 that is free.  Names are compared without case, since
// names that differ in case alone meet on Windows and macOS.
std::vector<std::string> BatchDocumentNames(const Settings& batch) {
  const OutputFormat format = batch.format.value_or(OutputFormat::kIqe);
  const std::string folder = batch.outputFolder.value_or("");
  std::set<std::string> taken;
  std::vector<std::string> names;
  for (const std::string& model : batch.models) {
    const std::filesystem::path path = common::PathOf(model);
    const std::string stem = common::Utf8Of(path.stem());
    // The whole name with a made-up extension, which DocumentNameFor replaces.
    std::string name = DocumentNameFor(model, format, folder);
    // For a/box.obj, b/box.fbx and c/box.fbx the names are box.iqe, box.fbx.iqe and box_2.iqe: the
    // third finds both earlier forms taken.
    if (taken.count(FoldedTarget(name)) > 0)
      name = DocumentNameFor(common::Utf8Of(path.filename()) + ".x", format, folder);
    // The made-up extension matters here too: without it a stem such as v1.2 would become v1.2_2
    // and lose everything after its last dot.
    for (int n = 2; taken.count(FoldedTarget(name)) > 0; ++n)
      name = DocumentNameFor(stem + "_" + std::to_string(n) + ".x", format, folder);
    taken.insert(FoldedTarget(name));
    // One name is added per model, in order, so an index into the models also finds the document.
    names.push_back(name);
  }
  return names;
}

// Several MODELs each get a document named after them in OUTDIR.
bool CheckBatch(const Settings& settings, std::string& error) {
  // One MODEL with -O gets through the tests on `several`; the limits on pictures and --all-anims
  // apply from two MODELs up.
  const bool several = settings.models.size() > 1;
  if (settings.output && several) {
    error = "-o names one document; for several MODELs give -O OUTDIR";
  } else if (settings.output && settings.outputFolder) {
    error = "-o and -O exclude each other";
  }
  // Settles two cases at once: an error found above gives false, and anything that is not a batch
  // gives true without the tests below.
  if (!error.empty() || !settings.IsBatch()) return error.empty();
  if (settings.list) {
    error = "--list writes nothing; give it one MODEL without -O";
  } else if (settings.png && several) {
    error = "--png draws one document, and several MODELs make several";
  } else if (settings.import.allAnimations && several) {
    error = "--all-anims converts one MODEL at a time";
  }
  return error.empty();
}

bool CheckChoiceOfAnimation(const model_import::ImportOptions& import, std::string& error) {
  // Counts how many of the three were given; none at all is allowed.
  const int chosen =
      (import.animation ? 1 : 0) + (import.noAnimation ? 1 : 0) + (import.allAnimations ? 1 : 0);
  if (chosen > 1) error = "--anim, --no-anim and --all-anims exclude each other";
  return error.empty();
}

}  // namespace

// Drops the model's folder and its last extension only: models/run.v2.fbx becomes run.v2.iqe,
// placed in `folder`.
std::string DocumentNameFor(const std::string& model, OutputFormat format,
                            const std::string& folder) {
  const std::string name = common::Utf8Of(common::PathOf(model).stem()) + "." + FormatName(format);
  return common::InFolder(folder, name);
}

// Works on a copy, so the batch stays whole for the next index. The batch's documents must be
// filled in already; `at` throws for an index beyond either list.
Settings SettingsForModel(const Settings& batch, size_t index) {
  Settings settings = batch;
  settings.models = {batch.models.at(index)};
  settings.model = batch.models[index];
  // The document's name includes the folder, so the copy carries a plain output and no -O.
  settings.outputFolder.reset();
  settings.output = batch.documents.at(index);
  settings.documents.clear();
  // One MODEL with -O needs no name beside its lines.
  if (batch.models.size() > 1) settings.batchModel = batch.models[index];
  settings.import.oneOfSeveral = batch.models.size() > 1;
  return settings;
}

// Works out each model's first-choice name again and reports those whose document differs, which
// are the ones BatchDocumentNames had to rename. Format and folder must be the same as when the
// names were made.
std::vector<std::pair<std::string, std::string>> RenamedInBatch(const Settings& batch) {
  std::vector<std::pair<std::string, std::string>> renamed;
  const OutputFormat format = batch.format.value_or(OutputFormat::kIqe);
  // Bounded by both lists, so a batch whose documents are not filled in yields nothing.
  for (size_t i = 0; i < batch.models.size() && i < batch.documents.size(); ++i) {
    const std::string& model = batch.models[i];
    if (batch.documents[i] != DocumentNameFor(model, format, batch.outputFolder.value_or("")))
      renamed.emplace_back(model, batch.documents[i]);
  }
  return renamed;
}

// A given output decides by its extension, and --format counts only while there is none, as in a
// batch. Comparing optionals makes a missing format answer false.
bool Settings::WritesIqm() const {
  return output ? OutputFormatOf(*output) == OutputFormat::kIqm
                : format == std::optional<OutputFormat>(OutputFormat::kIqm);
}

bool Settings::UsesModelOptions() const {
  return import.animation || import.noAnimation || import.allAnimations || import.fps || list ||
         !animsFrom.empty() || modelOptionGiven || timings;
}

bool ParseOptions(int argc, char** argv, Settings& settings, std::string& error) {
  std::vector<common::Argument> arguments;
  if (!common::SplitCommandLine(argc, argv, OptionSpecs(), arguments, error)) return false;
  for (const common::Argument& argument : arguments) {
    // Operands are gathered as models; the rest is tried as a flag first, and only a refusal by
    // both parsers ends the loop.
    if (argument.operand) {
      settings.models.push_back(argument.value);
    } else if (!ParseFlag(argument.option, settings) &&
               !ParseValueOption(argument.option, argument.value, settings, error)) {
      return false;
    }
  }
  // Leaves before the checks, so --help and --version work without a MODEL; a malformed option has
  // already failed by then.
  if (settings.help || settings.version) return true;
  if (settings.models.size() == 1 && !settings.outputFolder) settings.model = settings.models[0];
  // A listing needs no sampled frames, so that work is asked for only when exporting.
  settings.import.sampleAnimation = !settings.list;
  // The checks stop at the first that fails, so their order decides which message the user sees.
  if (!CheckWhatToExport(settings, error) || !CheckOutputNames(settings, error) ||
      !CheckBatch(settings, error) || !CheckChoiceOfAnimation(settings.import, error) ||
      !CheckReadBackOptions(settings, error) || !CheckVerbosity(settings, error)) {
    return false;
  }
  // Waits for the checks, so names are made only from a format and options already accepted.
  if (settings.IsBatch()) settings.documents = BatchDocumentNames(settings);
  SetDefaultOutput(settings);
  // Has to follow SetDefaultOutput: `-o DIR/` has become a document name by now, whose extension
  // tells WritesIqm the format.
  if (settings.keepOrder && !settings.WritesIqm()) {
    error = "--keep-order applies to .iqm files; IQE documents keep the model's order";
    return false;
  }
  return true;
}

}  // namespace iqe_export

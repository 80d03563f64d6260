// What iqe-export is asked to do: the one settings record, the parser that
// fills it from the command line, and the usage text --help prints.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/import/model_import.h"
#include "tools/iqe-export/import_child.h"
#include "tools/iqe-export/output_format.h"
#include "tools/iqe-export/test_hooks.h"
#include "tools/picture/contact_sheet.h"

namespace iqe_export {

// What --help prints.
std::string Usage();

// The most conversions -j runs side by side.
constexpr int kMostJobs = 64;

struct Settings {
  std::optional<std::string> output;
  std::string plugin;
  // The one model this conversion reads; several MODELs give one conversion
  // each (ExportModels).
  std::optional<std::string> model;
  std::vector<std::string> models;
  std::optional<std::string> outputFolder;  // -O
  // A batch's documents, one per model, each named once for the whole batch.
  std::vector<std::string> documents;
  // The MODEL a conversion of several reads, which its warnings name; empty
  // otherwise.
  std::string batchModel;
  std::optional<OutputFormat> format;  // --format
  int jobs = 1;
  bool sample = false;
  bool quiet = false;
  bool verbose = false;
  bool keepOrder = false;  // --keep-order: an .iqm file in the model's order
  // What is read from MODEL, handed to the importer as it stands.
  model_import::ImportOptions import;
  bool list = false;
  bool check = false;
  std::optional<std::string> png;
  std::optional<std::string> texturesFolder;  // --textures: where the textures go
  picture::SheetOptions sheet;
  bool sheetOptionGiven = false;
  bool help = false;
  bool version = false;
  bool timings = false;
  bool modelOptionGiven = false;  // --max-frames, --material, --up or --scale
  ChildLimits limits;

  // Models whose animations are added to MODEL's, matched by joint names.
  std::vector<std::string> animsFrom;

  // Not an option: what the tests' build of the tool asks of the
  // conversion, filled once before it starts.
  TestHooks testHooks;

  // Whether the output is an IQM file (-o NAME.iqm) rather than IQE text.
  bool WritesIqm() const;
  // Whether MODEL's every animation is sampled unless --anim or --no-anim
  // says otherwise: for an .iqm file, and with --anims-from.
  bool WritesEveryAnimation() const { return WritesIqm() || !animsFrom.empty(); }
  // Whether the output is one IQE document per animation.
  bool WritesOneFilePerAnimation() const {
    return !WritesIqm() && (import.allAnimations || !animsFrom.empty());
  }
  // Whether an option given applies only to reading a MODEL.
  bool UsesModelOptions() const;
  // Whether MODELs are converted in a batch, each into OUTDIR.
  bool IsBatch() const { return models.size() > 1 || (models.size() == 1 && outputFolder); }
};

// The document's name the tool makes for `model` ("sample" for the built-in
// sample): its stem with the format's extension, in `folder` (empty: the
// current one).
std::string DocumentNameFor(const std::string& model, OutputFormat format,
                            const std::string& folder = "");

// The settings of one conversion of a batch: the model at `index` into
// OUTDIR.
Settings SettingsForModel(const Settings& batch, size_t index);

// The models of a batch whose documents are not named after their stem
// alone, as (model, document), since a model before them took the name.
std::vector<std::pair<std::string, std::string>> RenamedInBatch(const Settings& batch);

// Fills `settings` from the command line; false with the reason in `error`.
bool ParseOptions(int argc, char** argv, Settings& settings, std::string& error);

}  // namespace iqe_export

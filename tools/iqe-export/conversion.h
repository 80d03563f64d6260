// The record of one conversion, handed down from step to step: what was
// asked, the host with the plug-in, the model and its animations, where the
// output goes and what is reported to the parent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host_model/model.h"
#include "hostsim/host.h"
#include "tools/common/contained_run.h"
#include "tools/common/safe_output.h"
#include "tools/iqe-export/conversion_timings.h"
#include "tools/iqe-export/options.h"
#include "tools/iqm/cache_order.h"
#ifdef KESTROVE_WITH_ASSIMP
#include "tools/import/model_import.h"
#include "tools/import/scene.h"
#include "tools/iqe-export/skin_comparison.h"
#endif

namespace iqe_export {

// One animation of an IQM file: the host's raw data the plug-in exports,
// and what IQM says of it that IQE does not.
struct IqmAnimation {
  const std::vector<uint8_t>* raw = nullptr;
  std::string name;
  std::string stem;  // the name it takes where `name` is taken
  double fps = 0;
  bool loop = false;
};

// An open file a document or the IQM file goes to.
struct DocumentTarget {
  int fd = -1;
  std::string shownName;  // for messages
};

struct Conversion {
  explicit Conversion(const Settings& given) : settings(given) {}

  const Settings& settings;
  hostsim::Host host;
  // What the plug-in exports, and the animations an .iqm target holds.
  const host_model::ModelDesc* model = nullptr;
  std::vector<IqmAnimation> iqmAnimations;
#ifdef KESTROVE_WITH_ASSIMP
  model_import::ImportedModel imported;
  // The scene --check compares with; null without it.
  std::unique_ptr<model_import::SceneFile> scene;
  // With --check, the scenes each animation comes from (sources.model is
  // `scene`); sources.ownAnimations counts MODEL's own always.
  AnimationSources sources;
#endif
  // The document or the IQM file.  `file` is the safe output where this
  // process opened it; null in the import's child, whose parent did and
  // puts it in place.
  DocumentTarget output;
  common::OutputFile* file = nullptr;
  common::ChildReport* report = nullptr;  // in the import's child
  ConversionTimings timings;
  // What the IQM file's vertex cache order did (nothing with --keep-order):
  // for -v, the summary's triangles and --check's vertices in the model's
  // order.
  iqm::CacheOrder iqmOrder;
};

}  // namespace iqe_export

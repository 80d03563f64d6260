// Export throughput of the plug-in against the same plug-in built with the C
// library formatting every piece (kestrove_reference), on one synthetic model.
//
// Each section is measured on its own by exporting a model that carries only
// that section's load (the joints, which every document needs, are a few
// dozen kilobytes beside the rest).  Both plug-ins must write the same bytes;
// the run stops if they do not.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "bench/synthetic_model.h"
#include "hostsim/host.h"

namespace {

constexpr int kRepetitions = 3;

struct Plugin {
  const char* label;
  const char* path;
  hostsim::Host host;
};

struct Section {
  const char* name;
  const hostsim::ModelDesc* model;
  const std::vector<uint8_t>* anim;  // null: no animation
};

struct Models {
  bench::SyntheticModel full;   // meshes, joints and frames
  hostsim::ModelDesc skeleton;  // the same joints alone
};

Models& SharedModels() {
  static Models models = [] {
    Models built;
    built.full = bench::BuildSyntheticModel(bench::SyntheticSize{});
    built.skeleton.bones = built.full.model.bones;
    return built;
  }();
  return models;
}

std::vector<Section> Sections() {
  const Models& models = SharedModels();
  return {
      {"whole", &models.full.model, &models.full.anim},
      {"joints", &models.skeleton, nullptr},
      {"meshes", &models.full.model, nullptr},
      {"frames", &models.skeleton, &models.full.anim},
  };
}

// One export into a sink whose capacity already holds the document, so the
// sink's cost is a strlen and a memcpy per piece, the same for both plug-ins.
bool ExportOnce(Plugin& plugin, const Section& section, hostsim::MemorySink& sink) {
  sink.text.clear();
  return plugin.host.ExportModel(".iqe", *section.model, section.anim, sink);
}

void MeasureExport(benchmark::State& state, Plugin* plugin, Section section) {
  hostsim::MemorySink sink;
  if (!ExportOnce(*plugin, section, sink)) {
    state.SkipWithError("export failed");
    return;
  }
  sink.text.reserve(sink.text.size() + sink.text.size() / 8);
  const size_t documentBytes = sink.text.size();
  for (auto _ : state) {
    ExportOnce(*plugin, section, sink);
    benchmark::DoNotOptimize(sink.text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * documentBytes));
  state.counters["doc_MB"] = static_cast<double>(documentBytes) / 1e6;
}

// Proof that the speed-up costs no byte of output.
bool SameDocuments(Plugin& own, Plugin& reference, const Section& section) {
  hostsim::MemorySink ownSink, referenceSink;
  if (!ExportOnce(own, section, ownSink) || !ExportOnce(reference, section, referenceSink)) {
    std::fprintf(stderr, "%s: export failed\n", section.name);
    return false;
  }
  if (ownSink.text == referenceSink.text) return true;
  size_t at = 0;
  while (at < ownSink.text.size() && ownSink.text[at] == referenceSink.text[at]) ++at;
  std::fprintf(stderr, "%s: documents differ at byte %zu: own \"%.60s\" reference \"%.60s\"\n",
               section.name, at, ownSink.text.c_str() + at, referenceSink.text.c_str() + at);
  return false;
}

// Keeps each benchmark's best byte rate over its repetitions for the summary
// table: other work on the machine only ever slows a run down.
class RateCollector : public benchmark::ConsoleReporter {
 public:
  // A reporter of one's own does not see --benchmark_color; colour only a terminal.
  RateCollector() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      auto rate = run.counters.find("bytes_per_second");
      if (run.run_type != Run::RT_Iteration || rate == run.counters.end()) continue;
      double& best = rates[run.run_name.function_name];
      best = std::max(best, rate->second.value);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> rates;
};

std::string RunName(const Section& section, const Plugin& plugin) {
  return std::string("export/") + section.name + "/" + plugin.label;
}

void PrintTable(const RateCollector& collector, const std::vector<Section>& sections,
                const Plugin& own, const Plugin& reference) {
  std::printf("\nBest of %d runs, MB = 10^6 bytes of document\n", kRepetitions);
  std::printf("| section | own MB/s | reference MB/s | own / reference |\n");
  std::printf("|---------|---------:|---------------:|----------------:|\n");
  for (const Section& section : sections) {
    auto ownRate = collector.rates.find(RunName(section, own));
    auto referenceRate = collector.rates.find(RunName(section, reference));
    if (ownRate == collector.rates.end() || referenceRate == collector.rates.end()) continue;
    std::printf("| %-7s | %8.1f | %14.1f | %14.2fx |\n", section.name, ownRate->second / 1e6,
                referenceRate->second / 1e6, ownRate->second / referenceRate->second);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Plugin own{"own", KESTROVE_PLUGIN_PATH, {}};
  Plugin reference{"reference", KESTROVE_REFERENCE_PLUGIN_PATH, {}};
  for (Plugin* plugin : {&own, &reference}) {
    std::string error;
    if (!plugin->host.Load(plugin->path, error) || !plugin->host.initResult) {
      std::fprintf(stderr, "cannot load %s: %s\n", plugin->path, error.c_str());
      return 1;
    }
  }

  const std::vector<Section> sections = Sections();
  for (const Section& section : sections) {
    if (!SameDocuments(own, reference, section)) return 1;
  }
  std::printf("own and reference documents are byte-identical in every section\n");

  for (const Section& section : sections) {
    for (Plugin* plugin : {&own, &reference}) {
      benchmark::RegisterBenchmark(RunName(section, *plugin).c_str(), MeasureExport, plugin,
                                   section)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->Repetitions(kRepetitions);
    }
  }
  RateCollector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  PrintTable(collector, sections, own, reference);
  benchmark::Shutdown();
  return 0;
}

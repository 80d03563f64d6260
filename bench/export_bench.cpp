// Export throughput of the plug-in against the same plug-in built with the C
// library formatting every piece (kestrove_reference), on one synthetic model,
// and against the interface limit: the same pieces replayed through the
// host's WriteText with no formatting at all.
//
// Each section is measured on its own by exporting a model that carries only
// that section's load (the joints, which every document needs, are a few
// dozen kilobytes beside the rest).  Both plug-ins must write the same bytes;
// the run stops if they do not.  The three measurements take turns, round
// after round, so that a slow spell of the machine falls on all of them
// alike; each round gives its own ratio, and the table shows the median and
// the lowest.
//
//   kestrove_bench [SECTION...]    (whole, joints, meshes, frames; default all)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/synthetic_model.h"
#include "hostsim/host.h"

namespace {

constexpr int kRounds = 5;
// Each measurement repeats its export until it has run this long, so that
// the small sections are timed over many exports and a short slow spell of
// the machine weighs little in any one of them.
constexpr double kMeasureSeconds = 1.0;
constexpr int32_t kWriteTextFlag = 1;

struct Plugin {
  const char* label;
  const char* path;
  hostsim::Host host;
};

struct Section {
  const char* name;
  const host_model::ModelDesc* model;
  const std::vector<uint8_t>* anim;  // null: no animation
};

struct Models {
  bench::SyntheticModel full;      // meshes, joints and frames
  host_model::ModelDesc skeleton;  // the same joints alone
};

const Models& SharedModels() {
  static const Models models = [] {
    Models built;
    built.full = bench::BuildSyntheticModel(bench::SyntheticSize{});
    built.skeleton.bones = built.full.model.bones;
    return built;
  }();
  return models;
}

std::vector<Section> AllSections() {
  const Models& models = SharedModels();
  return {
      {"whole", &models.full.model, &models.full.anim},
      {"joints", &models.skeleton, nullptr},
      {"meshes", &models.full.model, nullptr},
      {"frames", &models.skeleton, &models.full.anim},
  };
}

// Every piece of one export, each with its NUL, in one block: what the
// replay hands to WriteText, with no per-piece allocation to distort it.
class PieceRecorder : public hostsim::TextSink {
 public:
  void Write(const char* text, int32_t /*flag*/) override {
    starts.push_back(bytes.size());
    bytes.insert(bytes.end(), text, text + std::strlen(text) + 1);
  }
  std::vector<char> bytes;
  std::vector<size_t> starts;
};

bool ExportOnce(Plugin& plugin, const Section& section, hostsim::TextSink& sink) {
  return plugin.host.ExportModel(".iqe", *section.model, section.anim, sink);
}

// The interface limit: one WriteText per recorded piece into the same kind of
// sink the exports write to.
void Replay(hostsim::Host& host, const PieceRecorder& pieces, hostsim::TextSink& sink) {
  void* stream = &sink;
  for (size_t start : pieces.starts) {
    host.pluginApi.WriteText(stream, pieces.bytes.data() + start, kWriteTextFlag);
  }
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

// Bytes per second of `write`, which writes one document into the sink; the
// sink's capacity already holds the document, so its cost is a strlen and a
// memcpy per piece, the same for every measurement.
template <typename Write>
double RateOf(hostsim::MemorySink& sink, size_t documentBytes, Write write) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  double seconds = 0;
  int exports = 0;
  do {
    sink.text.clear();
    write(sink);
    ++exports;
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
  } while (seconds < kMeasureSeconds);
  return static_cast<double>(documentBytes) * exports / seconds;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct SectionFigures {
  double documentBytes = 0;
  std::vector<double> own, reference, limit;  // bytes per second, one per round
  std::vector<double> ratios;                 // own / reference, per round
};

bool MeasureSection(Plugin& own, Plugin& reference, const Section& section,
                    SectionFigures& figures) {
  PieceRecorder pieces;
  if (!ExportOnce(own, section, pieces)) return false;
  const size_t documentBytes = pieces.bytes.size() - pieces.starts.size();
  figures.documentBytes = static_cast<double>(documentBytes);
  hostsim::MemorySink sink;
  sink.text.reserve(documentBytes + documentBytes / 8);
  // The first writes into the reserved sink fault its pages in; that cost
  // belongs to no one's first round.
  ExportOnce(own, section, sink);
  sink.text.clear();
  for (int round = 0; round < kRounds; ++round) {
    const double ownRate = RateOf(
        sink, documentBytes, [&](hostsim::MemorySink& into) { ExportOnce(own, section, into); });
    const double referenceRate = RateOf(sink, documentBytes, [&](hostsim::MemorySink& into) {
      ExportOnce(reference, section, into);
    });
    const double limitRate = RateOf(
        sink, documentBytes, [&](hostsim::MemorySink& into) { Replay(own.host, pieces, into); });
    figures.own.push_back(ownRate);
    figures.reference.push_back(referenceRate);
    figures.limit.push_back(limitRate);
    figures.ratios.push_back(ownRate / referenceRate);
    std::printf("%-6s round %d: own %8.1f MB/s  reference %7.1f MB/s  limit %8.1f MB/s  %6.2fx\n",
                section.name, round + 1, ownRate / 1e6, referenceRate / 1e6, limitRate / 1e6,
                ownRate / referenceRate);
    std::fflush(stdout);
  }
  return true;
}

const char* BuildName() { return sizeof(void*) == 8 ? "64-bit" : "32-bit"; }

void PrintTable(const std::vector<Section>& sections, const std::vector<SectionFigures>& figures) {
  std::printf("\n%s build, median of %d alternating rounds, MB = 10^6 bytes of document\n",
              BuildName(), kRounds);
  std::printf(
      "| build | section | document MB | own MB/s | reference MB/s | own / reference | lowest "
      "round | limit MB/s | limit / reference | own / limit |\n");
  std::printf(
      "|-------|---------|------------:|---------:|---------------:|----------------:|-------------"
      ":|-----------:|------------------:|------------:|\n");
  for (size_t i = 0; i < sections.size(); ++i) {
    const SectionFigures& f = figures[i];
    std::vector<double> limitRatios;
    for (size_t r = 0; r < f.limit.size(); ++r) limitRatios.push_back(f.limit[r] / f.reference[r]);
    const double ownRate = Median(f.own);
    const double limitRate = Median(f.limit);
    std::printf("| %s | %s | %.2f | %.1f | %.1f | %.2fx | %.2fx | %.1f | %.2fx | %.0f %% |\n",
                BuildName(), sections[i].name, f.documentBytes / 1e6, ownRate / 1e6,
                Median(f.reference) / 1e6, Median(f.ratios),
                *std::min_element(f.ratios.begin(), f.ratios.end()), limitRate / 1e6,
                Median(limitRatios), 100 * ownRate / limitRate);
  }
}

std::vector<Section> ChosenSections(int argc, char** argv) {
  const std::vector<Section> all = AllSections();
  if (argc < 2) return all;
  std::vector<Section> chosen;
  for (int a = 1; a < argc; ++a) {
    for (const Section& section : all) {
      if (std::strcmp(section.name, argv[a]) == 0) chosen.push_back(section);
    }
  }
  return chosen;
}

}  // namespace

int main(int argc, char** argv) {
  Plugin own{"own", KESTROVE_PLUGIN_PATH, {}};
  Plugin reference{"reference", KESTROVE_REFERENCE_PLUGIN_PATH, {}};
  for (Plugin* plugin : {&own, &reference}) {
    std::string error;
    if (!plugin->host.Load(plugin->path, error) || !plugin->host.initResult) {
      std::fprintf(stderr, "cannot load %s: %s\n", plugin->path, error.c_str());
      return 1;
    }
  }

  const std::vector<Section> sections = ChosenSections(argc, argv);
  if (sections.empty()) {
    std::fprintf(stderr, "usage: kestrove_bench [whole|joints|meshes|frames]...\n");
    return 2;
  }
  for (const Section& section : sections) {
    if (!SameDocuments(own, reference, section)) return 1;
  }
  std::printf("%s build: own and reference documents are byte-identical in every section\n",
              BuildName());

  std::vector<SectionFigures> figures(sections.size());
  for (size_t i = 0; i < sections.size(); ++i) {
    if (!MeasureSection(own, reference, sections[i], figures[i])) {
      std::fprintf(stderr, "%s: export failed\n", sections[i].name);
      return 1;
    }
  }
  PrintTable(sections, figures);
  return 0;
}

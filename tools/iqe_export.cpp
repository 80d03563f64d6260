// iqe-export: exports a model to an .iqe file through the Kestrove plug-in,
// with the stand-in host playing Vexmor's part.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "hostsim/host.h"
#include "tools/plugin_path.h"
#include "tools/sample_model.h"

namespace {

constexpr char kUsage[] =
    "usage: iqe-export [options]\n"
    "\n"
    "Exports the built-in sample model (a skinned, animated figure) to an\n"
    "Inter-Quake Export file through the Kestrove plug-in.\n"
    "\n"
    "options:\n"
    "  -o PATH          write the document to PATH (default: sample.iqe)\n"
    "  --plugin PATH    load the plug-in from PATH (default: kestrove beside this tool)\n"
    "  --help           show this help and exit\n";

struct Options {
  std::string output = "sample.iqe";
  std::string plugin;
  bool help = false;
};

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
    } else if (arg == "-o" || arg == "--plugin") {
      error = "option " + arg + " needs a value";
      return false;
    } else {
      error = "unknown argument: " + arg;
      return false;
    }
  }
  return true;
}

// The document goes to a file beside the target and is renamed into place
// only when the export succeeded, so a refused export leaves nothing behind.
bool ExportToFile(hostsim::Host& host, const std::string& target, std::string& error) {
  const std::vector<uint8_t> anim = hostsim::EncodeAnim(sample::SampleAnimation());
  const std::string partial = target + ".partial";
  hostsim::FileSink sink(partial);
  if (!sink.IsOpen()) {
    error = "cannot write " + partial + ": " + std::strerror(errno);
    return false;
  }
  const bool exported = host.ExportModel(".iqe", sample::SampleModel(), &anim, sink);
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

int Fail(const std::string& message) {
  std::fprintf(stderr, "iqe-export: %s\n", message.c_str());
  return 1;
}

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

  hostsim::Host host;
  host.onLog = [](const std::string& text) { std::fputs(text.c_str(), stderr); };
  if (!host.Load(options.plugin, error)) return Fail(error);
  if (!host.initResult) return Fail("the plug-in did not initialise");
  if (host.FindFormat(".iqe") == nullptr) return Fail("the plug-in registered no .iqe format");
  if (!ExportToFile(host, options.output, error)) return Fail(error);
  std::fprintf(stderr, "iqe-export: wrote %s\n", options.output.c_str());
  return 0;
}

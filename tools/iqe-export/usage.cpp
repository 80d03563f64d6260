// iqe-export's --help: the usage text, with every limit and default formatted
// from the constant that holds it.
#include <string>

#include "tools/common/contained_run.h"
#include "tools/common/exit_codes.h"
#include "tools/common/text.h"
#include "tools/iqe-export/deviation.h"
#include "tools/iqe-export/options.h"

namespace iqe_export {
namespace {

// The list is wrapped by hand and ends without a newline, which Usage adds. Usage also puts "exit
// codes: " before it, so the first line is 12 columns longer than it looks here: its words take 57
// columns and four one-digit codes make 61, which gives 73 on the screen. Count those 12 columns
// when rewording the first line.
std::string ExitCodeList() {
  // The cast to int settles which overload of std::to_string is taken and has the code printed as
  // its number. Taking the numbers from the constants keeps the help in step with what the tool
  // returns when a code is renumbered; the words beside each number are plain text and have to be
  // changed by hand.
  const auto code = [](common::ExitCode c) { return std::to_string(int(c)); };
  // The chain begins with a std::string, so each + that follows appends to it. The numbers are not
  // padded: a code of two digits makes its line one column longer, and the line breaks stay where
  // they are written.
  return code(common::kExitSuccess) + " done, " + code(common::kExitFailure) + " other failure, " +
         code(common::kExitUsage) + " bad usage, " + code(common::kExitUnreadable) +
         " MODEL cannot be read,\n" + code(common::kExitRefused) + " the export was refused, " +
         code(common::kExitUnwritable) + " the document cannot be written,\n" +
         code(common::kExitNotDurable) +
         " a file is written but its folder's sync failed; of several MODELs, the first\n"
         "failed one's";
}

}  // namespace

// Builds the text anew on each call and returns it; printing is left to the caller. Descriptions
// start 19 columns in, and their further lines are indented by 19 spaces; an option too long for
// that, such as --timeout SECONDS, has two spaces before its description instead. The default of
// one job and the default of half the machine's memory are written out as words, so a change to
// either has to be made here too.
std::string Usage() {
  // Literals that stand side by side are joined by the compiler, and + is needed just where a
  // computed value comes in. Those values are strings already: an integer after the first long
  // literal would compile as pointer arithmetic instead of being printed. Lines are not wrapped
  // again around a value. The one for --jobs has 75 columns before its number, so a limit of two
  // digits and the closing bracket end it at 78.
  return "usage: iqe-export [options] MODEL\n"
         "       iqe-export [options] MODEL... -O OUTDIR\n"
         "       iqe-export [options] --sample\n"
         "\n"
         "Exports MODEL (any file Assimp reads) to an Inter-Quake Export file through\n"
         "the Kestrove plug-in, with its skeleton and one animation.\n"
         "\n"
         "examples:\n"
         "  iqe-export hero.fbx                  writes hero.iqe in the current folder\n"
         "  iqe-export hero.fbx --anim Walk --fps=60 -o walk.iqe\n"
         "                                       the animation Walk, sampled at 60 fps\n"
         "  iqe-export -j 4 -O out models/*.fbx  converts each to out/NAME.iqe, four at a\n"
         "                                       time\n"

         "\n"
         "options:\n"
         "  --sample         export the built-in sample (a skinned, animated figure)\n"
         "  -o PATH          write the document to PATH, whose extension gives the\n"
         "                   format (default: MODEL's name with .iqe in the current\n"
         "                   folder, or sample.iqe); DIR/ for that name in DIR; - for\n"
         "                   standard output; NAME.iqm compiles it to one IQM file\n"
         "                   with every animation, each mesh ordered for the vertex\n"
         "                   cache, its triangles that use one vertex twice left out\n"
         "  -O OUTDIR        write each MODEL's document into OUTDIR, named after it\n"
         "                   (several MODELs without -O: the current folder)\n"
         "  -j N, --jobs N   convert up to N MODELs side by side (default 1, at most " +
         std::to_string(kMostJobs) +
         ")\n"
         "  --format iqe|iqm  the format of the documents the tool names itself\n"
         "  --keep-order     keep the model's order of triangles and vertices in an\n"
         "                   .iqm file (for comparing files)\n"
         "  --plugin PATH    load the plug-in from PATH (default: kestrove beside this tool)\n"
         "  --anim NAME|INDEX  export this animation of MODEL (default: the first)\n"
         "  --no-anim        export no animation\n"
         "  --all-anims      write one file per animation, OUT_NAME.iqe (with -o DIR/,\n"
         "                   DIR/MODEL_NAME.iqe), and print the iqe-compile command that\n"
         "                   merges them\n"
         "  --anims-from FILE  add the animations of FILE, whose skeleton matches by\n"
         "                   joint names (repeatable); with .iqe, one file each\n"
         "  --fps N          sample the animation N times a second (default: the\n"
         "                   file's own frame rate where it gives one, else " +
         common::Number(model_import::kFallbackRate) +
         ")\n"
         "  --max-frames N   refuse an animation of more than N frames (default " +
         std::to_string(model_import::kDefaultMaxFrames) +
         ")\n"
         "  --material name|texture|path  name materials by their name (default), by\n"
         "                   their diffuse texture's file name, or by its path relative\n"
         "                   to MODEL\n"
         "  --textures DIR   write the textures MODEL embeds to DIR, as MODEL_INDEX.EXT,\n"
         "                   and copy there the texture files it names\n"
         "  --up y|z         keep the source's axes (default) or turn Y-up to Z-up\n"
         "  --scale S        scale the whole model by S\n"
         "  --keep-scale     keep a joint's constant uniform scale (default: fold it into\n"
         "                   the translations below it, for engines that read none)\n"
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
         "  -q, --quiet      print errors only (and what goes to standard output)\n"
         "  -v, --verbose    also print the timings --timings prints and, for an .iqm\n"
         "                   file, what the ordering did to each mesh\n"
         "  --version        print the tool's and the plug-in's version and exit\n"
         "  -h, --help       show this help and exit\n"
         "\n"
         "exit codes: " +
         ExitCodeList() + "\n";
}

}  // namespace iqe_export

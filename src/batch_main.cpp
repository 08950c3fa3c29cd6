// skinslice-batch: converts skin archives, skin folders and whole collections of them, each into
// OUTDIR/<name>/web/ exactly as skinslice would and its classic windows into
// OUTDIR/<name>/classic/, with a report of every skin.
#include <algorithm>
#include <clocale>
#include <cstddef>
#include <string>
#include <thread>

#include <CLI/CLI.hpp>

#include "batch/batch_run.h"
#include "platform/heap_policy.h"

// Declares the command line, parses it into BatchOptions and hands those to RunBatch, whose result
// is the exit status. The locale belongs to the whole process, so it is set here, before the batch
// starts.
int main(int argc, char** argv) {
  skinslice::RetainFreedHeapMemory();
  // Entry names in archives are UTF-8 or old code pages; converting them needs a UTF-8 locale.
  std::setlocale(LC_CTYPE, "C.UTF-8");
  skinslice::batch::BatchOptions options;
  // hardware_concurrency may return 0 when the number is unknown, hence the floor of 1. This is
  // set before parsing, so it stays in force unless -j overwrites it.
  options.jobs = std::max(1u, std::thread::hardware_concurrency());

  CLI::App app{"Converts skin archives (.wsz, .zip), skin folders and collection folders; each skin goes to\n"
               "OUTDIR/<name>/web/ exactly as skinslice writes it, its classic windows to OUTDIR/<name>/classic/,\n"
               "and OUTDIR/report.jsonl says what became of every skin.\n\n"
               "Exit status: 0 every skin converted (or a duplicate of one), 1 some failed or were not skins,\n"
               "2 usage error or OUTDIR cannot be written, 130 interrupted.",
               "skinslice-batch"};
  // CLI11 keeps references to the variables bound here and below and fills them in during parse,
  // so they must outlive that call.
  app.add_option("-o,--output", options.output, "Output folder OUTDIR (made when missing)")->required()->type_name("OUTDIR");
  // The range check turns -j 0 into a usage error, so the option cannot ask for a run without
  // workers.
  app.add_option("-j,--jobs", options.jobs, "Worker threads (default: the number of processors)")
      ->check(CLI::Range(1u, 1024u))
      ->type_name("N");
  app.add_flag("-q,--quiet", options.quiet, "No progress line and no summary");
  app.add_flag("-r,--recursive", options.recursive, "Look for skins in collection folders at every depth");
  app.add_flag("--gallery", options.gallery,
               "Also write pages to look at the result in a browser:\n"
               "OUTDIR/index.html lists every skin (filter by name or\n"
               "outcome), OUTDIR/<name>/index.html shows one converted\n"
               "skin, its texts and a link to its archive, which is put\n"
               "in OUTDIR/<name>/ (a hard link, or a copy on another file\n"
               "system); shared files go to OUTDIR/assets/. No skin\n"
               "folder is then named index.html or assets");
  // The command line says what to leave out while BatchOptions says what to make, so this flag and
  // no_texts are held in locals and inverted after parsing.
  bool no_classic = false;
  app.add_flag("--no-classic", no_classic,
               "Leave out OUTDIR/<name>/classic/: the main window and\n"
               "equalizer's sheets as PNG files, classic.css, the two\n"
               "windows as pictures and skin.json");
  bool no_texts = false;
  app.add_flag("--no-texts", no_texts,
               "Leave out the texts the skins' makers wrote into them\n"
               "(readme files, *.txt, *.nfo, *.diz...), which otherwise\n"
               "go to OUTDIR/<name>/skin.json and the skin's page");
  app.add_flag("--force", options.force,
               "Convert every skin again, even when OUTDIR holds an\n"
               "earlier run's folder of the same input, version and\n"
               "options (otherwise kept as it is)");
  // The option counts in MiB but the field in bytes: shifting by 20 divides by 1048576 here and
  // multiplies after parsing, so 64 MiB is 67108864 bytes. The help text below is built from this
  // value before parsing and therefore shows the default.
  size_t picture_memory = options.png_cache_bytes >> 20;
  app.add_option("--picture-memory", picture_memory,
                 "MiB of encoded PNG files kept, so that a picture met\n"
                 "again (in the same skin or another) is written from\n"
                 "them instead of being encoded again; the output is the\n"
                 "same. 0 keeps none (default: " + std::to_string(picture_memory) + ")")
      ->check(CLI::Range(size_t{0}, size_t{65536}))
      ->type_name("MIB");
  app.add_option("INPUT", options.inputs, "Archive, skin folder or collection folder")->required();
  // The two strings are joined at compile time, so SKINSLICE_VERSION must be a string literal.
  app.set_version_flag("-V,--version", "skinslice-batch " SKINSLICE_VERSION);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // Help and version requests also arrive here as exceptions. exit prints what belongs to each
    // and returns 0 for those two; CLI11's various error codes are all folded into kCannotRun, so
    // that they cannot be mistaken for a result of the batch.
    const int status = app.exit(error);
    return status == 0 ? 0 : skinslice::batch::kCannotRun;
  }
  // These lines must follow parse, as the locals hold only their defaults before it.
  options.classic = !no_classic;
  options.texts = !no_texts;
  options.png_cache_bytes = picture_memory << 20;
  options.version = SKINSLICE_VERSION;
  return skinslice::batch::RunBatch(options);
}

// Converting one skin of the batch into its own folder of OUTDIR.
#pragma once

#include <exception>
#include <optional>
#include <string>

#include "batch/earlier_report.h"
#include "batch/folder_record.h"
#include "batch/folder_snapshot.h"
#include "batch/input_digest.h"
#include "batch/skin_inputs.h"
#include "batch/skin_record.h"

namespace skinslice::batch {

// Where skins' folders go: OUTDIR, and its work folder, where each skin's new folder is made
// before it takes its place. Both are open folders; the paths are what messages show.
struct JobPlace {
  int outdir = -1;
  std::string outdir_path;
  int work = -1;
  std::string work_path;
  const EarlierReport* earlier = nullptr;  // OUTDIR's report as a version before skin.json left it
};

struct JobSettings {
  ConversionSettings conversion;
  bool force = false;  // convert even when the folder of an earlier run could be kept
};

// What stands at OUTDIR/<name> before the skin is converted. kEarlier: a folder that a version
// before skin.json wrote for this very input (its report names the folder with the input's
// source, and the folder holds nothing that version did not write), replaced as ours are.
struct FolderState {
  enum class Kind { kAbsent, kOurs, kEarlier, kForeign, kNotAFolder } kind = Kind::kAbsent;
  std::optional<FolderRecord> record;  // kOurs: what its skin.json says
};

// A skin input as first read: its digests, and for a folder, its input files.
struct ReadInput {
  const SkinInput* input = nullptr;
  std::optional<Digests> digests;            // nothing when the input cannot be read
  std::optional<FolderSnapshot> folder;      // a folder skin's files
  std::exception_ptr folder_error;           // why a folder skin could not be opened
  std::optional<FolderState> outdir_folder;  // what stands at OUTDIR/<name>
  std::exception_ptr outdir_folder_error;    // why that could not be looked at
};

// Looks at what stands at OUTDIR/<name>, then reads the input: an archive's bytes for its
// digests, a folder's input files (and with texts, the maker's texts). An earlier run's skin.json
// there gives the MD5 of bytes whose SHA-256 it records, which is then not computed again. Never
// raises.
ReadInput ReadSkinInput(const SkinInput& input, const JobPlace& place, bool texts = true);

// The record of an input whose bytes equal those of an earlier one, named first_name.
SkinRecord DuplicateRecord(const ReadInput& read, const std::string& first_name);

// The skin into OUTDIR/<name>: kept as it is when an earlier run's skin.json there records the
// same sha256 and settings and a conversion that succeeded (unless force); otherwise, unless the
// input holds none of the input names, converted into a new folder in the work folder (web/
// exactly as the single run writes it; then, with classic, classic/ with its skin.json; with
// settings' archive, a converted archive input's file (PlaceArchive)), which gets skin.json last and
// then takes the place of the old folder as a whole (so does a folder of a version before
// skin.json, see FolderState). A folder there that is not this program's is never touched: the
// skin fails with EOutputFolderError. A classic
// input that cannot be read is a warning; a file that cannot be written fails the skin. Never
// raises: every failure ends in the record. index names the skin's folder in the work folder.
SkinRecord ConvertSkinInput(const ReadInput& read, const JobPlace& place, const JobSettings& settings, size_t index);

}  // namespace skinslice::batch

// The report.jsonl that a version before skin.json left in OUTDIR. Such a version marked nothing
// in a skin's folder: its report alone tells which folders it wrote, so that an upgraded run can
// convert them again instead of taking them for somebody else's.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace skinslice::batch {

class EarlierReport {
public:
  // Reads OUTDIR's report.jsonl, never through a link and never more than a bounded size; lines
  // that do not read, or are too long, are skipped. Nothing read is nothing known.
  static EarlierReport Read(int outdir);

  // Takes the lines of a report's text: only those in the format of a version before skin.json
  // (an object without "sha256") whose outcome left a folder ("converted" or "failed").
  void AddLine(std::string_view line);

  // The report names the folder name with the input source. Names are compared whole: the
  // report is never taken for a path.
  bool Names(const std::string& name, const std::string& source) const;

private:
  // name -> source; nothing for a name given twice with different sources, which says nothing.
  std::unordered_map<std::string, std::optional<std::string>> sources_;
};

}  // namespace skinslice::batch

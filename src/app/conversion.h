// One conversion of one skin: where its input files come from, the folder its outputs go to,
// and who hears what happened along the way. Nothing here is shared between conversions, so
// several can run side by side.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/bitmap.h"

namespace skinslice {

class OutputFolder;
class SkinSource;

// Something a person looking after a collection wants to know, though nothing failed: it never
// changes what is written.
struct ConversionWarning {
  std::string code;     // a stable word, e.g. "short-pixel-data"
  std::string file;     // the input it is about ("" when it is about the whole skin)
  std::string message;  // for people
};

class ConversionObserver {
public:
  virtual ~ConversionObserver() = default;
  // An input (by its real name) is about to be read, or an output (by its plain file name)
  // written: the file an error that comes next is about.
  virtual void Reading(const std::string& /*real_name*/) {}
  virtual void Writing(const std::string& /*name*/) {}
  // An output file was written completely; name is its plain file name.
  virtual void FileWritten(const std::string& /*name*/) {}
  virtual void Warn(const ConversionWarning& /*warning*/) {}
};

class Conversion {
public:
  // observer may be null.
  Conversion(const SkinSource& source, const OutputFolder& output, ConversionObserver* observer);

  // The real name of the entry for an input name, or nothing when it is absent.
  std::optional<std::string> FindInput(const std::string& name) const;

  // Loads the sheet found as real_name as 32-bit pixels; warns when its pixel data falls short.
  TBitmap LoadSheet(const std::string& real_name);

  // The bytes of the input found as real_name.
  std::vector<uint8_t> ReadInput(const std::string& real_name);

  // Writes a bitmap as a PNG file, and a text file, named name in the output folder.
  void SavePiece(const TBitmap& bitmap, const std::string& name);
  void WriteText(const std::string& name, const std::string& text);

  void Warn(std::string code, std::string file, std::string message);

private:
  const SkinSource& source_;
  const OutputFolder& output_;
  ConversionObserver* observer_;
};

}  // namespace skinslice

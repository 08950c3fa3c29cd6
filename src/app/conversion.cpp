/*
 * Passes one conversion's reads and writes on to the skin source and output folder, announcing
 * each file to the observer beforehand. Nothing is caught here, so an exception reaches the caller
 * with the last announced file still the one it concerns. Callers look a name up with FindInput
 * first and hand the result to LoadSheet or ReadInput.
 */
#include "app/conversion.h"

#include "imaging/bitmap_ops.h"
#include "imaging/bmp_reader.h"
#include "imaging/png_save.h"
#include "platform/skin_source.h"
#include "text/text_file.h"

namespace skinslice {

// Keeps references and a bare pointer, so all three arguments must outlive this object.
Conversion::Conversion(const SkinSource& source, const OutputFolder& output, ConversionObserver* observer)
    : source_(source), output_(output), observer_(observer) {}

std::optional<std::string> Conversion::FindInput(const std::string& name) const { return source_.FindInputFile(name); }

TBitmap Conversion::LoadSheet(const std::string& real_name) {
  if (observer_ != nullptr) observer_->Reading(real_name);
  BmpDecodeInfo info;
  TBitmap sheet = LoadBitmap32(source_, real_name, &info);
  // A short sheet is still returned and sliced; only the warning tells of it.
  if (info.missing_bytes > 0) {
    Warn("short-pixel-data", real_name,
         "the pixel data is " + std::to_string(info.missing_bytes) + " bytes shorter than the image");
  }
  return sheet;
}

std::vector<uint8_t> Conversion::ReadInput(const std::string& real_name) {
  if (observer_ != nullptr) observer_->Reading(real_name);
  return source_.ReadInputFile(real_name);
}

void Conversion::SavePiece(const TBitmap& bitmap, const std::string& name) {
  if (observer_ != nullptr) observer_->Writing(name);
  SaveBitmapAsPng(bitmap, output_, name);
  // Reached only if the save did not throw, so a failed file is announced by Writing but never
  // reported as written.
  if (observer_ != nullptr) observer_->FileWritten(name);
}

void Conversion::WriteText(const std::string& name, const std::string& text) {
  if (observer_ != nullptr) observer_->Writing(name);
  WriteTextFile(output_, name, text);
  if (observer_ != nullptr) observer_->FileWritten(name);
}

void Conversion::Warn(std::string code, std::string file, std::string message) {
  // Without an observer the warning is dropped.
  if (observer_ != nullptr) observer_->Warn(ConversionWarning{std::move(code), std::move(file), std::move(message)});
}

}  // namespace skinslice

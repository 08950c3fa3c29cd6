#include "png/png_object.h"

#include "platform/output_folder.h"
#include "png/chunk_ihdr.h"
#include "png/png_errors.h"

namespace skinslice {
namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

}  // namespace

TPNGObject::TPNGObject() : chunks_(this) { ResetOutputSampleTable(); }

TPNGObject::~TPNGObject() { ClearChunks(); }

void TPNGObject::CopyIn(const TBitmap* source) {
  if (source == nullptr) {
    ClearChunks();
    return;
  }
  CaptureBitmap(*source);
}

void TPNGObject::CopyIn(const TBitmap& source) { CaptureBitmap(source); }

void TPNGObject::ClearChunks() noexcept {
  ResetOutputSampleTable();
  chunks_.Clear();
}

void TPNGObject::ResetOutputSampleTable() noexcept {
  for (size_t i = 0; i < output_sample_table_.size(); ++i) output_sample_table_[i] = static_cast<uint8_t>(i);
}

void TPNGObject::CheckBeforeWrite() const {
  for (int32_t i = 0; i < chunks_.ItemCount(); ++i) {
    if (const TChunk* chunk = chunks_.ItemAt(i)) chunk->CheckBeforeWrite();
  }
}

void TPNGObject::WriteToStream(TStream& stream) {
  CheckBeforeWrite();
  stream.Write(kPngSignature, sizeof kPngSignature);
  for (int32_t i = 0; i < chunks_.ItemCount(); ++i) {
    if (TChunk* chunk = chunks_.ItemAt(i)) chunk->WriteChunk(stream);
  }
}

void TPNGObject::WriteToFile(const std::string& file_name) {
  WriteToFile(OutputFolder::WorkingDirectory(), file_name);
}

void TPNGObject::WriteToFile(const OutputFolder& folder, const std::string& file_name) {
  // Checked before the file is created, so a refused image leaves no file behind.
  CheckBeforeWrite();
  TFileStream stream(folder, file_name);
  WriteToStream(stream);
  // Closing flushes the last buffered bytes; its failures must reach the caller.
  stream.Close();
}

TChunkIHDR& TPNGObject::HeaderChunk() const {
  auto* header = dynamic_cast<TChunkIHDR*>(chunks_.ItemAt(0));
  if (header == nullptr) RaiseImageError<EPNGHeaderNotPresent>(kPngHeaderNotPresentMessage);
  return *header;
}

bool TPNGObject::HasHeader() const noexcept { return dynamic_cast<TChunkIHDR*>(chunks_.ItemAt(0)) != nullptr; }

}  // namespace skinslice

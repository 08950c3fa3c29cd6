/*
 * Writes an image as the PNG signature followed by its chunks in list order, either directly or
 * through a cache of whole encoded files. A file write checks the chunks, creates the file, then
 * encodes straight into it or looks the image up by a description of its settings and chunks,
 * encoding only on a miss. Encoding and description rest on the same chunk list and settings, so a
 * new setting that alters the output must also enter the description.
 */
#include "png/png_object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/output_folder.h"
#include "png/chunk_ihdr.h"
#include "png/encoded_png_cache.h"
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
    // The list accepts null items, so an empty place is skipped here and in the writing loops.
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
  TEncodedPngCache* cache = EncodedPngCache();
  if (cache != nullptr && Cacheable()) {
    WriteThroughCache(*cache, stream);
  } else {
    WriteToStream(stream);
  }
  // Closing flushes the last buffered bytes; its failures must reach the caller.
  stream.Close();
}

void TPNGObject::WriteThroughCache(TEncodedPngCache& cache, TStream& stream) {
  const std::unique_ptr<TEncodedPngCache::TDescription> description = cache.StartDescription();
  WriteDescription(*description);
  TEncodedPngCache::File file = cache.Find(*description);
  if (!file) {
    // Encoding goes to memory first: if it raises, the cache gains no entry and the target stream
    // has received nothing.
    TMemoryStream encoded;
    WriteToStream(encoded);
    std::vector<uint8_t> bytes = encoded.TakeBytes();
    bytes.shrink_to_fit();  // kept for the run: the stream's spare room would be kept with it
    file = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    cache.Keep(*description, file);
  }
  // The local reference keeps the bytes alive for this write, whatever the cache does with its
  // own.
  stream.Write(file->data(), file->size());
}

bool TPNGObject::Cacheable() const {
  // Testing for the header first keeps HeaderChunk from raising here; an image without one takes
  // the direct path.
  if (!uses_encoded_cache_ || !HasHeader()) return false;
  const TChunkIHDR& header = HeaderChunk();
  // The product is taken in 64 bits, as 65536 × 65536 would not fit in 32. The limit is inclusive:
  // 1024 × 1024 is cached, 1024 × 1025 is not.
  return header.Width() > 0 && header.Height() > 0 &&
         int64_t{header.Width()} * int64_t{header.Height()} <= kMaxCachedPixels;
}

void TPNGObject::WriteDescription(TStream& stream) {
  CheckBeforeWrite();
  // The compressor is named by its address: one instance serves a whole run, and its output is a
  // function of the data and the level.
  const auto deflater = reinterpret_cast<uintptr_t>(deflater_);
  // The limit is split high byte first, so 65535 becomes 0, 0, 255, 255.
  const uint8_t settings[] = {'P', 'N', 'G', deflate_level_, row_filter_set_, interlace_mode_,
                              static_cast<uint8_t>(idat_limit_ >> 24), static_cast<uint8_t>(idat_limit_ >> 16),
                              static_cast<uint8_t>(idat_limit_ >> 8), static_cast<uint8_t>(idat_limit_)};
  stream.Write(settings, sizeof settings);
  stream.Write(&deflater, sizeof deflater);
  for (int32_t i = 0; i < chunks_.ItemCount(); ++i) {
    if (TChunk* chunk = chunks_.ItemAt(i)) chunk->WriteDescription(stream);
  }
}

TChunkIHDR& TPNGObject::HeaderChunk() const {
  // An empty list yields nullptr, which dynamic_cast passes through, so it fails just like a first
  // chunk of another class.
  auto* header = dynamic_cast<TChunkIHDR*>(chunks_.ItemAt(0));
  if (header == nullptr) RaiseImageError<EPNGHeaderNotPresent>(kPngHeaderNotPresentMessage);
  return *header;
}

bool TPNGObject::HasHeader() const noexcept { return dynamic_cast<TChunkIHDR*>(chunks_.ItemAt(0)) != nullptr; }

}  // namespace skinslice

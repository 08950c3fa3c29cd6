// The in-memory PNG image: its chunks in file order, the settings that steer the encoder, and
// the writing of the whole file.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/file_stream.h"
#include "png/deflater.h"
#include "png/png_list.h"
#include "png/row_filters.h"

namespace skinslice {

class OutputFolder;
class TChunkIHDR;
class TEncodedPngCache;

class TPNGObject {
public:
  static constexpr uint8_t kDefaultDeflateLevel = 7;
  static constexpr uint8_t kMaxDeflateLevel = 9;  // zlib's highest
  static constexpr uint8_t kDefaultRowFilterSet = RowFilterBit(RowFilter::kSub);
  static constexpr int32_t kMinIdatLimit = 65535;
  // Larger images go to their file without the encoded-file cache: such images hardly repeat,
  // and keeping them whole in memory would cost more than encoding them again.
  static constexpr int64_t kMaxCachedPixels = int64_t{1} << 20;

  TPNGObject();
  ~TPNGObject();
  TPNGObject(const TPNGObject&) = delete;
  TPNGObject& operator=(const TPNGObject&) = delete;

  // Replaces the chunks with a capture of source: IHDR, tRNS when the bitmap is transparent,
  // IDAT, IEND. nullptr only clears the chunks. The settings are not touched.
  void CopyIn(const TBitmap* source);
  void CopyIn(const TBitmap& source);

  // Destroys every chunk, first to last, and resets the output sample table to the identity.
  void ClearChunks() noexcept;

  // The signature, then every chunk in list order. An image the encoder would turn into an
  // invalid file is refused (EPNGError) before the first byte.
  void WriteToStream(TStream& stream);

  // Creates (or empties) the file and writes the image to it; a refused image creates no file.
  // Create failures raise EFCreateError, write failures EInOutError. With an encoded-file cache
  // installed and used, an image of at most kMaxCachedPixels is looked up by its description once the file
  // is created: a file kept for it is written as it is, else the image is encoded into memory,
  // offered to the cache and written.
  // The name is relative to the working directory, or a plain name in folder.
  void WriteToFile(const std::string& file_name);
  void WriteToFile(const OutputFolder& folder, const std::string& file_name);

  // The first chunk as the header; raises EPNGHeaderNotPresent when it is not one.
  TChunkIHDR& HeaderChunk() const;
  bool HasHeader() const noexcept;

  // Every error of the writer is raised through here, with one of its fixed messages.
  template <class E>
  [[noreturn]] static void RaiseImageError(const std::string& message) {
    Raise<E>(message);
  }

  TPNGList& Chunks() noexcept { return chunks_; }
  const TPNGList& Chunks() const noexcept { return chunks_; }

  // Bit n allows PNG filter type n; bits above the five filters are dropped.
  uint8_t RowFilterSet() const noexcept { return row_filter_set_; }
  void SetRowFilterSet(uint8_t filter_set) noexcept { row_filter_set_ = filter_set & kAllRowFilters; }

  // The zlib level of the image data, 0 to 9.
  uint8_t DeflateLevel() const noexcept { return deflate_level_; }
  void SetDeflateLevel(uint8_t level) noexcept { deflate_level_ = level; }

  // The compressor of the image data, nullptr (the default) for zlib's stream. Not owned: it must
  // outlive every write.
  const TDeflater* Deflater() const noexcept { return deflater_; }
  void SetDeflater(const TDeflater* deflater) noexcept { deflater_ = deflater; }

  // Whether WriteToFile goes through the encoded-file cache when one is installed (the default).
  // Images whose encoding costs less than describing them should not.
  bool UsesEncodedCache() const noexcept { return uses_encoded_cache_; }
  void SetUsesEncodedCache(bool uses) noexcept { uses_encoded_cache_ = uses; }

  // The largest data length of one IDAT chunk; values below 65535 store 65535.
  int32_t IdatLimit() const noexcept { return idat_limit_; }
  void SetIdatLimit(int32_t limit) noexcept { idat_limit_ = limit >= kMinIdatLimit ? limit : kMinIdatLimit; }

  // 0 none, 1 Adam7; written as the header's interlace byte. Only 0 can be encoded.
  uint8_t InterlaceMode() const noexcept { return interlace_mode_; }
  void SetInterlaceMode(uint8_t mode) noexcept { interlace_mode_ = mode; }

  // Every 8-bit sample v that goes into the file is written as entry v.
  std::array<uint8_t, 256>& OutputSampleTable() noexcept { return output_sample_table_; }
  const std::array<uint8_t, 256>& OutputSampleTable() const noexcept { return output_sample_table_; }

  // Writes what the file's bytes depend on: the compression settings, then each chunk's
  // description. Images with equal descriptions give equal files. Raises as WriteToStream would
  // for an image it refuses.
  void WriteDescription(TStream& stream);

private:
  void CaptureBitmap(const TBitmap& bitmap);
  bool Cacheable() const;
  void WriteThroughCache(TEncodedPngCache& cache, TStream& stream);
  void CheckBeforeWrite() const;
  void ResetOutputSampleTable() noexcept;

  std::array<uint8_t, 256> output_sample_table_{};
  uint8_t row_filter_set_ = kDefaultRowFilterSet;
  uint8_t deflate_level_ = kDefaultDeflateLevel;
  int32_t idat_limit_ = kMinIdatLimit;
  const TDeflater* deflater_ = nullptr;
  uint8_t interlace_mode_ = 0;
  bool uses_encoded_cache_ = true;
  TPNGList chunks_;
};

}  // namespace skinslice

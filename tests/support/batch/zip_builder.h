// Zip archives for the batch converter's tests, made in memory in two ways:
//
// - WriteZipWithLibarchive: libarchive's writer, as a packing tool makes them (a deflated entry's
//   sizes follow its data), stored or deflated, optionally encrypted, with folders and links;
// - WritePlainZip: laid out here from the file format, every entry's sizes in its local header
//   and in the central directory, and bzip2, which libarchive's writer (3.6) cannot make. It
//   tells where each header is, so that a test can patch or cut the result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace skinslice::test {

enum class ZipMethod { kStore, kDeflate, kBzip2 };
enum class ZipItemKind { kFile, kFolder, kLink };

struct ZipItem {
  std::string name;            // as stored; any bytes, "/" or "\" as the test wants
  std::vector<uint8_t> bytes;  // a file's content, or a link's target
  ZipItemKind kind = ZipItemKind::kFile;
};

struct LibarchiveZipOptions {
  ZipMethod method = ZipMethod::kDeflate;  // kStore or kDeflate
  std::optional<std::string> passphrase;   // traditional zip encryption of every file
};

// Throws std::runtime_error when libarchive refuses something.
std::vector<uint8_t> WriteZipWithLibarchive(const std::vector<ZipItem>& items,
                                            const LibarchiveZipOptions& options = {});

struct PlainZip {
  std::vector<uint8_t> bytes;
  std::vector<size_t> local_headers;    // offset of each entry's local header, in item order
  std::vector<size_t> central_headers;  // offset of each entry's central directory header
  std::vector<size_t> data;             // offset of each entry's (compressed) data
  size_t central_directory = 0;         // offset of the central directory
  // zip64 only: offset of each entry's 64-bit uncompressed size (followed by its compressed
  // size) in the extra field of its local header and of its central directory header.
  std::vector<size_t> local_zip64_sizes;
  std::vector<size_t> central_zip64_sizes;
};

// Regular files only. With zip64, every entry's sizes stand in a zip64 extra field, the 32-bit
// fields holding 0xFFFFFFFF.
PlainZip WritePlainZip(const std::vector<ZipItem>& files, ZipMethod method, bool zip64 = false);

// Offsets of the flags and size fields within a local header and a central directory header.
inline constexpr size_t kLocalFlagsField = 6;
inline constexpr size_t kLocalCompressedSizeField = 18;
inline constexpr size_t kLocalUncompressedSizeField = 22;
inline constexpr size_t kCentralFlagsField = 8;
inline constexpr size_t kCentralCompressedSizeField = 20;
inline constexpr size_t kCentralUncompressedSizeField = 24;

// General purpose flag: the entry's name is UTF-8.
inline constexpr uint16_t kUtf8NameFlag = 1 << 11;

void PatchU64(std::vector<uint8_t>& bytes, size_t offset, uint64_t value);

// A zip archive of no entries: its end record alone, 22 bytes beginning "PK\5\6".
std::vector<uint8_t> EmptyZip();

std::vector<uint8_t> Bytes(const std::string& text);

}  // namespace skinslice::test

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
};

// Regular files only.
PlainZip WritePlainZip(const std::vector<ZipItem>& files, ZipMethod method);

// Offsets of the size fields within a local header and a central directory header.
inline constexpr size_t kLocalCompressedSizeField = 18;
inline constexpr size_t kLocalUncompressedSizeField = 22;
inline constexpr size_t kCentralCompressedSizeField = 20;
inline constexpr size_t kCentralUncompressedSizeField = 24;

std::vector<uint8_t> Bytes(const std::string& text);

}  // namespace skinslice::test
